#pragma once

#include "engine/render/types.hpp"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Shaped, wrapped and bidi-ordered text, independent of any renderer: layoutText needs no SDL and
// no display, so the UI can lay out (and measure) text before a frame is drawn.
namespace engine {

enum class TextOverflow {
    Overflow, // lines past the box are kept
    Truncate, // lines that do not fit the box height are dropped
    Ellipsis, // as Truncate, and the last kept line ends in "…" when text was cut
};

// The two font families a text can be set in; characters the family lacks come from the Sans chain.
enum class FontFamily {
    Sans,  // the default chain: Noto Sans and its script fonts
    Serif, // Noto Serif
};

struct TextStyle {
    float fontSize = 24; // pixels per em; rounded to whole pixels
    FontFamily family = FontFamily::Sans;
    // Pixels per unit of a <size=N> tag: the UI's canvas scale, so that N is in canvas units.
    float sizeUnit = 1.0f;
    Rgba colour = colors::kWhite;
    bool bold = false;
    HAlign alignH = HAlign::Left; // within the box, whatever the text direction
    VAlign alignV = VAlign::Top;
    bool wrap = true; // break lines at the box width (ICU line breaks for the culture)
    // Picks the largest whole size in [autoSizeMin, autoSizeMax] at which the text fits the box.
    bool autoSize = false;
    float autoSizeMin = 10;
    float autoSizeMax = 72;
    TextOverflow overflow = TextOverflow::Overflow;
    bool richText = true;     // parse <b>, <color=...>, <size=...>, <sup>, <sprite=N>
    float lineSpacing = 1.0f; // multiplies the natural line height
    std::string culture;      // BCP 47 tag ("th-TH", "tr"); picks the line-break rules; empty: root
};

// One glyph from the shaper. Positions are pixels; offset y grows downwards.
struct ShapedGlyph {
    std::uint32_t glyphId = 0; // 0: the font has no glyph for it (tofu)
    float advance = 0;
    glm::vec2 offset{0, 0};
    std::uint32_t cluster = 0; // byte offset of the source character in GlyphRun::text
};

// A piece of a line in one font, size, style and direction.
struct GlyphRun {
    int font = -1;    // index into fontChain(); -1 for a sprite
    std::string text; // UTF-8, logical order
    bool rightToLeft = false;
    std::string script; // ISO 15924 tag given to the shaper ("Arab", "Thai", "Latn")
    int fontSize = 0;   // pixels
    bool bold = false;
    Rgba colour = colors::kWhite;
    glm::vec2 origin{0, 0}; // left edge and baseline, relative to the box's top-left
    float width = 0;
    float ascent = 0;                // above the baseline
    float descent = 0;               // below the baseline (positive)
    std::vector<ShapedGlyph> glyphs; // visual order, left to right
    int spriteIndex = -1;            // >= 0: an inline icon placeholder of the line height; glyphs empty
    bool missingGlyphs = false;
};

struct TextLine {
    std::vector<GlyphRun> runs; // visual order, left to right
    float baseline = 0;         // relative to the box's top
    float top = 0;
    float height = 0;
    float left = 0; // after alignment
    float width = 0;
    bool rightToLeft = false; // paragraph direction
};

// An inline icon for the UI to draw (the renderer draws nothing for it).
struct InlineSprite {
    int index = 0;
    ScreenRect rect; // relative to the box's top-left
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::vector<InlineSprite> sprites;
    glm::vec2 boxSize{0, 0};
    glm::vec2 size{0, 0};       // the laid-out text's extent
    float fontSize = 0;         // the base size used (after auto-size)
    bool missingGlyphs = false; // some character has no glyph in any font of the chain
    bool truncated = false;     // lines or characters were cut by the overflow mode
    bool fits = true;           // the text fits the box without being cut
};

// Lays out UTF-8 text (malformed bytes become U+FFFD) in a box of boxSize pixels. A box dimension
// <= 0 is unbounded (no wrapping, no truncation on that axis).
TextLayout layoutText(std::string_view utf8, const TextStyle& style, glm::vec2 boxSize);

// Upper case by the culture's rules ("tr": i -> İ); culture is a BCP 47 tag, empty for the root.
std::string toUpperForCulture(std::string_view utf8, std::string_view culture);

// The fonts of the fallback chain, by GlyphRun::font index.
struct FontFileInfo {
    std::string path;
    int faceIndex = 0;
    bool bold = false;
    bool available = false; // the file was found and opened
};
std::vector<FontFileInfo> fontChain();
// Replaces the chain with these regular files (the default, Arabic, Hebrew, Thai, Devanagari, CJK
// and symbol fonts, in that order; missing roles have no font); empty restores the installed chain.
// The Serif family's faces follow the chain either way. Renderers made before the change keep
// drawing with the fonts they opened.
void setFontChain(const std::vector<std::string>& regularFiles);

// Rich text, parsed; exposed for tests and tools.
struct RichSpan {
    std::size_t begin = 0; // byte range in RichText::text
    std::size_t end = 0;
    bool bold = false;
    bool superscript = false;
    Rgba colour = colors::kWhite;
    float sizeScale = 1.0f; // relative to the base size
    float absoluteSize =
        0; // > 0: a <size=N> in TextStyle::sizeUnit (scaled like the base size under auto-size)
    int spriteIndex = -1; // >= 0: the span is one U+FFFC standing for <sprite=N>
};
struct RichText {
    std::string text;            // tags removed; unknown or malformed tags kept as text
    std::vector<RichSpan> spans; // cover text in order, adjacent spans differ
};
RichText parseRichText(std::string_view utf8, const TextStyle& style);
// Text from outside (a name the player typed) made safe to put into rich text: a word joiner
// (U+2060, invisible and no break) after every '<', so that no tag can form and it shows as typed.
std::string escapeRichText(std::string_view utf8);

struct TextLayoutCacheStats {
    std::size_t hits = 0;
    std::size_t shapes = 0; // runs shaped
    std::size_t entries = 0;
};
TextLayoutCacheStats textLayoutCacheStats();

} // namespace engine
