/*
 * Draws and measures text on a small offscreen renderer and judges the result by the pixels that
 * light up. The fixture makes a new renderer for each test; drawOne runs a whole frame and hands
 * back its pixels, which litPixels reduces to a count and a bounding box to hold against
 * measureText. Fonts come from the machine, so tests that need real glyphs ask covered() first and
 * then skip or fail on a gap.
 */
#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Whether some font of the chain has every character of the text.
bool covered(std::string_view text) {
    return !layoutText(text, TextStyle{}, {}).missingGlyphs;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::createOffscreen(320, 160);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the renderer
        // without checking it.
        ASSERT_NE(renderer, nullptr);
    }
    Image drawOne(std::string_view text, glm::vec2 at, TextAlign align = {}, float maxWidth = 0) {
        renderer->beginFrame(colors::kBlack);
        renderer->drawText(text, 24, colors::kWhite, at, align, maxWidth);
        renderer->endFrame();
        return renderer->readPixels();
    }
    std::unique_ptr<Renderer> renderer;
};

} // namespace

TEST_F(TextTest, ScriptsRenderWithTheirFonts) {
    struct Case {
        const char* name;
        const char* text;
        const char* sample;
    };
    const Case cases[] = {
        {"Latin", "Hello, world", "H"},
        {"Cyrillic", "Привет, мир", "П"},
        {"CJK", "汽车工厂", "汽"},
        {"mixed", "Car 汽车 Авто", "汽"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!covered(c.sample)) {
            // Not fatal: the scripts after this one are still tried.
            ADD_FAILURE() << "no installed font covers this script; install the Noto fonts";
            continue;
        }
        // A new capture per case, so a warning counts against the script that caused it.
        LogCapture log;
        const glm::vec2 size = renderer->measureText(c.text, 24);
        const Image img = drawOne(c.text, {10, 10});
        const Lit lit = litPixels(img, 60);
        EXPECT_GT(size.x, 24.0f);
        EXPECT_GT(size.y, 20.0f);
        EXPECT_GT(lit.count, 50);
        EXPECT_GE(lit.minX, 9);
        EXPECT_LE(lit.maxX, 10 + static_cast<int>(size.x) + 1);
        EXPECT_EQ(log.count(LogLevel::Warning), 0);
    }
}

TEST_F(TextTest, RunTexturesAreCached) {
    if (!covered("A")) GTEST_SKIP() << "no Latin font installed";
    drawOne("Cached 汽车", {0, 0});
    const auto first = renderer->textLayoutRenderStats();
    drawOne("Cached 汽车", {0, 0});
    const auto second = renderer->textLayoutRenderStats();
    // Unchanged renders with more hits mean the second draw reused the texture of the first.
    EXPECT_EQ(second.renders, first.renders);
    EXPECT_GT(second.hits, first.hits);
}

TEST_F(TextTest, AlignmentPlacesTheBoxAroundTheAnchor) {
    if (!covered("A")) GTEST_SKIP() << "no Latin font installed";
    const glm::vec2 size = renderer->measureText("Align", 24);
    const Lit right = litPixels(drawOne("Align", {300, 150}, {HAlign::Right, VAlign::Bottom}), 60);
    EXPECT_LE(right.maxX, 300);
    // The last glyph may stop a little short of the box, hence up to 6 pixels of gap.
    EXPECT_GE(right.maxX, 300 - 6);
    EXPECT_LE(right.maxY, 150);
    EXPECT_GE(right.minX, 300 - static_cast<int>(size.x) - 1);
    const Lit centre = litPixels(drawOne("Align", {160, 80}, {HAlign::Center, VAlign::Middle}), 60);
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 160, 4);
    EXPECT_NEAR((centre.minY + centre.maxY) / 2.0, 80, 8);
}

TEST_F(TextTest, WrapsAtSpacesAndBreaksOverlongWords) {
    if (!covered("A")) GTEST_SKIP() << "no Latin font installed";
    const float lineHeight = renderer->measureText("A", 24).y;
    const float twoWords = renderer->measureText("conveyor belt", 24).x;

    // Two words fit with 2 units to spare and a third does not, so four words make two lines.
    const glm::vec2 wrapped = renderer->measureText("conveyor belt conveyor belt", 24, twoWords + 2);
    EXPECT_FLOAT_EQ(wrapped.y, 2 * lineHeight);
    EXPECT_LE(wrapped.x, twoWords + 2);

    const glm::vec2 broken = renderer->measureText("Supercalifragilisticexpialidocious", 24, 60);
    EXPECT_GT(broken.y, 2 * lineHeight);
    EXPECT_LE(broken.x, 60);

    // Three line breaks make four lines; the empty one has full height.
    EXPECT_FLOAT_EQ(renderer->measureText("one\ntwo\n\nfour", 24).y, 4 * lineHeight);
    EXPECT_EQ(renderer->measureText("", 24), glm::vec2(0, 0));

    // Wrapped lines are drawn inside the width.
    const Lit lit = litPixels(drawOne("conveyor belt conveyor belt", {10, 10}, {}, twoWords + 2), 60);
    EXPECT_LE(lit.maxX, 10 + static_cast<int>(twoWords) + 3);
    EXPECT_GT(lit.maxY, 10 + static_cast<int>(lineHeight));

    if (covered("汽")) {
        const float cjkLine = renderer->measureText("汽", 24).y;
        // There are no spaces to wrap at. At about 24 units a character two fit into 70, so eight
        // need four lines.
        const glm::vec2 cjk = renderer->measureText("汽车工厂汽车工厂", 24, 70);
        EXPECT_GE(cjk.y, 3 * cjkLine);
        EXPECT_LE(cjk.x, 70);
    }
}

TEST_F(TextTest, BadInputNeverCrashes) {
    // Stray bytes, sequences cut short, control characters and an encoded surrogate, which UTF-8
    // forbids.
    const char* texts[] = {"\xff\xfe broken \xc3", "\xe2\x82", "tab\there\r\n", "\x01\x02", "\xed\xa0\x80"};
    for (const char* t : texts) {
        renderer->beginFrame(colors::kBlack);
        renderer->drawText(t, 24, colors::kWhite, {0, 0});
        renderer->drawText(t, 24, colors::kWhite, {0, 0}, {}, 1);
        renderer->drawText(t, -3, colors::kWhite, {0, 0});
        // NaN compares false with everything, so a plain size <= 0 test would let it through.
        renderer->drawText(t, std::numeric_limits<float>::quiet_NaN(), colors::kWhite, {0, 0});
        renderer->drawText(t, 1e9f, colors::kWhite, {0, 0});
        renderer->endFrame();
    }
    EXPECT_EQ(renderer->measureText("x", 0), glm::vec2(0, 0));
}

TEST_F(TextTest, MissingFontsWarnOnceAndDrawBoxes) {
    // The font chain is set outside the renderer and would outlast the test; the destructor resets
    // it on every way out.
    struct RestoreChain {
        ~RestoreChain() { setFontChain({}); }
    } restore;
    setFontChain({"/nonexistent/NoSuchFont.ttf"});
    LogCapture log;
    const Lit lit = litPixels(drawOne("abc", {10, 10}), 60);
    // Other text than before, so a cached picture of the first cannot hide a second warning.
    drawOne("def", {10, 10});
    EXPECT_GT(lit.count, 0);
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Warning && line.text.find("NoSuchFont") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_GT(renderer->measureText("abc", 24).x, 0);
}
