/*
 * Checks where UI rectangles end up: first from anchors, pivot, position and size alone, then
 * under the canvas scale, layout groups and fitters. Plain rectangles are read straight after
 * being set, while the group and fitter tests call forceRebuild first and read the results after
 * it. Expected values are mostly canvas units with the origin at the bottom left; screenRect gives
 * pixels from the top left.
 */
#include "ui_fixture.hpp"

using namespace engine;

namespace {

struct AnchorCase {
    const char* name;
    // The anchors are fractions of the parent and the pivot a fraction of the element itself;
    // position and size are in canvas units.
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expected; // canvas units
};

class AnchorTest : public UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorTest, PlacesTheRectInsideItsParent) {
    const AnchorCase& c = GetParam();
    // Parent: 1000 x 800 centred on the 1440 x 2560 canvas -> x 220..1220, y 880..1680.
    auto parent = ui::panel(*root, "Parent").size(1000, 800);
    auto el = ui::panel(parent, "El");
    RectTransform& r = el.rect();
    r.setAnchors(c.anchorMin, c.anchorMax);
    r.setPivot(c.pivot);
    r.setAnchoredPosition(c.anchoredPosition);
    r.setSizeDelta(c.sizeDelta);
    // Read with no tick or rebuild in between, so the setters alone must be enough to give the new
    // rectangle.
    const UiRect got = r.canvasRect();
    EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(got.width, c.expected.width, 1e-3) << c.name;
    EXPECT_NEAR(got.height, c.expected.height, 1e-3) << c.name;
}

// Size is the anchor span times the parent's size plus sizeDelta, and the pivot is placed at the
// anchor point plus anchoredPosition. For the stretched case with insets, the width is 1000 - 40 =
// 960 and, centred, x is 220 + 20 = 240. For the top-left case, the top is 1680 - 20 = 1660, so y
// is 1660 - 50 = 1610.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTest,
    ::testing::Values(
        AnchorCase{
            "centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {670, 1255, 100, 50}},
        AnchorCase{"top-left pivot", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {230, 1610, 100, 50}},
        AnchorCase{"bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {200, 100}, {1020, 880, 200, 100}},
        AnchorCase{
            "stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {240, 910, 960, 740}},
        AnchorCase{"stretched width, fixed height at top",
                   {0, 1},
                   {1, 1},
                   {0.5f, 1},
                   {0, -10},
                   {0, 120},
                   {220, 1550, 1000, 120}},
        AnchorCase{
            "moved pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}, {720, 1280, 100, 100}}),
    [](const auto& test) {
        // Test names may hold only letters, digits and underscores, so "top-left pivot" becomes
        // "top_left_pivot".
        std::string n = test.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(UiFixture, SetRectAndOffsetsRoundTrip) {
    auto parent = ui::panel(*root, "Parent").size(1000, 800);
    auto el = ui::panel(parent, "El");
    el.rect().stretch(10, 20, 30, 40); // left, top, right, bottom
    // offsetMin holds left and bottom; offsetMax holds right and top, negated because they point
    // inwards from the parent's far corner.
    EXPECT_EQ(el.rect().offsetMin(), glm::vec2(10, 40));
    EXPECT_EQ(el.rect().offsetMax(), glm::vec2(-30, -20));
    // 1000 less 10 and 30 across, 800 less 20 and 40 down.
    EXPECT_NEAR(el.rect().width(), 960, 1e-3);
    EXPECT_NEAR(el.rect().height(), 740, 1e-3);
    const UiRect c = el.rect().canvasRect();
    EXPECT_NEAR(c.x, 230, 1e-3);
    EXPECT_NEAR(c.y, 920, 1e-3);
}

TEST_F(UiFixture, CanvasMatchesTheWidthAndMapsToScreenPixels) {
    Canvas& canvas = *root->getComponent<Canvas>();
    // 720 pixels over 1440 units. On the 1080 x 1440 screen below the factor is 0.75, which gives
    // a height of 1440 / 0.75 = 1920 units.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    EXPECT_NEAR(canvas.size().x, 1440, 1e-3);
    EXPECT_NEAR(canvas.size().y, 2560, 1e-3);
    // A wider screen keeps 1440 units across; the height follows the aspect.
    input().setScreenSize(1080, 1440);
    EXPECT_NEAR(canvas.size().x, 1440, 1e-3);
    EXPECT_NEAR(canvas.size().y, 1920, 1e-3);
    // Back to the first size, since the pixel values below count on a factor of 0.5.
    input().setScreenSize(720, 1280);

    auto el = ui::panel(*root, "Corner").anchor({0, 1}).pivot({0, 1}).size(200, 100);
    const ScreenRect s = el.rect().screenRect();
    EXPECT_NEAR(s.x, 0, 1e-3);
    EXPECT_NEAR(s.y, 0, 1e-3);
    EXPECT_NEAR(s.w, 100, 1e-3);
    EXPECT_NEAR(s.h, 50, 1e-3);
    // Local scale shrinks about the pivot; local position moves on top of the anchored position.
    el.object().transform().localScale = {0.5f, 0.5f, 1};
    el.object().transform().localPosition = {100, 0, 0};
    const ScreenRect t = el.rect().screenRect();
    // The pivot is the top-left corner, so scaling leaves x alone and the 50 pixels come from the
    // 100 units of local position.
    EXPECT_NEAR(t.x, 50, 1e-3);
    EXPECT_NEAR(t.w, 50, 1e-3);
    EXPECT_NEAR(t.h, 25, 1e-3);
    // The bottom-right pixel maps back to unscaled local units measured from the pivot, with y up,
    // hence 200 and -100 despite the half scale.
    const glm::vec2 local = el.rect().screenToLocal({t.x + t.w, t.y + t.h});
    EXPECT_NEAR(local.x, 200, 1e-3);
    EXPECT_NEAR(local.y, -100, 1e-3);
}

TEST_F(UiFixture, VerticalGroupControlsSizesAndHonoursFlexibleSpace) {
    auto col = ui::vstack(*root, "Col", 10).size(400, 1000).padding({20, 20, 30, 30});
    auto a = ui::panel(col, "A").preferred(-1, 100);
    // The only child with a flexible weight, so it alone receives the spare height.
    auto b = ui::panel(col, "B").preferred(-1, 200).flexible(-1, 1);
    auto c = ui::panel(col, "C").preferred(-1, 50);
    auto hidden = ui::panel(col, "Hidden").preferred(-1, 500).active(false);
    auto ignored = ui::panel(col, "Ignored").preferred(-1, 500).ignoreLayout();
    forceRebuild(*root);
    // 1000 - 60 padding - 20 spacing = 920 for 350 preferred: B takes the remaining 570.
    EXPECT_NEAR(a.rect().height(), 100, 1e-3);
    // Its preferred 200 plus the spare 570.
    EXPECT_NEAR(b.rect().height(), 770, 1e-3);
    EXPECT_NEAR(c.rect().height(), 50, 1e-3);
    // The column's 400 less 20 of padding on either side.
    EXPECT_NEAR(a.rect().width(), 360, 1e-3);
    const UiRect colRect = col.rect().canvasRect();
    EXPECT_NEAR(a.rect().canvasRect().yMax(), colRect.yMax() - 30, 1e-3);
    EXPECT_NEAR(b.rect().canvasRect().yMax(), a.rect().canvasRect().yMin() - 10, 1e-3);
    EXPECT_NEAR(c.rect().canvasRect().yMin(), colRect.yMin() + 30, 1e-3);
    // 100 is the height the panel was created with; neither the group nor its preferred 500
    // changed it.
    EXPECT_NEAR(ignored.rect().height(), 100, 1e-3); // untouched
    EXPECT_NEAR(hidden.rect().height(), 100, 1e-3);
    // Padding, the three visible children and two gaps; hidden and ignored children add neither
    // height nor spacing.
    EXPECT_NEAR(col.get<VerticalLayoutGroup>().preferredSize(Axis::Vertical), 60 + 350 + 20, 1e-3);
}

TEST_F(UiFixture, HorizontalGroupAlignsUncontrolledChildren) {
    auto row =
        ui::hstack(*root, "Row", 5).size(600, 100).control(false, false).childAlign(TextAnchor::MiddleRight);
    auto a = ui::panel(row, "A").size(100, 40);
    auto b = ui::panel(row, "B").size(50, 60);
    forceRebuild(row);
    const UiRect r = row.rect().canvasRect();
    EXPECT_NEAR(b.rect().canvasRect().xMax(), r.xMax(), 1e-3);
    EXPECT_NEAR(a.rect().canvasRect().xMax(), b.rect().canvasRect().xMin() - 5, 1e-3);
    // The children differ in height, so each is centred on the row by itself.
    EXPECT_NEAR(a.rect().canvasRect().center().y, r.center().y, 1e-3);
    EXPECT_NEAR(a.rect().width(), 100, 1e-3);
}

TEST_F(UiFixture, GridFillsRowsAndSizeFitterGrowsToIt) {
    auto g =
        ui::grid(*root, "Grid", {1440, 300}, {0, 20}).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 0);
    g.fit(ContentSizeFitter::FitMode::Unconstrained, ContentSizeFitter::FitMode::PreferredSize);
    std::vector<ui::El> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(ui::panel(g, "Cell" + std::to_string(i)));
    forceRebuild(g);
    EXPECT_NEAR(g.rect().height(), 3 * 300 + 2 * 20, 1e-3);
    // Two rows of 300 plus 20 lie above the third cell, counted from the canvas top at 2560.
    EXPECT_NEAR(cells[2].rect().canvasRect().yMax(), 2560 - 2 * 320, 1e-3);
    EXPECT_NEAR(cells[1].rect().width(), 1440, 1e-3);

    // Two columns of 700 in a 1440 grid.
    g.get<GridLayoutGroup>().cellSize = {700, 100};
    forceRebuild(g);
    EXPECT_NEAR(g.rect().height(), 2 * 100 + 20, 1e-3);
    EXPECT_NEAR(cells[1].rect().canvasRect().x, 700, 1e-3);
    EXPECT_NEAR(cells[2].rect().canvasRect().x, 0, 1e-3);
}

TEST_F(UiFixture, NestedColumnsSizeFromTheInsideOut) {
    auto page = ui::vstack(*root, "Page", 14).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 0);
    page.fit(ContentSizeFitter::FitMode::Unconstrained, ContentSizeFitter::FitMode::PreferredSize);
    auto inner = ui::vstack(page, "Inner", 10).padding({0, 0, 5, 5});
    ui::panel(inner, "R1").preferred(-1, 100);
    ui::panel(inner, "R2").preferred(-1, 100);
    ui::panel(page, "R3").preferred(-1, 40);
    // One rebuild of the outer column must be enough, though its height depends on the inner one
    // being measured first.
    forceRebuild(page);
    // Two rows of 100, a gap of 10 and padding of 5 at top and bottom.
    EXPECT_NEAR(inner.rect().height(), 220, 1e-3);
    EXPECT_NEAR(page.rect().height(), 220 + 14 + 40, 1e-3);
    EXPECT_NEAR(inner.rect().width(), 1440, 1e-3);
}

TEST_F(UiFixture, AspectFitterEnvelopesItsParent) {
    auto frame = ui::panel(*root, "Frame").size(400, 400);
    auto pic = ui::panel(frame, "Pic");
    auto& f = pic.get<AspectRatioFitter>();
    // Enveloping takes the smallest 2:1 rectangle that covers the 400 x 400 frame, so the picture
    // overflows sideways at 800 x 400.
    f.aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
    f.aspectRatio = 2.0f;
    forceRebuild(frame);
    EXPECT_NEAR(pic.rect().width(), 800, 1e-3);
    EXPECT_NEAR(pic.rect().height(), 400, 1e-3);
    // Fitting takes the largest 2:1 rectangle that stays inside the frame, so the width is the
    // limit and the height is halved.
    f.aspectMode = AspectRatioFitter::AspectMode::FitInParent;
    forceRebuild(frame);
    EXPECT_NEAR(pic.rect().width(), 400, 1e-3);
    EXPECT_NEAR(pic.rect().height(), 200, 1e-3);
}

} // namespace
