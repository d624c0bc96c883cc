/*
 * Checks text from markup to pixels. The first tests parse tags into styled spans; the next ones
 * lay text out and look at the resulting lines, runs and glyphs for wrapping, alignment, overflow,
 * automatic sizing, script order and font choice. The last one draws finished layouts offscreen
 * and compares the ink with the positions the layout promised. Most expectations are relative to
 * widths and heights measured in the same test, so they don't depend on exact font metrics. Tests
 * that need real glyphs skip themselves when the fonts are absent.
 */
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace engine;

namespace {

// Only the first font of the chain is looked at; its presence stands for the whole set.
bool fontsInstalled() {
    const auto chain = fontChain();
    return !chain.empty() && chain.front().available;
}

// GTEST_SKIP returns from the function it is written in, so this is a macro and belongs at the top
// of a test body; inside a helper it would leave only the helper.
#define REQUIRE_FONTS()                                                                                      \
    if (!fontsInstalled()) GTEST_SKIP() << "the Noto fonts are not installed"

// The text of a line in logical order for a left-to-right line of left-to-right runs.
std::string lineText(const TextLine& line) {
    std::string s;
    for (const auto& run : line.runs)
        s += run.text;
    return s;
}

// Tags are switched off, so a test that wants markup has to turn richText back on.
TextStyle plain(float size = 24) {
    TextStyle s;
    s.fontSize = size;
    s.richText = false;
    return s;
}

// A box of zero width sets no limit, so the text stays on one line and its full width comes back.
float naturalWidth(std::string_view text, float size = 24) {
    return layoutText(text, plain(size), {0, 0}).size.x;
}

// Spans are half open, so a byte at the end of one belongs to the next, and a byte past the last
// gives null. The pointer refers into the given RichText, which must outlive it.
const RichSpan* spanAt(const RichText& r, std::size_t byte) {
    for (const auto& s : r.spans)
        if (byte >= s.begin && byte < s.end) return &s;
    return nullptr;
}

} // namespace

TEST(RichTextTest, ParsesTagsAndKeepsWhatItDoesNotKnowAsText) {
    TextStyle base;
    base.colour = Rgba{10, 20, 30, 255};
    struct Case {
        const char* input;
        const char* text;
        std::size_t probe; // byte in text whose style is checked
        bool bold;
        Rgba colour;
        // The factor from percent tags and the size from plain number tags are kept apart, with
        // absolute 0 meaning that no size was set. A percentage inside a sized tag changes both:
        // 50% within 40 gives scale 0.5 and absolute 20.
        float scale;
        float absolute;
        bool sup;
        int sprite;
    };
    const Rgba def = base.colour;
    // Some inputs appear twice with different probes to see the style inside and after a tag. A
    // sprite tag becomes one three-byte placeholder character in the text, so its probe at byte 1
    // lands on it. In "<<b>>" the first bracket stays text, the tag is taken, and the last bracket
    // at byte 1 is bold. A closing tag with nothing left to close is shown as text, as in the last
    // case.
    const Case cases[] = {
        {"plain", "plain", 0, false, def, 1, 0, false, -1},
        {"<b>bold</b> x", "bold x", 0, true, def, 1, 0, false, -1},
        {"<b>bold</b> x", "bold x", 5, false, def, 1, 0, false, -1},
        {"<B>caps</B>", "caps", 0, true, def, 1, 0, false, -1},
        {"<color=#FF0000>red</color>", "red", 1, false, {255, 0, 0, 255}, 1, 0, false, -1},
        {"<color=#11223344>a</color>", "a", 0, false, {0x11, 0x22, 0x33, 0x44}, 1, 0, false, -1},
        {"<color=\"#00ff00\">q</color>", "q", 0, false, {0, 255, 0, 255}, 1, 0, false, -1},
        {"<size=32>big</size>", "big", 0, false, def, 1, 32, false, -1},
        {"<size=50%>half</size>", "half", 0, false, def, 0.5f, 0, false, -1},
        {"<size=40><size=50%>n</size></size>", "n", 0, false, def, 0.5f, 20, false, -1},
        {"<b><color=#00FF00>g</color></b>", "g", 0, true, {0, 255, 0, 255}, 1, 0, false, -1},
        {"<color=#0000FF>a<color=#FF0000>b</color>c</color>",
         "abc",
         2,
         false,
         {0, 0, 255, 255},
         1,
         0,
         false,
         -1},
        {"x<sup>2</sup>", "x2", 1, false, def, 1, 0, true, -1},
        {"a<sprite=3>b",
         "a\xEF\xBF\xBC"
         "b",
         1, false, def, 1, 0, false, 3},
        {"<b>unclosed", "unclosed", 0, true, def, 1, 0, false, -1},
        // Malformed or unknown: shown as text.
        {"<i>x</i>", "<i>x</i>", 3, false, def, 1, 0, false, -1},
        {"</b>x", "</b>x", 4, false, def, 1, 0, false, -1},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", 15, false, def, 1, 0, false, -1},
        {"<color=#FFF>x", "<color=#FFF>x", 12, false, def, 1, 0, false, -1},
        {"<size=abc>x", "<size=abc>x", 10, false, def, 1, 0, false, -1},
        {"<size=-5>x", "<size=-5>x", 9, false, def, 1, 0, false, -1},
        {"<sprite=-1>", "<sprite=-1>", 0, false, def, 1, 0, false, -1},
        {"<sprite=1.5>", "<sprite=1.5>", 0, false, def, 1, 0, false, -1},
        {"a < b > c", "a < b > c", 0, false, def, 1, 0, false, -1},
        {"x <", "x <", 2, false, def, 1, 0, false, -1},
        {"<<b>>", "<>", 1, true, def, 1, 0, false, -1},
        {"<b></b></b>", "</b>", 0, false, def, 1, 0, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const RichText r = parseRichText(c.input, base);
        EXPECT_EQ(r.text, c.text);
        const RichSpan* s = spanAt(r, c.probe);
        // Stops before the pointer is used; this also fails when a case's probe lies outside the
        // parsed text.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->bold, c.bold);
        EXPECT_EQ(s->colour, c.colour);
        EXPECT_FLOAT_EQ(s->sizeScale, c.scale);
        EXPECT_FLOAT_EQ(s->absoluteSize, c.absolute);
        EXPECT_EQ(s->superscript, c.sup);
        EXPECT_EQ(s->spriteIndex, c.sprite);
        // Spans cover the text in order without gaps.
        std::size_t at = 0;
        for (const auto& sp : r.spans) {
            EXPECT_EQ(sp.begin, at);
            at = sp.end;
        }
        // The last span must end where the text ends, so no tail is left without a style.
        EXPECT_EQ(at, r.text.size());
    }
}

TEST(RichTextTest, RichTextOffKeepsTagsAsText) {
    REQUIRE_FONTS();
    TextStyle s = plain();
    const TextLayout l = layoutText("<b>x</b>", s, {0, 0});
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(lineText(l.lines[0]), "<b>x</b>");
    s.richText = true;
    const TextLayout rich = layoutText("a<b>x</b>", s, {0, 0});
    ASSERT_EQ(rich.lines.size(), 1u);
    EXPECT_EQ(lineText(rich.lines[0]), "ax");
    // Bold text needs another font file, so the line splits into "a" and "x" even though the
    // letters touch.
    ASSERT_EQ(rich.lines[0].runs.size(), 2u);
    EXPECT_TRUE(rich.lines[0].runs[1].bold);
    // A run's font is an index into fontChain(), which is how the test can ask whether the chosen
    // file is a bold one.
    EXPECT_TRUE(fontChain()[static_cast<std::size_t>(rich.lines[0].runs[1].font)].bold);
}

TEST(RichTextTest, EscapedTextFormsNoTagAndShowsAsWritten) {
    TextStyle base;
    for (const char* typed : {"<b>Ada</b>", "<color=#FF0000>x", "<sprite=0>", "a < b", "<<size=80>>"}) {
        SCOPED_TRACE(typed);
        const RichText r = parseRichText(escapeRichText(typed), base);
        // Parsing a real tag would split or restyle the text, so a single span with default values
        // shows that nothing was taken as markup.
        ASSERT_EQ(r.spans.size(), 1u) << "one plain span";
        EXPECT_FALSE(r.spans[0].bold);
        EXPECT_EQ(r.spans[0].spriteIndex, -1);
        EXPECT_FLOAT_EQ(r.spans[0].sizeScale, 1.0f);
        std::string shown = r.text;
        // Removes each joiner as a whole UTF-8 sequence until none is found. What remains must
        // equal the typed text, so escaping may add joiners but not change or drop a character.
        for (std::size_t at; (at = shown.find("\u2060")) != std::string::npos;)
            shown.erase(at, std::string("\u2060").size());
        EXPECT_EQ(shown, typed) << "only invisible joiners added";
    }
}

TEST(TextLayoutTest, WrapsAtWordsAndSplitsOverlongWords) {
    REQUIRE_FONTS();
    const float twoWords = naturalWidth("conveyor belt");
    // The 2 extra pixels keep rounding from splitting the pair, yet leave no room for a third
    // word.
    const TextLayout l = layoutText("conveyor belt conveyor belt", plain(), {twoWords + 2, 0});
    ASSERT_EQ(l.lines.size(), 2u);
    // The space at the break appears on neither line, so lines can be compared with the bare
    // words.
    EXPECT_EQ(lineText(l.lines[0]), "conveyor belt");
    EXPECT_EQ(lineText(l.lines[1]), "conveyor belt");
    EXPECT_GT(l.lines[1].top, l.lines[0].top);
    for (const auto& line : l.lines)
        EXPECT_LE(line.width, twoWords + 2);

    TextStyle noWrap = plain();
    noWrap.wrap = false;
    EXPECT_EQ(layoutText("conveyor belt conveyor belt", noWrap, {twoWords + 2, 0}).lines.size(), 1u);

    // One word wider than the box has no word break to use, so it is cut inside. Joining the
    // pieces must give the word back, which rules out lost letters and added hyphens.
    const TextLayout broken = layoutText("Supercalifragilisticexpialidocious", plain(), {60, 0});
    EXPECT_GT(broken.lines.size(), 2u);
    std::string joined;
    for (const auto& line : broken.lines) {
        EXPECT_LE(line.width, 60.0f);
        joined += lineText(line);
    }
    EXPECT_EQ(joined, "Supercalifragilisticexpialidocious");

    // Without a width limit only the newlines break lines. The blank line has no runs but keeps
    // its height, so "four" still sits one line lower.
    const TextLayout paragraphs = layoutText("one\ntwo\n\nfour", plain(), {0, 0});
    ASSERT_EQ(paragraphs.lines.size(), 4u);
    EXPECT_EQ(lineText(paragraphs.lines[3]), "four");
    EXPECT_TRUE(paragraphs.lines[2].runs.empty());
    EXPECT_GT(paragraphs.lines[2].height, 0.0f);

    // Empty text may give no line or a single empty one; callers can't count on a first line being
    // there.
    EXPECT_TRUE(layoutText("", plain(), {100, 100}).lines.size() <= 1u);
}

TEST(TextLayoutTest, AlignsLinesInTheBox) {
    REQUIRE_FONTS();
    const glm::vec2 box{400, 200};
    struct Case {
        HAlign h;
        VAlign v;
    };
    // Three pairs are enough to use each horizontal and each vertical setting once, as the two
    // axes are computed separately.
    for (const Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                         Case{HAlign::Right, VAlign::Bottom}}) {
        TextStyle s = plain();
        s.alignH = c.h;
        s.alignV = c.v;
        const TextLayout l = layoutText("Align me", s, box);
        ASSERT_EQ(l.lines.size(), 1u);
        const TextLine& line = l.lines[0];
        const float expectX = c.h == HAlign::Left     ? 0
                              : c.h == HAlign::Center ? (box.x - line.width) / 2
                                                      : box.x - line.width;
        const float expectY = c.v == VAlign::Top      ? 0
                              : c.v == VAlign::Middle ? (box.y - line.height) / 2
                                                      : box.y - line.height;
        EXPECT_NEAR(line.left, expectX, 0.01);
        // Run origins are measured from the box and not from their line, so the first run starts
        // at the line's own left edge.
        EXPECT_NEAR(line.runs.front().origin.x, expectX, 0.01);
        EXPECT_NEAR(line.top, expectY, 0.01);
        EXPECT_GT(line.baseline, line.top);
        EXPECT_LT(line.baseline, line.top + line.height);
    }
    // Lines of different widths each align on their own.
    TextStyle s = plain();
    s.alignH = HAlign::Right;
    const TextLayout two = layoutText("short\nmuch longer line", s, box);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_NEAR(two.lines[0].left + two.lines[0].width, box.x, 0.01);
    EXPECT_NEAR(two.lines[1].left + two.lines[1].width, box.x, 0.01);
}

TEST(TextLayoutTest, OverflowModesCutTextThatDoesNotFit) {
    REQUIRE_FONTS();
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    // The height of a single line serves as the unit for the boxes below. 2.5 of them hold two
    // whole lines and not a third, with slack for rounding.
    const float lineH = layoutText("X", plain(), {0, 0}).size.y;

    // One line, too wide, no wrapping: ends in an ellipsis inside the width.
    TextStyle s = plain();
    s.wrap = false;
    s.overflow = TextOverflow::Ellipsis;
    const TextLayout one = layoutText(text, s, {150, 0});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_LE(one.lines[0].width, 150.0f);
    EXPECT_TRUE(one.truncated);
    EXPECT_FALSE(one.fits);
    // The ellipsis is a run of its own at the end, and the line's width includes it, so text has
    // to be cut further back to make room.
    EXPECT_EQ(one.lines[0].runs.back().text, "\xE2\x80\xA6");
    EXPECT_EQ(lineText(one.lines[0]).rfind("The quick", 0), 0u);

    // Wrapped into a box two lines high.
    s.wrap = true;
    const TextLayout two = layoutText(text, s, {150, lineH * 2.5f});
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[1].runs.back().text, "\xE2\x80\xA6");
    EXPECT_LE(two.lines[1].width, 150.0f);
    EXPECT_LE(two.size.y, lineH * 2.5f);
    EXPECT_TRUE(two.truncated);

    s.overflow = TextOverflow::Truncate;
    const TextLayout cut = layoutText(text, s, {150, lineH * 2.5f});
    ASSERT_EQ(cut.lines.size(), 2u);
    // Truncating stops at the same two lines but adds no mark; only the truncated flag tells that
    // text was lost.
    EXPECT_NE(cut.lines[1].runs.back().text, "\xE2\x80\xA6");
    EXPECT_TRUE(cut.truncated);

    s.overflow = TextOverflow::Overflow;
    const TextLayout all = layoutText(text, s, {150, lineH * 2.5f});
    EXPECT_GT(all.lines.size(), 2u);
    // The two flags answer different questions: here no text was removed, yet it runs past the
    // box.
    EXPECT_FALSE(all.truncated);
    EXPECT_FALSE(all.fits);

    // Text that fits is left alone.
    s.overflow = TextOverflow::Ellipsis;
    const TextLayout fine = layoutText("fox", s, {150, lineH * 2.5f});
    EXPECT_FALSE(fine.truncated);
    EXPECT_TRUE(fine.fits);
    EXPECT_EQ(lineText(fine.lines[0]), "fox");
}

TEST(TextLayoutTest, AutoSizePicksTheLargestSizeThatFits) {
    REQUIRE_FONTS();
    const std::string text = "Assemble the car body, paint it and sell it at the market";
    const glm::vec2 box{300, 100};
    TextStyle s = plain();
    s.autoSize = true;
    s.autoSizeMin = 8;
    s.autoSizeMax = 72;
    const TextLayout l = layoutText(text, s, box);
    EXPECT_LT(l.fontSize, 72.0f);
    EXPECT_GE(l.fontSize, 8.0f);
    EXPECT_TRUE(l.fits);
    EXPECT_LE(l.size.y, box.y);
    for (const auto& line : l.lines)
        EXPECT_LE(line.width, box.x);
    // One size larger must fail to fit; otherwise the search stopped too early.
    TextStyle bigger = plain(l.fontSize + 1);
    EXPECT_FALSE(layoutText(text, bigger, box).fits);

    // Two letters in a 600 pixel box could grow further, so this shows the upper limit holding.
    EXPECT_FLOAT_EQ(layoutText("OK", s, {600, 600}).fontSize, 72.0f);

    // Nothing fits: the minimum size with the overflow mode applied.
    s.overflow = TextOverflow::Ellipsis;
    const TextLayout tiny = layoutText(text, s, {40, 10});
    EXPECT_FLOAT_EQ(tiny.fontSize, 8.0f);
    EXPECT_TRUE(tiny.truncated);

    // Rich sizes shrink with the text.
    TextStyle rich = s;
    rich.richText = true;
    rich.fontSize = 40;
    rich.overflow = TextOverflow::Overflow;
    const TextLayout r = layoutText("<size=80>A</size>B", rich, {60, 40});
    ASSERT_EQ(r.lines.size(), 1u);
    ASSERT_EQ(r.lines[0].runs.size(), 2u);
    // The tag asks for twice the base of 40, and that ratio has to survive shrinking: a base of 20
    // would go with 40. The tolerance of 1 leaves room for rounding to whole sizes.
    EXPECT_NEAR(r.lines[0].runs[0].fontSize, 2 * r.lines[0].runs[1].fontSize, 1);
}

TEST(TextLayoutTest, BidiReordersMixedArabicAndLatin) {
    REQUIRE_FONTS();
    // Left-to-right paragraph (first strong letter is Latin): the Arabic word sits between.
    const TextLayout ltr = layoutText("abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 def", plain(), {0, 0});
    ASSERT_EQ(ltr.lines.size(), 1u);
    const TextLine& a = ltr.lines[0];
    EXPECT_FALSE(a.rightToLeft);
    // Runs are stored in the order they appear from left to right. The spaces next to the Latin
    // letters stay in the Latin runs, leaving the Arabic run with just its word.
    ASSERT_EQ(a.runs.size(), 3u);
    EXPECT_EQ(a.runs[0].text, "abc ");
    EXPECT_EQ(a.runs[1].text, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    EXPECT_TRUE(a.runs[1].rightToLeft);
    EXPECT_EQ(a.runs[1].script, "Arab");
    EXPECT_EQ(a.runs[2].text, " def");
    EXPECT_FALSE(ltr.missingGlyphs);
    // Inside the right-to-left run, glyphs run from the logical end on the left.
    const auto& g = a.runs[1].glyphs;
    ASSERT_GE(g.size(), 2u);
    EXPECT_GT(g.front().cluster, g.back().cluster);

    // Right-to-left paragraph: the first Arabic word is rightmost, the Latin one keeps its order.
    const TextLayout rtl = layoutText(
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc def \xD8\xB4\xD9\x83\xD8\xB1\xD8\xA7", plain(), {0, 0});
    ASSERT_EQ(rtl.lines.size(), 1u);
    const TextLine& b = rtl.lines[0];
    EXPECT_TRUE(b.rightToLeft);
    ASSERT_GE(b.runs.size(), 3u);
    EXPECT_NE(b.runs.back().text.find("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"), std::string::npos);
    EXPECT_NE(b.runs.front().text.find("\xD8\xB4\xD9\x83\xD8\xB1\xD8\xA7"), std::string::npos);
    bool latinInOrder = false;
    for (const auto& run : b.runs)
        if (run.text.find("abc def") != std::string::npos) latinInOrder = !run.rightToLeft;
    EXPECT_TRUE(latinInOrder);
    // Each run starts where the one to its left ends, so reordering leaves no gap or overlap.
    for (std::size_t i = 1; i < b.runs.size(); ++i)
        EXPECT_NEAR(b.runs[i].origin.x, b.runs[i - 1].origin.x + b.runs[i - 1].width, 0.01);

    // Arabic letters join: the same letter takes different forms at the start and end of a word.
    const TextLayout beh = layoutText("\xD8\xA8\xD8\xA8\xD8\xA8", plain(), {0, 0});
    const auto& gl = beh.lines[0].runs[0].glyphs;
    // Without shaping, the three equal letters would all give the same glyph id, so the comparison
    // of both ends below would fail.
    ASSERT_EQ(gl.size(), 3u);
    EXPECT_NE(gl.front().glyphId, gl.back().glyphId);
}

TEST(TextLayoutTest, ThaiBreaksBetweenWordsWithoutSpaces) {
    REQUIRE_FONTS();
    // "สวัสดีครับ" + "ยินดีต้อนรับ": two words each, no spaces.
    const std::string first = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
                              "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";
    const std::string second =
        "\xE0\xB8\xA2\xE0\xB8\xB4\xE0\xB8\x99\xE0\xB8\x94\xE0\xB8\xB5"
        "\xE0\xB8\x95\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x99\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";
    TextStyle s = plain();
    s.culture = "th-TH";
    const float w = naturalWidth(first);
    // The width holds the first phrase but not another word, so the first line can equal that
    // phrase only if a word boundary was found without a space.
    const TextLayout l = layoutText(first + second, s, {w + 1, 0});
    ASSERT_GE(l.lines.size(), 2u);
    EXPECT_EQ(lineText(l.lines[0]), first);
    // The second phrase may itself need more than one line, so its pieces are joined before
    // comparing.
    std::string rest;
    for (std::size_t i = 1; i < l.lines.size(); ++i)
        rest += lineText(l.lines[i]);
    EXPECT_EQ(rest, second);
    EXPECT_FALSE(l.missingGlyphs);
    EXPECT_EQ(l.lines[0].runs[0].script, "Thai");
}

TEST(TextLayoutTest, ScriptsGetTheirFontsAndMissingGlyphsAreReported) {
    REQUIRE_FONTS();
    const auto chain = fontChain();
    struct Case {
        const char* text;
        const char* fileStart;
    };
    const Case cases[] = {
        {"Hello", "NotoSans-"},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "NotoSans-"}, // Привет
        {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "NotoSans-"},         // Αθήνα
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "NotoSansHebrew-"},           // שלום
        {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", "NotoSansDevanagari-"},
        {"\xE6\xB1\xBD\xE8\xBD\xA6\xE3\x81\x8B\xE3\x82\xAB", "NotoSansCJK-"}, // 汽车かカ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout l = layoutText(c.text, plain(), {0, 0});
        ASSERT_EQ(l.lines.size(), 1u);
        // A single run means that one font served the whole text, including the last case, which
        // mixes Chinese characters with both Japanese syllable scripts.
        ASSERT_EQ(l.lines[0].runs.size(), 1u);
        const auto& run = l.lines[0].runs[0];
        // A negative index would turn into a huge one in the cast below, so it is ruled out first.
        ASSERT_GE(run.font, 0);
        const std::string file =
            std::filesystem::path(chain[static_cast<std::size_t>(run.font)].path).filename();
        // rfind from position 0 matches only at the start, so this is a prefix test that leaves
        // the weight and file ending open.
        EXPECT_EQ(file.rfind(c.fileStart, 0), 0u) << file;
        EXPECT_FALSE(l.missingGlyphs);
    }
    // A private-use character no font has, and malformed bytes (shown as U+FFFD).
    EXPECT_TRUE(layoutText("a\xF3\xB0\x80\x80"
                           "b",
                           plain(), {0, 0})
                    .missingGlyphs);
    // Broken bytes on both sides must not take the readable text between them away.
    const TextLayout bad = layoutText("\xff\xfe ok \xc3", plain(), {0, 0});
    ASSERT_EQ(bad.lines.size(), 1u);
    EXPECT_NE(lineText(bad.lines[0]).find("ok"), std::string::npos);
}

TEST(TextLayoutTest, TheSerifFamilyTakesWhatItCoversAndTheChainTheRest) {
    REQUIRE_FONTS();
    const auto chain = fontChain();
    struct Case {
        const char* text;
        bool bold;
        const char* file;
    };
    // The serif files are expected for Latin and Cyrillic, regular or bold as asked. Hebrew falls
    // through to the sans file, which shows the fallback working for each text and not for the
    // family as a whole.
    const Case cases[] = {
        {"Hello 42", false, "NotoSerif-Regular.ttf"},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false, "NotoSerif-Regular.ttf"}, // Привет
        {"Hello", true, "NotoSerif-Bold.ttf"},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", false, "NotoSansHebrew-Regular.ttf"}, // שלום
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextStyle s = plain();
        s.family = FontFamily::Serif;
        s.bold = c.bold;
        const TextLayout l = layoutText(c.text, s, {0, 0});
        ASSERT_EQ(l.lines.size(), 1u);
        ASSERT_EQ(l.lines[0].runs.size(), 1u);
        const int font = l.lines[0].runs[0].font;
        ASSERT_GE(font, 0);
        EXPECT_EQ(std::filesystem::path(chain[static_cast<std::size_t>(font)].path).filename(), c.file);
        EXPECT_FALSE(l.missingGlyphs);
    }
    // A different width shows that the family reaches the measuring and not just the reported file
    // name.
    EXPECT_NE(layoutText("Hello", plain(), {0, 0}).size.x, [] {
        TextStyle s = plain();
        s.family = FontFamily::Serif;
        return layoutText("Hello", s, {0, 0}).size.x;
    }());
}

TEST(TextLayoutTest, SizeTagsCountInTheStylesUnit) {
    REQUIRE_FONTS();
    TextStyle s;
    s.fontSize = 30;
    s.sizeUnit = 0.375f; // a 540 px wide screen for a 1440 unit canvas
    const TextLayout l = layoutText("a<size=42.5>b</size>", s, {0, 0});
    ASSERT_EQ(l.lines.at(0).runs.size(), 2u);
    // 42.5 * 0.375 = 15.9375, which rounds to 16.
    EXPECT_EQ(l.lines[0].runs[1].fontSize, 16);
    // Auto-size shrinks a sized run with the base size.
    s.autoSize = true;
    // With wrapping off, shrinking is the only way to fit the narrower box.
    s.wrap = false;
    s.autoSizeMin = 10;
    s.autoSizeMax = 30;
    // Measured without a width limit, so it is laid out at the full 30; allowing half of that
    // width below forces a smaller size.
    const float wide = layoutText("a<size=80>b</size>", s, {0, 0}).size.x;
    const TextLayout shrunk = layoutText("a<size=80>b</size>", s, {wide / 2, 0});
    EXPECT_LT(shrunk.fontSize, 30);
    // The sized run keeps its proportion to the base: 80 * 0.375 is 30 at a base of 30, so a base
    // of 15 would give 15.
    EXPECT_EQ(shrunk.lines.at(0).runs.at(1).fontSize, std::lround(80 * 0.375f * shrunk.fontSize / 30));
}

TEST(TextLayoutTest, InlineSpritesAreBoxesOfTheLineHeight) {
    REQUIRE_FONTS();
    TextStyle s = plain();
    s.richText = true;
    const TextLayout l = layoutText("Coins <sprite=2> 100", s, {0, 0});
    ASSERT_EQ(l.sprites.size(), 1u);
    const InlineSprite& sp = l.sprites[0];
    EXPECT_EQ(sp.index, 2);
    EXPECT_NEAR(sp.rect.w, sp.rect.h, 0.01);
    // The square takes its side from the line height, which is more than the font size of 24.
    EXPECT_GT(sp.rect.h, 24.0f);
    ASSERT_EQ(l.lines.size(), 1u);
    const auto& runs = l.lines[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Coins ");
    EXPECT_EQ(runs[1].spriteIndex, 2);
    // The sprite takes its turn in the line like a word: its left edge is where "Coins " ends, its
    // right edge is where " 100" starts, and its bottom rests on the descent below the baseline.
    EXPECT_NEAR(sp.rect.x, runs[0].origin.x + runs[0].width, 0.01);
    EXPECT_NEAR(runs[2].origin.x, sp.rect.x + sp.rect.w, 0.01);
    EXPECT_NEAR(sp.rect.y + sp.rect.h, l.lines[0].baseline + runs[1].descent, 0.01);
    EXPECT_FALSE(l.missingGlyphs);
}

// Fonts are not required here, so the layout must also cope when none are installed. Nine texts,
// five sizes and four boxes make 180 layouts, and returning from each with finite widths is the
// whole check.
TEST(TextLayoutTest, BadInputNeverCrashes) {
    const float nan = std::nanf("");
    const char* texts[] = {"\xff\xfe broken \xc3",
                           "\xe2\x82",
                           "tab\there\r\n",
                           "\x01\x02",
                           "\xed\xa0\x80",
                           "<size=99999>x",
                           "<sprite=99999999999>",
                           "\xCC\x81 mark first",
                           ""};
    for (const char* t : texts) {
        for (float size : {24.0f, -3.0f, nan, 1e9f, 0.0f}) {
            TextStyle s;
            s.fontSize = size;
            // Automatic sizing is tried only with the valid size, where it meets a minimum that is
            // not a number; the other sizes go straight into the layout.
            s.autoSize = size == 24.0f;
            s.autoSizeMin = nan;
            s.overflow = TextOverflow::Ellipsis;
            s.lineSpacing = nan;
            for (glm::vec2 box : {glm::vec2{0, 0}, glm::vec2{1, 1}, glm::vec2{nan, -5}, glm::vec2{100, 30}}) {
                const TextLayout l = layoutText(t, s, box);
                for (const auto& line : l.lines)
                    EXPECT_TRUE(std::isfinite(line.width));
            }
        }
    }
}

TEST(TextCaseTest, UpperCaseFollowsTheCulture) {
    struct Case {
        const char* text;
        const char* culture;
        const char* upper;
    };
    // Upper case can change length and depend on language: the Turkish i keeps its dot, and the
    // German sharp s becomes two letters. An unusable culture name falls back to the general
    // rules, and an invalid byte comes out as the replacement character.
    const Case cases[] = {
        {"istanbul", "tr-TR", "\xC4\xB0STANBUL"}, // İSTANBUL
        {"istanbul", "tr", "\xC4\xB0STANBUL"},
        {"istanbul", "en-US", "ISTANBUL"},
        {"istanbul", "", "ISTANBUL"},
        {"stra\xC3\x9F"
         "e",
         "de", "STRASSE"},
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "ru",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"},
        {"abc", "not a culture!", "ABC"},
        {"a\xff"
         "b",
         "en",
         "A\xEF\xBF\xBD"
         "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.culture);
        EXPECT_EQ(toUpperForCulture(c.text, c.culture), c.upper);
    }
}

namespace {} // namespace

// One HUD line per script drawn offscreen and saved; the copies beside the build are for people to look at.
TEST(TextScreenshotTest, EachScriptRendersItsGlyphs) {
    REQUIRE_FONTS();
    struct Case {
        const char* name;
        const char* culture;
        const char* text;
        bool rtl;
    };
    const Case cases[] = {
        {"english", "en", "Factory profit: $1,250 per minute", false},
        {"russian", "ru",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB1\xD1\x8B\xD0\xBB\xD1\x8C \xD0\xB7\xD0\xB0\xD0\xB2\xD0\xBE"
         "\xD0\xB4\xD0\xB0: 1250 \xD0\xB2 \xD0\xBC\xD0\xB8\xD0\xBD\xD1\x83\xD1\x82\xD1\x83",
         false},
        // أرباح المصنع: 1250 في الدقيقة
        {"arabic", "ar",
         "\xD8\xA3\xD8\xB1\xD8\xA8\xD8\xA7\xD8\xAD \xD8\xA7\xD9\x84\xD9\x85\xD8\xB5\xD9\x86\xD8\xB9: "
         "1250 \xD9\x81\xD9\x8A \xD8\xA7\xD9\x84\xD8\xAF\xD9\x82\xD9\x8A\xD9\x82\xD8\xA9",
         true},
        // กำไรของโรงงานต่อนาที
        {"thai", "th",
         "\xE0\xB8\x81\xE0\xB8\xB3\xE0\xB9\x84\xE0\xB8\xA3\xE0\xB8\x82\xE0\xB8\xAD\xE0\xB8\x87\xE0\xB9\x82"
         "\xE0\xB8\xA3\xE0\xB8\x87\xE0\xB8\x87\xE0\xB8\xB2\xE0\xB8\x99\xE0\xB8\x95\xE0\xB9\x88\xE0\xB8\xAD"
         "\xE0\xB8\x99\xE0\xB8\xB2\xE0\xB8\x97\xE0\xB8\xB5",
         false},
        // 工場の利益：毎分1250
        {"japanese", "ja",
         "\xE5\xB7\xA5\xE5\xA0\xB4\xE3\x81\xAE\xE5\x88\xA9\xE7\x9B\x8A\xEF\xBC\x9A\xE6\xAF\x8E\xE5\x88"
         "\x86"
         "1250",
         false},
    };
    TempDir temp;
    // The pictures go beside the data output folder named by the build, since the scratch folder
    // disappears with the test.
    const std::filesystem::path shots = std::filesystem::path(CF_DATA_OUT).parent_path() / "text-shots";
    auto renderer = Renderer::createOffscreen(720, 100);
    ASSERT_NE(renderer, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style;
        style.fontSize = 40;
        style.alignH = HAlign::Center;
        style.alignV = VAlign::Middle;
        style.culture = c.culture;
        // Placed at (10, 10) on the 720 by 100 frame, this box leaves a margin of 10 pixels on
        // each side, so ink that strays outside the line can still be seen and measured.
        const glm::vec2 box{700, 80};
        const TextLayout layout = layoutText(c.text, style, box);
        EXPECT_FALSE(layout.missingGlyphs) << "a character has no glyph (tofu)";
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.lines[0].rightToLeft, c.rtl);

        renderer->beginFrame(colors::kBlack);
        renderer->drawTextLayout(layout, {10, 10, box.x, box.y});
        renderer->endFrame();
        // The threshold of 120 out of 765 skips the faintest edge pixels, so they neither count as
        // ink nor widen the box.
        const Lit lit = litPixels(renderer->readPixels(), 120);
        EXPECT_GT(lit.count, 400) << "blank";
        // The ink lies where the layout put the line, give or take side bearings.
        const TextLine& line = layout.lines[0];
        EXPECT_GE(lit.minX, 10 + static_cast<int>(line.left) - 4);
        EXPECT_LE(lit.maxX, 10 + static_cast<int>(line.left + line.width) + 4);
        EXPECT_GE(lit.minY, 10 + static_cast<int>(line.top) - 2);
        EXPECT_LE(lit.maxY, 10 + static_cast<int>(line.top + line.height) + 2);

        const std::string file = std::string("hud_") + c.name + ".png";
        ASSERT_TRUE(renderer->savePng(temp.path() / file));
        std::error_code ec;
        std::filesystem::create_directories(shots, ec);
        // Overwriting lets a repeated run replace its earlier pictures. The copy sets the error
        // code anew, so the check below reports on the copy, which also fails if the folder could
        // not be made.
        std::filesystem::copy_file(temp.path() / file, shots / file,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    // Run textures are made once and reused.
    const auto before = renderer->textLayoutRenderStats();
    // The default style is used instead of the one from the loop, as the count below needs runs
    // that have no texture yet.
    const TextLayout again = layoutText(cases[0].text, TextStyle{}, {0, 0});
    renderer->beginFrame();
    renderer->drawTextLayout(again, {0, 0, 0, 0});
    // The second draw changes the place and the last two arguments but not the text, so it must
    // find the textures of the first.
    renderer->drawTextLayout(again, {0, 40, 0, 0}, colors::kWhite, 0.5f);
    renderer->endFrame();
    const auto after = renderer->textLayoutRenderStats();
    // Exactly one new texture per run over both draws; the hits then have to grow by at least one
    // per run.
    EXPECT_EQ(after.renders, before.renders + again.lines[0].runs.size());
    EXPECT_GE(after.hits, before.hits + again.lines[0].runs.size());
}
