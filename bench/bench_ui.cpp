// A HUD frame: layout and draw of a HUD-like canvas with three open windows, offscreen.
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

constexpr Rgba kPanel{40, 60, 90, 230};
constexpr Rgba kRow{70, 90, 120, 255};

// Builds the same tree for both benchmarks: a top bar with four cells and a quest bar on one
// canvas, three windows of twenty rows on another. Nothing is returned, as the world holds the
// result.
void buildHud(World& world) {
    auto canvas = ui::canvas(world, "Canvas");
    auto top = ui::hstack(canvas, "TopBar", 20).anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 180);
    top.image("", kPanel).padding({30, 30, 20, 20});
    for (const char* name : {"Money", "Keys", "Profit", "Date"}) {
        auto cell = ui::panel(top, name).flexible(1, -1);
        ui::image(cell, "Icon", "", colors::kWhite).anchor({0, 0.5f}).pivot({0, 0.5f}).size(100, 100);
        ui::text(cell, "Value", "1 234 567", 56)
            .stretch(110, 0, 0, 0)
            .align(TextAnchor::MiddleLeft)
            .wrap(false);
    }
    // The top edge sits 200 units below the canvas top, which leaves 20 under the 180-unit bar;
    // the width of -80 is relative to the full-width anchors, so the bar is 80 narrower than the
    // canvas.
    auto quest =
        ui::panel(canvas, "QuestBar").anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).pos(0, -200).size(-80, 90);
    quest.image("", kPanel);
    ui::image(quest, "Fill", "", Rgba{90, 200, 90, 255})
        .stretch(6, 6, 6, 6)
        .filled(FillMethod::Horizontal, 0.6f);
    ui::text(quest, "Label", "Build 3 more cars", 48).stretch().align(TextAnchor::MiddleCenter);

    auto popups = ui::canvas(world, "Popups", 10);
    for (int w = 0; w < 3; ++w) {
        // Insets grow with w, so window 2 gets 140, 520, 140 and 300 and the windows overlap
        // without coinciding.
        auto win = ui::panel(popups, "Window" + std::to_string(w))
                       .stretch(60 + w * 40, 400 + w * 60, 60 + w * 40, 300);
        win.image("", kPanel).group(1.0f);
        ui::text(win, "Title", "Workshop <b>upgrade</b>", 80)
            .anchors({0, 1}, {1, 1})
            .pivot({0.5f, 1})
            .size(-60, 140)
            .align(TextAnchor::MiddleCenter)
            .bold();
        auto sv = ui::scrollView(win, "Scroll");
        sv.view.stretch(30, 170, 30, 30);
        sv.content.get<VerticalLayoutGroup>().spacing = 14;
        // Twenty rows of 160 with 19 gaps of 14 make 3466 units of content, far more than a window
        // shows, so the scroll view has rows outside its view.
        for (int r = 0; r < 20; ++r) {
            auto row =
                ui::button(sv.content, "Row" + std::to_string(r), "", [] {}).preferred(-1, 160).color(kRow);
            ui::image(row, "Icon", "", colors::kWhite)
                .anchor({0, 0.5f})
                .pivot({0, 0.5f})
                .pos(20, 0)
                .size(120, 120);
            ui::text(row, "Title", "Item " + std::to_string(r) + ": paint station", 52)
                .stretch(160, 10, 20, 80)
                .ellipsis();
            ui::text(row, "Description", "Paints the body in the colour of the order, two cars a minute", 36)
                .stretch(160, 80, 20, 10)
                .ellipsis();
        }
    }
}

void BM_UiHudLayout(benchmark::State& state) {
    Input::reset();
    // Set before the HUD is built, so that layout works with a known portrait screen.
    Input::instance().setScreenSize(720, 1280);
    World world;
    buildHud(world);
    // Collected once outside the loop; the pointers stay good because the loop neither creates nor
    // destroys objects.
    const auto canvases = world.findObjectsOfType<Canvas>();
    for (auto _ : state) {
        // A pass as after a change: a canvas that changed nothing is skipped.
        for (Canvas* c : canvases)
            c->markLayoutDirty();
        updateLayout(world);
    }
}
BENCHMARK(BM_UiHudLayout)->Unit(benchmark::kMicrosecond);

void BM_UiHudFrame(benchmark::State& state) {
    Input::reset();
    Input::instance().setScreenSize(720, 1280);
    World world;
    buildHud(world);
    auto renderer = Renderer::createOffscreen(720, 1280);
    // Without a renderer the benchmark is reported as an error and must return before the loop,
    // which would use the null pointer.
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) {
        renderer->beginFrame();
        // No canvas is marked dirty here, so this measures a steady frame, not a full layout pass
        // each time.
        drawUi(*renderer, world);
        renderer->endFrame();
    }
}
BENCHMARK(BM_UiHudFrame)->Unit(benchmark::kMillisecond);

} // namespace
