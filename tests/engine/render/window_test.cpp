/*
 * Opens a window on SDL's dummy driver, checks its portrait shape and reads pixels back after the
 * frame has ended.
 */
#include "engine/render/renderer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

// The dummy video driver needs no display, so the window path runs headless too.
TEST(RendererWindow, PortraitWindowKeepsItsLastFrameReadable) {
    // Has to come before createWindow, because SDL chooses the driver when its video part starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    auto r = Renderer::createWindow();
    if (!r) GTEST_SKIP() << "no dummy video driver";
    EXPECT_FALSE(r->isOffscreen());
    EXPECT_NE(r->windowId(), 0u);
    EXPECT_NE(r->sdlWindow(), nullptr);
    const glm::ivec2 size = r->outputSize();
    EXPECT_GT(size.y, size.x);
    // Whole pixels seldom give exactly 9:16, so a small difference is allowed.
    EXPECT_NEAR(static_cast<double>(size.x) / size.y, 9.0 / 16.0, 0.01);

    r->beginFrame(Rgba{0, 0, 255, 255});
    r->drawRect({0, 0, 10, 10}, Rgba{255, 0, 0, 255});
    r->endFrame();
    const Image img = r->readPixels();
    ASSERT_EQ(img.width, size.x);
    EXPECT_EQ(img.at(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(img.at(size.x / 2, size.y / 2), (Rgba{0, 0, 255, 255}));
}
