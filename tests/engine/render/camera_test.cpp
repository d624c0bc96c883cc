/*
 * Pins the top-down camera's mapping between ground coordinates and screen pixels with fixed
 * numbers, then checks that the two directions undo each other and survive a zero-height view.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(TopDownCamera, CentreMapsToScreenMiddleAndAxesPointRightAndUp) {
    // The view is 40 units high on 800 pixels, so 800 / 40 = 20 pixels per unit; one unit along
    // each axis moves the point from (200, 400) to (220, 380).
    TopDownCamera cam{{50.0f, -20.0f}, 40.0f, {400.0f, 800.0f}};
    EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 20.0f);
    const glm::vec2 mid = cam.worldToScreen(glm::vec2(50.0f, -20.0f));
    EXPECT_FLOAT_EQ(mid.x, 200.0f);
    EXPECT_FLOAT_EQ(mid.y, 400.0f);
    // +X goes right, +Z goes up the screen (smaller y); world Y height plays no part.
    const glm::vec2 p = cam.worldToScreen(glm::vec3(51.0f, 7.0f, -19.0f));
    EXPECT_FLOAT_EQ(p.x, 220.0f);
    EXPECT_FLOAT_EQ(p.y, 380.0f);
}

TEST(TopDownCamera, ScreenToWorldUndoesWorldToScreen) {
    const TopDownCamera cameras[] = {
        {{0, 0}, 100.0f, {1080, 1920}},
        {{-35.5f, 12.25f}, 7.0f, {333, 591}},
        {{1e4f, -1e4f}, 250.0f, {720, 1280}},
    };
    const glm::vec2 points[] = {{0, 0}, {10, -10}, {-123.5f, 77.25f}, {1e4f + 3, -1e4f - 9}};
    for (const auto& cam : cameras) {
        for (const auto& p : points) {
            const glm::vec2 back = cam.screenToWorld(cam.worldToScreen(p));
            // The tolerance grows with the coordinate, since neighbouring floats near 10000
            // already lie about 0.001 apart.
            EXPECT_NEAR(back.x, p.x, 1e-3f * (1 + std::abs(p.x)));
            EXPECT_NEAR(back.y, p.y, 1e-3f * (1 + std::abs(p.y)));
        }
    }
}

TEST(TopDownCamera, DegenerateViewStaysFinite) {
    TopDownCamera cam{{0, 0}, 0.0f, {100, 100}};
    EXPECT_TRUE(std::isfinite(cam.pixelsPerUnit()));
    const glm::vec2 w = cam.screenToWorld({10, 10});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
}
