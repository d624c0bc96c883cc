// Text layout of a 200-word paragraph: shaping, bidi and line breaking, cold and from the run cache.
#include "engine/render/text_layout.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string paragraph(int words) {
    static const char* kWords[] = {"factory",    "conveyor", "welding",   "assembly", "paint",  "motor",
                                   "suspension", "wheels",   "dashboard", "seats",    "profit", "market"};
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i) s += ' ';
        s += kWords[i % 12];
        if (i % 17 == 16) s += ".";
    }
    return s;
}

void BM_LayoutParagraphCached(benchmark::State& state) {
    const std::string text = paragraph(200);
    engine::TextStyle style;
    style.fontSize = 40;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::layoutText(text, style, {1200, 0}));
}
BENCHMARK(BM_LayoutParagraphCached)->Unit(benchmark::kMicrosecond);

void BM_LayoutParagraphNewEachTime(benchmark::State& state) {
    engine::TextStyle style;
    int n = 0;
    for (auto _ : state) {
        // A different size each time misses the shaped-run cache.
        style.fontSize = static_cast<float>(10 + n++ % 400);
        benchmark::DoNotOptimize(engine::layoutText(paragraph(200), style, {1200, 0}));
    }
}
BENCHMARK(BM_LayoutParagraphNewEachTime)->Unit(benchmark::kMicrosecond);

} // namespace
