/*
 * Draws sprites and shapes into an offscreen renderer and judges the result from the pixels read
 * back. The fixture writes small SVG pictures into a scratch data root, and drawOne runs a whole
 * frame around a single sprite so that each check starts from a black background. Later tests look
 * at the sprite cache itself through its counters, its path mapping and its raster sizes, then at
 * saving frames and clipping. Pixels are read only after endFrame.
 */
#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "test_support.hpp"

#include <SDL_image.h>

using namespace engine;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Alpha is left out of the comparison. The default tolerance of 8 per channel allows for small
// rounding differences in rasterising and blending.
bool near(Rgba a, Rgba b, int tolerance = 8) {
    auto d = [](int x, int y) { return std::abs(x - y); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// Red top half, blue bottom half: shows which way a sprite was turned or mirrored.
std::string svgTopRedBottomBlue() {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
           R"(<rect x="0" y="0" width="10" height="5" fill="#ff0000"/>)"
           R"(<rect x="0" y="5" width="10" height="5" fill="#0000ff"/></svg>)";
}

class SpriteTest : public ::testing::Test {
protected:
    // The data root has to be set before the first draw, because names such as "Test/Red" are
    // looked up in its sprites folder with .svg added.
    void SetUp() override {
        renderer = Renderer::createOffscreen(64, 64);
        ASSERT_NE(renderer, nullptr);
        renderer->setDataRoot(dir.path());
        dir.write("sprites/Test/Red.svg", svgRect("#ff0000"));
        dir.write("sprites/Test/White.svg", svgRect("#ffffff"));
        dir.write("sprites/Test/Split.svg", svgTopRedBottomBlue());
    }

    // The sprite is centred at (32, 32) and 20 pixels wide and high, so it covers 22 to 42 on both
    // axes; the sample points in the tests rely on this.
    Image drawOne(std::string_view path, float angle = 0, Rgba tint = colors::kWhite, bool flipX = false,
                  bool flipY = false) {
        renderer->beginFrame(colors::kBlack);
        renderer->drawSprite(path, {32, 32}, {20, 20}, angle, tint, flipX, flipY);
        renderer->endFrame();
        return renderer->readPixels();
    }

    // Members are destroyed in reverse order, so the renderer goes before the folder it reads from
    // is removed.
    TempDir dir;
    std::unique_ptr<Renderer> renderer;
};

} // namespace

TEST_F(SpriteTest, DrawsIntoItsRectangleOnly) {
    const Image img = drawOne("Test/Red");
    ASSERT_EQ(img.width, 64);
    EXPECT_TRUE(near(img.at(32, 32), kRed));
    // 23 and 40 lie just inside the 22 to 42 span, while 20 and 44 lie just outside it, so a shift
    // or a wrong size of a few pixels shows up.
    EXPECT_TRUE(near(img.at(23, 23), kRed));
    EXPECT_TRUE(near(img.at(40, 40), kRed));
    EXPECT_TRUE(near(img.at(20, 32), colors::kBlack));
    EXPECT_TRUE(near(img.at(32, 44), colors::kBlack));
    EXPECT_TRUE(near(img.at(2, 2), colors::kBlack));
}

TEST_F(SpriteTest, TintMultipliesAndAlphaBlends) {
    EXPECT_TRUE(near(drawOne("Test/White", 0, kBlue).at(32, 32), kBlue));
    // White at alpha 128 over black leaves 255 * 128 / 255 = 128 in each channel.
    const Rgba half = drawOne("Test/White", 0, Rgba{255, 255, 255, 128}).at(32, 32);
    EXPECT_NEAR(half.r, 128, 8);
    EXPECT_TRUE(near(drawOne("Test/White", 0, Rgba{255, 255, 255, 0}).at(32, 32), colors::kBlack));
}

TEST_F(SpriteTest, AnglesTurnClockwiseAndFlipsMirror) {
    struct Case {
        const char* name;
        float angle;
        bool flipX, flipY;
        // The sample points sit 7 pixels from the centre, in the middle of each half. A clockwise
        // quarter turn carries the red top half to the right, from (32, 25) to (39, 32).
        glm::ivec2 redAt, blueAt;
    };
    const Case cases[] = {
        {"upright", 0, false, false, {32, 25}, {32, 39}},
        {"quarter turn", 90, false, false, {39, 32}, {25, 32}},
        {"half turn", 180, false, false, {32, 39}, {32, 25}},
        {"three quarters", 270, false, false, {25, 32}, {39, 32}},
        {"flip y", 0, false, true, {32, 39}, {32, 25}},
        {"flip x keeps rows", 0, true, false, {32, 25}, {32, 39}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image img = drawOne("Test/Split", c.angle, colors::kWhite, c.flipX, c.flipY);
        // A tolerance of 40 still tells the halves apart, as red and blue differ by 255 in two
        // channels.
        EXPECT_TRUE(near(img.at(c.redAt.x, c.redAt.y), kRed, 40));
        EXPECT_TRUE(near(img.at(c.blueAt.x, c.blueAt.y), kBlue, 40));
    }
}

TEST_F(SpriteTest, ExplicitSvgAndPngPathsLoad) {
    // The file lies outside the sprites folder, so it can only be found if an absolute path is
    // used as given.
    const auto absolute = dir.write("elsewhere/Blue.svg", svgRect("#0000ff"));
    EXPECT_TRUE(near(drawOne(absolute.string()).at(32, 32), kBlue));

    // A saved frame becomes a PNG sprite.
    renderer->beginFrame(kBlue);
    renderer->endFrame();
    // Saving below sprites lets the frame be drawn by a relative name; the .png ending is kept
    // rather than having .svg added.
    ASSERT_TRUE(renderer->savePng(dir.path() / "sprites/Shots/blue.png"));
    EXPECT_TRUE(near(drawOne("Shots/blue.png").at(32, 32), kBlue));
}

TEST_F(SpriteTest, MissingBrokenOrEscapingPathsDrawPlaceholderAndWarnOnce) {
    dir.write("sprites/Test/Broken.svg", "this is not a picture");
    dir.write("outside.svg", svgRect("#ff0000"));
    // "../outside" names a picture that does exist, so its placeholder must come from the path
    // being refused and not from a missing file.
    const char* paths[] = {"Test/Missing", "Test/Broken", "../outside", ""};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // A new capture for each path keeps the warnings of one case out of the count of the next.
        LogCapture log;
        Image img;
        for (int i = 0; i < 3; ++i)
            img = drawOne(path);
        // Only warnings that quote the path count. Three draws must give one warning, so a failed
        // load has to be remembered between frames.
        int warnings = 0;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Warning &&
                line.text.find("\"" + std::string(path) + "\"") != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 1);
        // Checker cells: magenta and black both appear inside the sprite's rectangle.
        bool magenta = false;
        bool black = false;
        // The scan stays one pixel inside the sprite's 22 to 42 span, so the black background
        // cannot pass for the checker's black cells.
        for (int y = 23; y < 41; ++y)
            for (int x = 23; x < 41; ++x) {
                magenta |= near(img.at(x, y), Rgba{255, 0, 255, 255});
                black |= near(img.at(x, y), colors::kBlack);
            }
        EXPECT_TRUE(magenta);
        EXPECT_TRUE(black);
        EXPECT_TRUE(near(img.at(2, 2), colors::kBlack));
    }
}

TEST_F(SpriteTest, CacheHitsWithinASizeStepAndReloadsAfterEviction) {
    renderer->beginFrame(colors::kBlack);
    // 100 and 104 pixels share one raster size, so the second draw is a hit. 200 needs a larger
    // raster, which makes a second load and a second entry for the same picture.
    renderer->drawSprite("Test/Red", {32, 32}, {100, 100});
    renderer->drawSprite("Test/Red", {32, 32}, {104, 104});
    auto s = renderer->sprites().stats();
    EXPECT_EQ(s.loads, 1u);
    EXPECT_EQ(s.hits, 1u);
    renderer->drawSprite("Test/Red", {32, 32}, {200, 200});
    s = renderer->sprites().stats();
    EXPECT_EQ(s.loads, 2u);
    EXPECT_EQ(s.entries, 2u);

    // With a cost budget of 1 only the newest picture survives: loading White pushes out both Red
    // rasters, and drawing Red again is the fourth load.
    renderer->sprites().setBudget(1, 100);
    renderer->drawSprite("Test/White", {32, 32}, {20, 20});
    s = renderer->sprites().stats();
    EXPECT_EQ(s.entries, 1u);
    EXPECT_GE(s.evictions, 2u);
    renderer->drawSprite("Test/Red", {32, 32}, {100, 100});
    EXPECT_EQ(renderer->sprites().stats().loads, 4u);
    renderer->endFrame();
}

TEST(SpriteCachePaths, PicturePathsMapUnderSprites) {
    auto r = Renderer::createOffscreen(8, 8);
    ASSERT_NE(r, nullptr);
    r->setDataRoot("/data");
    struct Case {
        const char* in;
        const char* out;
    };
    // The ".2" in "v1.2" is part of the name, so .svg is still added, while ".PNG" counts as a
    // picture ending whatever its case. An empty result marks a refused path: one that climbs with
    // "..", an absolute one without an ending, or an empty one.
    const Case cases[] = {
        {"WorkShops/Upgrade/MetalBrick", "/data/sprites/WorkShops/Upgrade/MetalBrick.svg"},
        {"Car_Body/v1.2", "/data/sprites/Car_Body/v1.2.svg"},
        {"Icons/coin.PNG", "/data/sprites/Icons/coin.PNG"},
        {"/abs/pic.svg", "/abs/pic.svg"},
        {"/abs/pic", ""},
        {"A/../../etc", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->sprites().resolve(c.in), std::filesystem::path(c.out)) << c.in;
}

TEST(SpriteCacheSizes, StepsAreCloseAboveTheRequest) {
    int previous = 0;
    for (int px = 1; px <= 5000; ++px) {
        const int q = SpriteCache::quantize(px);
        // Rasters are at least as large as the request, up to the size cap; beyond the cap a
        // smaller raster is accepted.
        EXPECT_GE(q, std::min(px, SpriteCache::kMaxRasterSize));
        // The step above a request is at most about an eighth: for 1000 pixels the limit is 1000 +
        // 125 + 1 = 1126. Tiny requests may go up to 16.
        EXPECT_LE(q, std::max(16, px + px / 8 + 1));
        EXPECT_GE(q, previous);
        previous = q;
    }
}

TEST(RendererOffscreen, SavePngWritesTheLastFrame) {
    TempDir dir;
    auto r = Renderer::createOffscreen(40, 30);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outputSize(), glm::ivec2(40, 30));
    EXPECT_EQ(r->windowId(), 0u);
    r->beginFrame(Rgba{0, 128, 0, 255});
    r->drawRect({0, 0, 10, 10}, kRed);
    r->endFrame();
    // Neither "shots" nor "deep" exists yet, so savePng has to make the parent folders.
    const auto file = dir.path() / "shots" / "deep" / "frame.png";
    ASSERT_TRUE(r->savePng(file));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 40);
    EXPECT_EQ(loaded->h, 30);
    // The conversion fixes the byte order as red, green, blue, alpha whatever format the loader
    // chose, which the pixel reader below depends on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch and not by width * 4, because a surface may pad its rows.
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(pixel(5, 5), kRed));
    EXPECT_TRUE(near(pixel(30, 20), Rgba{0, 128, 0, 255}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);

    // A folder cannot be made under a plain file: reported, not claimed as saved.
    dir.write("plain", "x");
    // The capture starts here so that the single error counted belongs to the failing save.
    LogCapture log;
    EXPECT_FALSE(r->savePng(dir.path() / "plain" / "frame.png"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST(RendererOffscreen, ClipRectLimitsDrawingUntilCleared) {
    auto r = Renderer::createOffscreen(64, 64);
    ASSERT_NE(r, nullptr);
    r->beginFrame(colors::kBlack);
    r->setClipRect({0, 0, 32, 64});
    r->drawRect({0, 0, 64, 64}, kRed);
    r->clearClipRect();
    // The line runs the full width, so blue at (48, 60) proves that the right half accepts drawing
    // again, while (48, 10) stays black from the clipped fill.
    r->drawLine({0, 60}, {63, 60}, kBlue);
    r->endFrame();
    const Image img = r->readPixels();
    EXPECT_TRUE(near(img.at(10, 10), kRed));
    EXPECT_TRUE(near(img.at(48, 10), colors::kBlack));
    EXPECT_TRUE(near(img.at(48, 60), kBlue));
    // A new frame starts unclipped.
    r->setClipRect({0, 0, 1, 1});
    r->beginFrame(colors::kBlack);
    EXPECT_FALSE(r->clipRect().has_value());
    r->drawRect({0, 0, 64, 64}, kRed);
    r->endFrame();
    EXPECT_TRUE(near(r->readPixels().at(48, 48), kRed));
}
