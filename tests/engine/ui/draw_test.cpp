/*
 * Draws UI trees into a small offscreen frame and checks single pixels, along with the text
 * layouts the labels hold after the draw. DrawFixture takes the world and root from UiFixture and
 * adds a renderer with a temporary picture folder; its frame() clears to black, calls drawUi and
 * reads the pixels back. Anchor y 1 is the top while pixel y runs downwards, so a box anchored and
 * pivoted at {0, 1} starts at pixel (0, 0), and a size of 1000 covers 100 pixels. The test of
 * visible texts looks at no pixels and uses UiFixture alone.
 */
#include "ui_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// A 144 x 256 offscreen frame: canvas units are ten times its pixels.
struct DrawFixture : UiFixture {
    std::unique_ptr<Renderer> renderer;
    std::filesystem::path dir;

    void SetUp() override {
        UiFixture::SetUp();
        // Must match the renderer's size, or the layout and the probed pixels would disagree.
        input().setScreenSize(144, 256);
        renderer = Renderer::createOffscreen(144, 256);
        ASSERT_TRUE(renderer);
        // The test name keeps the tests of one run out of each other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("ui-draw-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An ofstream creates no folders and fails silently, so this has to come first.
        std::filesystem::create_directories(dir / "sprites" / "Test");
        // 30 x 30: a red frame 10 wide around a green middle.
        std::ofstream(dir / "sprites" / "Test" / "Frame.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30">)"
            << R"(<rect width="30" height="30" fill="#ff0000"/><rect x="10" y="10" width="10" height="10" fill="#00ff00"/></svg>)";
        renderer->setDataRoot(dir);
    }
    void TearDown() override {
        // The renderer goes before the folder it reads from and before the base fixture's world.
        renderer.reset();
        // With an error code a failed clean-up does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        UiFixture::TearDown();
    }
    Image frame() {
        renderer->beginFrame(colors::kBlack);
        drawUi(*renderer, world);
        renderer->endFrame();
        return renderer->readPixels();
    }
    // The narrow default suits flat fills; checks on the scaled picture pass a wider tolerance.
    static bool near(Rgba a, Rgba b, int tol = 8) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
};

TEST_F(DrawFixture, FillAmountDrawsTheExpectedPart) {
    // With an empty picture name the image is a flat rectangle in its colour, here over the whole
    // frame.
    auto bar = ui::image(*root, "Bar", "", kRed).stretch();
    auto& img = bar.get<UiImage>();
    img.type = ImageType::Filled;

    img.fillMethod = FillMethod::Horizontal;
    // Half of 144 pixels ends at x 72, between the two probes.
    img.fillAmount = 0.5f;
    Image f = frame();
    EXPECT_TRUE(near(f.at(30, 128), kRed));
    EXPECT_TRUE(near(f.at(110, 128), colors::kBlack));

    img.fillOrigin = FillOrigin::kRight;
    f = frame();
    EXPECT_TRUE(near(f.at(30, 128), colors::kBlack));
    EXPECT_TRUE(near(f.at(110, 128), kRed));

    img.fillMethod = FillMethod::Vertical;
    img.fillOrigin = FillOrigin::kBottom;
    // A quarter of 256 rows is 64, so the fill covers y 192 and below: 240 is inside, 150 outside.
    img.fillAmount = 0.25f;
    f = frame();
    EXPECT_TRUE(near(f.at(72, 240), kRed));
    EXPECT_TRUE(near(f.at(72, 150), colors::kBlack));

    // A quarter turn clockwise from the bottom covers the bottom-left quarter.
    img.fillMethod = FillMethod::Radial360;
    // The origin is set anew along with the method, since its meaning depends on the method. The
    // amount is still 0.25, and the four probes lie one in each quarter around the centre (72,
    // 128).
    img.fillOrigin = 0;
    img.fillClockwise = true;
    f = frame();
    EXPECT_TRUE(near(f.at(30, 200), kRed));
    EXPECT_TRUE(near(f.at(110, 200), colors::kBlack));
    EXPECT_TRUE(near(f.at(30, 60), colors::kBlack));
    EXPECT_TRUE(near(f.at(110, 60), colors::kBlack));
    // An eighth: the lower half of that quarter's triangle only.
    img.fillAmount = 0.125f;
    // Seen from the centre, (60, 240) is about 6 degrees off straight down and (10, 140) about 79,
    // while an eighth of a turn is 45.
    f = frame();
    EXPECT_TRUE(near(f.at(60, 240), kRed));
    EXPECT_TRUE(near(f.at(10, 140), colors::kBlack));
    // Counter-clockwise from the bottom: the bottom-right quarter.
    img.fillAmount = 0.25f;
    img.fillClockwise = false;
    f = frame();
    EXPECT_TRUE(near(f.at(110, 200), kRed));
    EXPECT_TRUE(near(f.at(30, 200), colors::kBlack));

    img.fillAmount = 0;
    f = frame();
    EXPECT_TRUE(near(f.at(72, 128), colors::kBlack));
}

TEST_F(DrawFixture, SlicedKeepsTheBordersAndStretchesTheMiddle) {
    // 100 x 100 px; border 10 picture pixels at 1 px each (0.1 pixels per unit times 10 units per px).
    auto panel = ui::image(*root, "Panel", "Test/Frame").anchor({0, 1}).pivot({0, 1}).size(1000, 1000);
    panel.sliced({10, 10, 10, 10}, 0.1f);
    Image f = frame();
    EXPECT_TRUE(near(f.at(5, 50), kRed, 40));
    // This pixel tells the two modes apart: here it is past the 10 pixel border, while the simple
    // drawing below has it inside the red.
    EXPECT_TRUE(near(f.at(15, 50), kGreen, 40));
    EXPECT_TRUE(near(f.at(50, 50), kGreen, 40));
    EXPECT_TRUE(near(f.at(94, 50), kRed, 40));
    EXPECT_TRUE(near(f.at(50, 95), kRed, 40));
    // Drawn simple, the frame scales with the picture: 33 px of red.
    panel.get<UiImage>().type = ImageType::Simple;
    f = frame();
    EXPECT_TRUE(near(f.at(15, 50), kRed, 40));
}

TEST_F(DrawFixture, MissingPictureDrawsNothingAndWarnsOnce) {
    LogCapture log;
    ui::image(*root, "Ghost", "Test/DoesNotExist").stretch();
    Image f = frame();
    // A second frame, because the warning must not come back with each draw.
    frame();
    EXPECT_TRUE(near(f.at(72, 128), colors::kBlack));
    int warnings = 0;
    // Looks for both the picture's name and "UI image", so that warnings about the same picture
    // from elsewhere do not count.
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Warning && line.text.find("Test/DoesNotExist") != std::string::npos &&
            line.text.find("UI image") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(DrawFixture, MasksClipAndGroupAlphaMultiplies) {
    // The view itself is transparent, so any red comes from its child. That child is 144 pixels
    // wide and the mask cuts it at 50.
    auto view = ui::image(*root, "View", "", colors::kTransparent)
                    .anchor({0, 1})
                    .pivot({0, 1})
                    .size(500, 500)
                    .rectMask();
    ui::image(view, "Wide", "", kRed).anchor({0, 1}).pivot({0, 1}).size(1440, 500);
    auto faded = ui::image(*root, "Faded", "", colors::kWhite).anchor({0, 0}).pivot({0, 0}).size(500, 500);
    faded.group(0.5f);
    Image f = frame();
    EXPECT_TRUE(near(f.at(25, 25), kRed));
    EXPECT_TRUE(near(f.at(100, 25), colors::kBlack));
    // White at half alpha over black: 255 * 0.5 is about 128.
    EXPECT_TRUE(near(f.at(25, 250), Rgba{128, 128, 128, 255}, 10));
    // Inactive subtrees draw nothing.
    view.active(false);
    f = frame();
    EXPECT_TRUE(near(f.at(25, 25), colors::kBlack));
}

TEST_F(DrawFixture, TextWrapsAndCutsWithAnEllipsis) {
    auto label =
        ui::text(*root, "Label", "one two three four five six seven eight nine ten", 100, colors::kWhite)
            .anchor({0, 1})
            .pivot({0, 1})
            .size(600, 250)
            .ellipsis();
    Image f = frame();
    // Read after the frame, so that it describes the text just drawn.
    const TextLayout& l = label.get<Text>().layout();
    EXPECT_TRUE(l.truncated);
    EXPECT_GE(l.lines.size(), 1u);
    int lit = 0;
    // The label's box is 600 x 250 units, which is 60 x 25 pixels.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 60; ++x)
            if (f.at(x, y).r > 128) ++lit;
    EXPECT_GT(lit, 10);
    // Its preferred height at that width is taller than the box.
    EXPECT_GT(label.get<Text>().preferredHeight(), 250);
}

// Of the labels below only two may be listed. The others each drop out for one reason: inactive,
// empty, transparent, off the screen, inside a fully faded group, or clipped by a mask.
TEST_F(UiFixture, VisibleTextsAreWhatAPlayerSees) {
    auto window = ui::panel(*root, "Window").stretch();
    ui::text(window, "Title", "<b>Workshop</b> <sprite=0>", 60).size(800, 100).pos(0, 600);
    ui::text(window, "Hidden", "hidden", 60).active(false);
    ui::text(window, "Empty", "", 60);
    ui::text(window, "Clear", "clear", 60).color(colors::kTransparent);
    ui::text(window, "Away", "off the screen", 60).pos(3000, 0);
    auto faded = ui::panel(window, "Faded").stretch();
    faded.group(0.0f);
    ui::text(faded, "Label", "faded", 60);
    auto view = ui::panel(window, "View").size(600, 200).rectMask();
    ui::text(view, "Row1", "in view", 40).size(600, 100).pos(0, 50);
    // The view is 200 units tall, so a row moved down by 400 lies wholly outside its mask.
    ui::text(view, "Row9", "scrolled away", 40).size(600, 100).pos(0, -400);
    tick();
    std::vector<std::string> shown;
    for (Text* t : visibleTexts(window))
        shown.push_back(t->shownText());
    // Tags are left out of the shown text, but the space before the sprite stays, hence "Workshop
    // " with a blank at the end.
    EXPECT_EQ(shown, (std::vector<std::string>{"Workshop ", "in view"}));
    EXPECT_EQ(uiPath(*window.object().findChild("View/Row1")), "Canvas/Window/View/Row1");
    // The path must lead back to the very object it was made from.
    EXPECT_EQ(findUi(world, uiPath(*window.object().findChild("View/Row1"))),
              window.object().findChild("View/Row1"));
}

TEST_F(DrawFixture, RichTextSizesAreCanvasUnitsAndSpritesAreDrawnInTheirSlots) {
    // 144 px for 1440 units: a <size=N> is N / 10 pixels, as the label's own size is.
    auto label = ui::text(*root, "Rate", "ab<size=400>cd</size><size=420><sprite=0></size>", 300)
                     .anchor({0, 1})
                     .pivot({0, 1})
                     .size(1440, 1200)
                     .wrap(false);
    // The number in a sprite tag is an index into this list.
    label.get<Text>().inlineSprites = {"Test/Frame"};
    Image f = frame();
    const TextLayout& l = label.get<Text>().layout();
    ASSERT_EQ(l.lines.size(), 1u);
    // A new run starts where the size changes: "ab" at 300 / 10 = 30 pixels, "cd" at 40, then the
    // sprite's span.
    ASSERT_EQ(l.lines[0].runs.size(), 3u);
    EXPECT_EQ(l.lines[0].runs[0].fontSize, 30);
    EXPECT_EQ(l.lines[0].runs[1].fontSize, 40);
    // The sprite's slot: a square as tall as a line of 42 px text, after the text.
    TextStyle reference;
    // Laying the tag out alone at 420 / 10 = 42 pixels gives the expected slot without the canvas
    // scale being involved.
    reference.fontSize = 42;
    const float slot = layoutText("<sprite=0>", reference, {0, 0}).sprites.at(0).rect.h;
    ASSERT_EQ(l.sprites.size(), 1u);
    const ScreenRect r = l.sprites[0].rect;
    EXPECT_NEAR(r.h, slot, 0.5f);
    EXPECT_NEAR(r.w, r.h, 0.01f);
    // The slot starts where the run "cd" ends.
    EXPECT_NEAR(r.x, l.lines[0].runs[1].origin.x + l.lines[0].runs[1].width, 0.5f);
    // The picture fills the slot: its green middle at the centre, its red frame at the edge.
    const int cx = static_cast<int>(r.x + r.w / 2), cy = static_cast<int>(r.y + r.h / 2);
    EXPECT_TRUE(near(f.at(cx, cy), kGreen)) << cx << ", " << cy;
    // The red frame takes a third of the slot on each side, so 3 pixels in is well inside it.
    EXPECT_TRUE(near(f.at(static_cast<int>(r.x) + 3, cy), kRed));
    // Stops the test before the next probe could fall outside the 144 pixel wide frame.
    ASSERT_LT(r.x + r.w + 3, 144);
    EXPECT_TRUE(near(f.at(static_cast<int>(r.x + r.w) + 3, cy), colors::kBlack));
}

TEST_F(DrawFixture, ASpriteWithoutAPictureLeavesItsSlotEmptyAndWarnsOnce) {
    auto label = ui::text(*root, "Label", "<size=600><sprite=3></size>", 300)
                     .anchor({0, 1})
                     .pivot({0, 1})
                     .size(1440, 1200);
    // One picture only, so index 3 has none.
    label.get<Text>().inlineSprites = {"Test/Frame"};
    LogCapture log;
    Image f = frame();
    frame();
    // The layout keeps a slot even without a picture; at() would throw and fail the test if it did
    // not.
    const ScreenRect r = label.get<Text>().layout().sprites.at(0).rect;
    EXPECT_TRUE(near(f.at(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)), colors::kBlack));
    int warnings = 0;
    // Two frames were drawn, yet only one line may name the tag.
    for (const auto& line : log.lines())
        warnings += line.text.find("<sprite=3>") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

} // namespace
