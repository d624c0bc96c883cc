/*
 * Turns styled UTF-8 text into positioned glyph runs, using HarfBuzz for shaping and ICU for
 * scripts, direction and line breaks. layoutText() has prepare() clean and parse the text once and
 * tag each UTF-16 unit with span, font, script and bidi level; a Builder then measures, breaks,
 * orders and aligns it at one pixel size, and auto-sizing repeats that second step with other
 * sizes. Fonts, shaped text and break iterators live in one shared FontLibrary, whose mutex the
 * public functions using it hold for their whole call. The helpers take no lock, so they rely on
 * that.
 */
#include "engine/render/text_layout.hpp"

#include "engine/core/log.hpp"
#include "engine/render/lru_cache.hpp"

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace engine {
namespace {

// Limits the base size as well as the size of a single run after tags and superscript are applied.
constexpr int kMaxPixelSize = 1024;
constexpr std::string_view kNotoTtf = "/usr/share/fonts/truetype/noto/";
// A superscript within 20 pixel text is drawn at 12 pixels and raised by 7.6.
constexpr float kSupScale = 0.6f;
constexpr float kSupRaise = 0.38f; // of the surrounding size
constexpr char16_t kObjectReplacement = 0xFFFC;
constexpr char16_t kEllipsis = 0x2026;

// ---------------------------------------------------------------- UTF-8 clean-up

// Malformed bytes become U+FFFD; tabs become spaces; other control characters but newlines go.
std::string sanitize(std::string_view s) {
    // The output is valid UTF-8, which the later conversions to UTF-16 and the byte offsets of
    // clusters depend on. Characters dropped here leave no gap, so offsets in a layout refer to
    // the cleaned text rather than to the caller's string.
    std::string out;
    out.reserve(s.size());
    auto put = [&](char32_t cp) {
        if (cp == '\t') cp = ' ';
        if ((cp < 0x20 && cp != '\n') || cp == 0x7F) return;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            put(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            put(0xFFFD);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < s.size(); ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        // A bad sequence costs one U+FFFD and skips the lead byte plus the continuation bytes
        // already accepted, so a following valid character survives: E2 82 41 becomes U+FFFD and
        // 'A'. The minimum per length catches overlong forms such as C0 AF.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            put(0xFFFD);
            i += static_cast<std::size_t>(std::max(1, k));
            continue;
        }
        put(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string toUtf8(const char16_t* s, int32_t len) {
    std::string out;
    // The false says the buffer has no terminating zero; ICU then reads the caller's memory in
    // place, which has to stay alive just for this expression.
    icu::UnicodeString(false, s, len).toUTF8String(out);
    return out;
}

// ---------------------------------------------------------------- rich text

std::optional<Rgba> parseColour(std::string_view v) {
    // Accepts #RRGGBB or #RRGGBBAA, with or without matching quotes. The length check of 7 or 9
    // guarantees full digit pairs, so reading v[i + 1] stays in range. "#FF8000" gives 255, 128, 0
    // and keeps the preset alpha of 255.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 1, b = 0; i < v.size(); i += 2, ++b) {
        const int hi = hex(v[i]);
        const int lo = hex(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[b] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// A non-negative number with at most one decimal point, nothing else.
std::optional<float> parseNumber(std::string_view v) {
    if (v.empty() || v.size() > 12) return std::nullopt;
    float value = 0;
    // Zero means no decimal point has been seen. Afterwards it is the weight of the last digit:
    // "1.25" goes 1, then 1 + 2 x 0.1, then 1.2 + 5 x 0.01. A second point finds scale above zero
    // and falls through to the refusal.
    float scale = 0;
    for (char c : v) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + static_cast<float>(c - '0');
            } else {
                scale /= 10;
                value += static_cast<float>(c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    return value;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: std::tolower is undefined for negative char values, which UTF-8 bytes
    // can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// ---------------------------------------------------------------- fonts

enum class Role { Default, Arabic, Hebrew, Thai, Devanagari, Cjk, Symbols };
constexpr int kRoles = 7;

// A font file opened on first use. tried with a null font means that opening failed or no path was
// given, and it is not attempted again. Ascender and descender are both positive distances from
// the baseline, as fractions of the font size.
struct Face {
    FontFileInfo info;
    Role role = Role::Default;
    bool tried = false;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    float upem = 1000;
    float ascender = 0.9f; // per em
    float descender = 0.3f;
    float lineGap = 0;

    ~Face() {
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
    }
};

// Result of shaping one text with one font. shape() has already multiplied advances, offsets and
// extents by the pixel size, and cluster values are still UTF-16 indices. Entries are shared
// through the cache as const, so makeRun() copies the glyphs before changing their clusters.
struct Shaped {
    std::vector<ShapedGlyph> glyphs; // per em of 1 pixel: scaled at use
    float width = 0;
    float inkAscent = 0; // how far the glyphs reach above and below the baseline
    float inkDescent = 0;
    bool missing = false;
};

// Holds what shape() depends on besides the font list itself; for that reason reset() has to clear
// the cache when the list changes.
struct ShapeKey {
    std::u16string text;
    int face;
    int size;
    bool rtl;
    std::uint32_t script;
    bool operator==(const ShapeKey&) const = default;
};
struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const {
        std::size_t h = std::hash<std::u16string>{}(k.text);
        // Sizes stay at or below 1024, under the factor 1031, so face, size and direction map to
        // distinct numbers before the script is mixed in: face 2 at size 16 gives 4156 left to
        // right and 4157 right to left.
        const std::size_t extra =
            (static_cast<std::size_t>(k.face) * 1031 + static_cast<std::size_t>(k.size)) * 2 +
            (k.rtl ? 1 : 0) + static_cast<std::size_t>(k.script) * 7919;
        return h ^ (extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

// Owns the font faces and answers which face covers a character and how a text is shaped by it.
// Faces are addressed by position, and the coverage and shape caches store those positions. The
// methods change caches even for plain queries and do not lock, so callers hold the mutex
// throughout.
class FontLibrary {
public:
    FontLibrary() : shapes_(8u << 20, 8192) { addDefaults(); }

    // Regular files by role order (default, Arabic, Hebrew, Thai, Devanagari, CJK, symbols), no bold
    // ones; empty: the installed chain.
    void reset(const std::vector<std::string>& regularFiles) {
        // Faces and both caches must go together, because a face id in an old key would now name a
        // different font. The break iterators depend on the culture alone and can stay.
        faces_.clear();
        coverage_.clear();
        shapes_.clear();
        if (regularFiles.empty()) return addDefaults();
        // Slots without a file still get an entry with an empty path, so that the arithmetic of
        // role plus kRoles holds. load() gives up on such an entry without a warning, and
        // roleFace() then puts the regular face in place of the bold one.
        for (bool bold : {false, true})
            for (int r = 0; r < kRoles; ++r) {
                const auto i = static_cast<std::size_t>(r);
                add(!bold && i < regularFiles.size() ? regularFiles[i] : std::string(), 0, bold,
                    static_cast<Role>(r));
            }
        addSerif();
    }

    void addDefaults() {
        const std::string otf = "/usr/share/fonts/opentype/noto/";
        // The order of the add() calls must match the order of Role, regular faces before bold
        // ones, since nothing but the position ties a bold face to its role.
        for (bool bold : {false, true}) {
            const std::string w = bold ? "Bold" : "Regular";
            add(std::string(kNotoTtf) + "NotoSans-" + w + ".ttf", 0, bold, Role::Default);
            add(std::string(kNotoTtf) + "NotoSansArabic-" + w + ".ttf", 0, bold, Role::Arabic);
            add(std::string(kNotoTtf) + "NotoSansHebrew-" + w + ".ttf", 0, bold, Role::Hebrew);
            add(std::string(kNotoTtf) + "NotoSansThai-" + w + ".ttf", 0, bold, Role::Thai);
            add(std::string(kNotoTtf) + "NotoSansDevanagari-" + w + ".ttf", 0, bold, Role::Devanagari);
            // Face 0 of the collection is the Japanese one; it covers Chinese and Korean as well.
            add(otf + "NotoSansCJK-" + w + ".ttc", 0, bold, Role::Cjk);
            add(std::string(kNotoTtf) + "NotoSansSymbols-" + w + ".ttf", 0, bold, Role::Symbols);
        }
        addSerif();
    }

    // The Serif family: a regular and a bold face after the chain's 2 x kRoles.
    void addSerif() {
        for (bool bold : {false, true})
            add(std::string(kNotoTtf) + (bold ? "NotoSerif-Bold.ttf" : "NotoSerif-Regular.ttf"), 0, bold,
                Role::Default);
    }

    // Guards the faces, the caches and the break iterators, which carry a current text and
    // position. It is not recursive, so code that runs inside layoutText() must not call the
    // public functions that lock it.
    std::mutex mutex;

    int count() const { return static_cast<int>(faces_.size()); }
    // Gives the face ready for use, loading it at first request, or null when the id is out of
    // range or the font did not open. The pointer lasts until reset().
    Face* face(int id) {
        if (id < 0 || id >= count()) return nullptr;
        Face& f = *faces_[static_cast<std::size_t>(id)];
        if (!f.tried) load(f);
        return f.font ? &f : nullptr;
    }
    FontFileInfo info(int id) {
        // Called for its effect: loading the face settles info.available before the copy is
        // returned. The id must be within range.
        face(id);
        return faces_[static_cast<std::size_t>(id)]->info;
    }

    bool covers(int id, char32_t cp) {
        Face* f = face(id);
        if (!f) return false;
        // The face id goes above the 32-bit code point, so one map serves all faces. Glyph 0 is
        // the font's missing-glyph shape and counts as not covered. A face that failed to open
        // returns earlier and leaves no entry.
        const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | cp;
        if (auto it = coverage_.find(key); it != coverage_.end()) return it->second;
        hb_codepoint_t glyph = 0;
        const bool has = hb_font_get_nominal_glyph(f->font, cp, &glyph) && glyph != 0;
        coverage_.emplace(key, has);
        return has;
    }

    // The face of a role for the weight; the regular one stands in for a missing bold file.
    int roleFace(Role role, bool bold) {
        const int regular = static_cast<int>(role);
        // When the bold file is absent the result is the regular id, so a run can be flagged bold
        // and still use a regular face.
        if (bold && face(regular + kRoles)) return regular + kRoles;
        return face(regular) ? regular : -1;
    }

    // The family's own face for the weight (the regular one standing in for bold); -1 for Sans,
    // which is the chain itself.
    int familyFace(FontFamily family, bool bold) {
        if (family != FontFamily::Serif) return -1;
        // Skips the 2 x 7 faces of the chain: Serif regular is 14 and bold 15.
        const int regular = 2 * kRoles;
        if (bold && face(regular + 1)) return regular + 1;
        return face(regular) ? regular : -1;
    }

    // The first face that covers the code point: the family's, then the role's, then the chain's;
    // -1 when none does.
    int pick(char32_t cp, Role preferred, bool bold, FontFamily family = FontFamily::Sans) {
        // The family matters only for characters that resolve to the default role. Arabic inside a
        // Serif text goes straight to the Arabic font, and a character the Serif face lacks moves
        // on to the sans chain.
        if (preferred == Role::Default)
            if (int id = familyFace(family, bold); id >= 0 && covers(id, cp)) return id;
        if (int id = roleFace(preferred, bold); id >= 0 && covers(id, cp)) return id;
        // The symbols font is reached through this loop, as roleOf() does not return that role.
        for (int r = 0; r < kRoles; ++r)
            if (int id = roleFace(static_cast<Role>(r), bold); id >= 0 && covers(id, cp)) return id;
        return -1;
    }

    // Any face that opens, for lines with no text and characters no font has.
    int primary(bool bold) {
        for (int r = 0; r < kRoles; ++r)
            if (int id = roleFace(static_cast<Role>(r), bold); id >= 0) return id;
        return -1;
    }

    std::shared_ptr<const Shaped> shape(const std::u16string& text, int faceId, int size, bool rtl,
                                        hb_script_t script) {
        // Equal requests share one result. The text is shaped as a single piece, so callers pass a
        // stretch with one font, direction and script; Builder::sameItem() decides where such
        // stretches end.
        ShapeKey key{text, faceId, size, rtl, static_cast<std::uint32_t>(script)};
        if (auto* hit = shapes_.find(key)) {
            ++hits_;
            return *hit;
        }
        ++shapeCount_;
        auto out = std::make_shared<Shaped>();
        if (Face* f = face(faceId)) {
            hb_buffer_t* buf = hb_buffer_create();
            hb_buffer_add_utf16(buf, reinterpret_cast<const std::uint16_t*>(text.data()),
                                static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
            hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, script);
            // Fills in properties not set so far, such as the language, and leaves the direction
            // and script given above alone.
            hb_buffer_guess_segment_properties(buf);
            hb_shape(f->font, buf, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            // load() sets the font's scale to its units per em, so positions arrive in font units.
            // With 1000 units per em and size 20 the factor is 0.02, and an advance of 600 becomes
            // 12 pixels.
            const float scale = static_cast<float>(size) / f->upem;
            out->glyphs.reserve(n);
            for (unsigned i = 0; i < n; ++i) {
                ShapedGlyph g;
                g.glyphId = info[i].codepoint;
                g.cluster = info[i].cluster; // UTF-16 index here; callers turn it into bytes
                g.advance = static_cast<float>(pos[i].x_advance) * scale;
                // HarfBuzz measures y upwards while the layout measures it downwards, hence the
                // sign change.
                g.offset = {static_cast<float>(pos[i].x_offset) * scale,
                            -static_cast<float>(pos[i].y_offset) * scale};
                // Glyph 0 means the font has nothing for the character. Invisible characters such
                // as joiners are excused, since showing nothing is right for them. The macro reads
                // a whole surrogate pair where the cluster points at one.
                if (g.glyphId == 0) {
                    UChar32 c = 0;
                    U16_GET(text.data(), 0, g.cluster, static_cast<int32_t>(text.size()), c);
                    if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) out->missing = true;
                }
                hb_glyph_extents_t ext{};
                if (hb_font_get_glyph_extents(f->font, info[i].codepoint, &ext)) {
                    // With y upwards the height is negative, so adding it to the bearing gives the
                    // lower edge. At a factor of 0.02, a bearing of 700 and a height of -900 give
                    // 14 pixels above and 4 below the baseline.
                    const float top = static_cast<float>(ext.y_bearing + pos[i].y_offset) * scale;
                    const float bottom =
                        static_cast<float>(ext.y_bearing + ext.height + pos[i].y_offset) * scale;
                    out->inkAscent = std::max(out->inkAscent, top);
                    out->inkDescent = std::max(out->inkDescent, -bottom);
                }
                out->width += g.advance;
                out->glyphs.push_back(g);
            }
            hb_buffer_destroy(buf);
        } else {
            // No font at all: one box-wide glyph per character, so the text keeps its extent.
            out->missing = true;
            const float advance = std::max(1.0f, std::round(static_cast<float>(size) * 0.6f));
            for (std::size_t i = 0; i < text.size(); ++i) {
                // A surrogate pair is one character and gets one box, so its second half is passed
                // over.
                if (U16_IS_TRAIL(text[i]) && i > 0) continue;
                ShapedGlyph g;
                g.cluster = static_cast<std::uint32_t>(i);
                g.advance = advance;
                out->glyphs.push_back(g);
                out->width += advance;
            }
        }
        // An estimate of the memory held, with two bytes per UTF-16 unit, which the cache weighs
        // against its budget of 8 MiB.
        const std::size_t cost = sizeof(Shaped) + text.size() * 2 + out->glyphs.size() * sizeof(ShapedGlyph);
        return shapes_.insert(key, out, cost);
    }

    TextLayoutCacheStats stats() const { return {hits_, shapeCount_, shapes_.size()}; }

    icu::BreakIterator* lineBreaker(const std::string& culture) { return breaker(culture, true); }
    icu::BreakIterator* charBreaker(const std::string& culture) { return breaker(culture, false); }

private:
    void add(std::string path, int index, bool bold, Role role) {
        auto f = std::make_unique<Face>();
        f->info.path = std::move(path);
        f->info.faceIndex = index;
        f->info.bold = bold;
        f->role = role;
        faces_.push_back(std::move(f));
    }

    void load(Face& f) {
        // Set before any attempt, so that a missing file causes one warning and one disk access
        // instead of one per lookup.
        f.tried = true;
        if (f.info.path.empty()) return;
        hb_blob_t* blob = hb_blob_create_from_file(f.info.path.c_str());
        // HarfBuzz reports an unreadable file as an empty blob rather than null, so the length is
        // what to test. The face count guards the index into a font collection.
        if (hb_blob_get_length(blob) == 0 || f.info.faceIndex >= static_cast<int>(hb_face_count(blob))) {
            hb_blob_destroy(blob);
            // Bold files are optional: their glyphs fall back to the regular ones.
            if (!f.info.bold)
                logWarning("Font {} could not be opened; its scripts fall back to other fonts", f.info.path);
            return;
        }
        f.face = hb_face_create(blob, static_cast<unsigned>(f.info.faceIndex));
        // The face holds its own reference to the blob, so this one can be given up at once.
        hb_blob_destroy(blob);
        // The lower bound of 1 keeps the divisions here and in shape() defined for a font that
        // reports no size.
        f.upem = static_cast<float>(std::max(1u, hb_face_get_upem(f.face)));
        f.font = hb_font_create(f.face);
        const int upem = static_cast<int>(f.upem);
        hb_font_set_scale(f.font, upem, upem);
        hb_font_extents_t ext{};
        // HarfBuzz gives the descender as a negative number below the baseline; it is stored as a
        // positive distance. A font without these metrics keeps the defaults of 0.9 and 0.3.
        if (hb_font_get_h_extents(f.font, &ext)) {
            f.ascender = static_cast<float>(ext.ascender) / f.upem;
            f.descender = static_cast<float>(-ext.descender) / f.upem;
            f.lineGap = static_cast<float>(ext.line_gap) / f.upem;
        }
        f.info.available = true;
    }

    // Returns the cached iterator for a culture, or null when ICU cannot supply one; the null is
    // cached too, so the warning comes once per culture and kind. An unusable language tag falls
    // back to the root locale. The iterator is shared, so each user sets its own text before
    // stepping through it.
    icu::BreakIterator* breaker(const std::string& culture, bool line) {
        auto& map = line ? lineBreakers_ : charBreakers_;
        if (auto it = map.find(culture); it != map.end()) return it->second.get();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale =
            culture.empty() ? icu::Locale::getRoot() : icu::Locale::forLanguageTag(culture, status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            locale = icu::Locale::getRoot();
        }
        std::unique_ptr<icu::BreakIterator> it(
            line ? icu::BreakIterator::createLineInstance(locale, status)
                 : icu::BreakIterator::createCharacterInstance(locale, status));
        if (U_FAILURE(status)) it.reset();
        if (!it)
            logWarning("No line-break rules for \"{}\" ({}); lines break at spaces", culture,
                       u_errorName(status));
        return map.emplace(culture, std::move(it)).first->second.get();
    }

    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::uint64_t, bool> coverage_;
    LruCache<ShapeKey, std::shared_ptr<const Shaped>, ShapeKeyHash> shapes_;
    std::map<std::string, std::unique_ptr<icu::BreakIterator>> lineBreakers_;
    std::map<std::string, std::unique_ptr<icu::BreakIterator>> charBreakers_;
    std::size_t hits_ = 0;
    std::size_t shapeCount_ = 0;
};

FontLibrary& library() {
    static FontLibrary lib;
    return lib;
}

// Chooses the font role for a resolved script. The scripts that share the CJK collection map to
// one role, and those without a dedicated font use the default and then depend on the fallback in
// pick().
Role roleOf(UScriptCode s) {
    switch (s) {
    case USCRIPT_ARABIC:
        return Role::Arabic;
    case USCRIPT_HEBREW:
        return Role::Hebrew;
    case USCRIPT_THAI:
        return Role::Thai;
    case USCRIPT_DEVANAGARI:
        return Role::Devanagari;
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO:
        return Role::Cjk;
    default:
        return Role::Default;
    }
}

// ---------------------------------------------------------------- preparation

// The text of one layout call in UTF-16 with, per code unit, what the layout needs to know.
struct Prepared {
    std::u16string text;
    std::vector<int> span;           // index into rich.spans
    std::vector<int> face;           // chosen font
    std::vector<UScriptCode> script; // resolved (no Common/Inherited unless the whole run is)
    std::vector<UBiDiLevel> level;
    struct Paragraph {
        int begin, end;
        bool rtl;
    };
    std::vector<Paragraph> paragraphs;
    RichText rich;
    bool missing = false;
};

Prepared prepare(std::string_view utf8, const TextStyle& style) {
    FontLibrary& lib = library();
    Prepared p;
    const std::string clean = sanitize(utf8);
    // Without rich text the whole string is one span, so later steps need no special case. Empty
    // text has no span at all, and the loops over its units do not run.
    if (style.richText) {
        p.rich = parseRichText(clean, style);
    } else {
        p.rich.text = clean;
        RichSpan s;
        s.end = clean.size();
        s.colour = style.colour;
        s.bold = style.bold;
        if (!clean.empty()) p.rich.spans.push_back(s);
    }
    // Converting span by span tells how many UTF-16 units each one covers, so each unit can be
    // given its span index. Spans begin and end at whole characters because tags are delimited by
    // ASCII characters.
    for (std::size_t si = 0; si < p.rich.spans.size(); ++si) {
        const RichSpan& s = p.rich.spans[si];
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(
            icu::StringPiece(p.rich.text.data() + s.begin, static_cast<int32_t>(s.end - s.begin)));
        p.text.append(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<std::size_t>(u.length()));
        p.span.insert(p.span.end(), static_cast<std::size_t>(u.length()), static_cast<int>(si));
    }
    const int n = static_cast<int>(p.text.size());
    p.face.assign(static_cast<std::size_t>(n), -1);
    p.script.assign(static_cast<std::size_t>(n), USCRIPT_COMMON);
    p.level.assign(static_cast<std::size_t>(n), 0);

    // Paragraphs and their bidi levels; the base direction comes from the first strong character.
    for (int pb = 0; pb <= n;) {
        int pe = pb;
        while (pe < n && p.text[static_cast<std::size_t>(pe)] != u'\n')
            ++pe;
        Prepared::Paragraph para{pb, pe, false};
        if (pe > pb) {
            UErrorCode st = U_ZERO_ERROR;
            UBiDi* bidi = ubidi_openSized(pe - pb, 0, &st);
            ubidi_setPara(bidi, reinterpret_cast<const UChar*>(p.text.data() + pb), pe - pb,
                          UBIDI_DEFAULT_LTR, nullptr, &st);
            // An odd paragraph level means right to left. The level array belongs to the bidi
            // object and has to be copied before that is closed. On failure the levels stay 0,
            // which reads as left to right.
            if (U_SUCCESS(st)) {
                para.rtl = (ubidi_getParaLevel(bidi) & 1) != 0;
                const UBiDiLevel* levels = ubidi_getLevels(bidi, &st);
                if (U_SUCCESS(st) && levels) std::copy(levels, levels + (pe - pb), p.level.begin() + pb);
            }
            if (U_FAILURE(st)) logWarning("Bidi analysis failed ({}); text left to right", u_errorName(st));
            ubidi_close(bidi);
        }
        p.paragraphs.push_back(para);
        pb = pe + 1;
    }

    // Scripts: Inherited (marks) and Common (spaces, digits, punctuation) take the script before them,
    // or after them where the direction changes there (the space in "abc مرحبا def" before "def").
    std::vector<UScriptCode> raw(static_cast<std::size_t>(n), USCRIPT_COMMON);
    for (int i = 0; i < n;) {
        UChar32 c = 0;
        const int start = i;
        U16_NEXT(p.text.data(), i, n, c);
        UErrorCode st = U_ZERO_ERROR;
        UScriptCode sc = uscript_getScript(c, &st);
        if (U_FAILURE(st)) sc = USCRIPT_COMMON;
        // Japanese mixes these in one word; one font, one run.
        if (sc == USCRIPT_HIRAGANA || sc == USCRIPT_KATAKANA || sc == USCRIPT_KATAKANA_OR_HIRAGANA)
            sc = USCRIPT_HAN;
        for (int k = start; k < i; ++k)
            raw[static_cast<std::size_t>(k)] = sc;
    }
    // First pass, forwards: neutral characters take the script before them. It starts afresh after
    // a newline and at a neutral character whose bidi level differs from its predecessor's,
    // leaving such characters open for the second pass.
    UScriptCode last = USCRIPT_COMMON;
    for (int i = 0; i < n; ++i) {
        const UScriptCode sc = raw[static_cast<std::size_t>(i)];
        if (p.text[static_cast<std::size_t>(i)] == u'\n') last = USCRIPT_COMMON;
        if (sc == USCRIPT_COMMON && i > 0 &&
            p.level[static_cast<std::size_t>(i - 1)] != p.level[static_cast<std::size_t>(i)])
            last = USCRIPT_COMMON;
        if (sc != USCRIPT_COMMON && sc != USCRIPT_INHERITED) last = sc;
        p.script[static_cast<std::size_t>(i)] = (sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED) ? last : sc;
    }
    // Second pass, backwards: whatever is still open takes the script after it. In "12 abc" the
    // digits and the space have nothing before them and become Latin here. Text with neutral
    // characters alone stays Common.
    UScriptCode next = USCRIPT_COMMON;
    for (int i = n - 1; i >= 0; --i) {
        auto& sc = p.script[static_cast<std::size_t>(i)];
        if (p.text[static_cast<std::size_t>(i)] == u'\n') next = USCRIPT_COMMON;
        if (sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED)
            sc = next;
        else
            next = sc;
    }

    // Fonts: the script's font when it has the glyph, then the chain; marks and invisible
    // characters stay with the character they belong to.
    int prevFace = -1;
    for (int i = 0; i < n;) {
        UChar32 c = 0;
        const int start = i;
        U16_NEXT(p.text.data(), i, n, c);
        const RichSpan& sp = p.rich.spans[static_cast<std::size_t>(p.span[static_cast<std::size_t>(start)])];
        int f = -1;
        // Newlines and icons have no font. They also reset prevFace to -1, so a mark or space
        // behind them does not attach to text on the other side.
        if (c == '\n' || sp.spriteIndex >= 0) {
            f = -1;
        } else {
            const bool bold = sp.bold;
            // The raw script is needed here, because the resolved one no longer tells a combining
            // mark from a letter. A mark stays with the previous font if that covers it; an
            // invisible character stays regardless, as splitting the run would break shaping
            // around it.
            const bool attaches = raw[static_cast<std::size_t>(start)] == USCRIPT_INHERITED ||
                                  u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
            if (attaches && prevFace >= 0 &&
                (lib.covers(prevFace, static_cast<char32_t>(c)) ||
                 u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)))
                f = prevFace;
            else if (raw[static_cast<std::size_t>(start)] == USCRIPT_COMMON && prevFace >= 0 &&
                     lib.covers(prevFace, static_cast<char32_t>(c)) &&
                     roleOf(p.script[static_cast<std::size_t>(start)]) ==
                         (lib.face(prevFace) ? lib.face(prevFace)->role : Role::Default))
                f = prevFace;
            else
                f = lib.pick(static_cast<char32_t>(c), roleOf(p.script[static_cast<std::size_t>(start)]),
                             bold, style.family);
            if (f < 0) {
                // The character still gets a font so that the run can be shaped and keeps a width,
                // while the flag tells the caller that something cannot be shown. Invisible
                // characters do not raise it.
                if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) p.missing = true;
                f = lib.primary(bold);
            }
        }
        for (int k = start; k < i; ++k)
            p.face[static_cast<std::size_t>(k)] = f;
        prevFace = f;
    }

    return p;
}

// ---------------------------------------------------------------- layout at one size

struct Sizes {
    float ratio; // final base size / style size, applied to <size=N> too
    int base;
    float unit; // pixels per <size=N> unit: ratio x the style's sizeUnit
};

struct RunStyle {
    int size;        // pixels
    float raise;     // baseline shift upwards
    int spriteIndex; // >= 0: an icon box
};

RunStyle runStyle(const RichSpan& s, const Sizes& sz) {
    // An absolute size wins over the scale. Both follow the base size during auto-sizing: with a
    // style size of 20 tried at 30 and a size unit of 1, unit is 1.5 and <size=10> gives 15
    // pixels.
    float size = s.absoluteSize > 0 ? s.absoluteSize * sz.unit : static_cast<float>(sz.base) * s.sizeScale;
    float raise = 0;
    if (s.superscript) {
        // The raise uses the surrounding size, so it must be taken before the size shrinks.
        raise = size * kSupRaise;
        size *= kSupScale;
    }
    return {std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPixelSize), raise, s.spriteIndex};
}

bool isSpace(char16_t c) {
    return c == u' ' || c == 0x3000 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B);
}

// Lays out a Prepared text at one set of sizes. It keeps references to the text and the style,
// which must outlive it. measureUnits() has to run before build(), because line breaking reads the
// prefix sums it fills.
struct Builder {
    const Prepared& p;
    const TextStyle& style;
    Sizes sz;
    FontLibrary& lib;

    // A piece of the text that can be shaped as one: same span, font, level and script.
    bool sameItem(int a, int b) const {
        const auto A = static_cast<std::size_t>(a);
        const auto B = static_cast<std::size_t>(b);
        return p.span[A] == p.span[B] && p.face[A] == p.face[B] && p.level[A] == p.level[B] &&
               p.script[A] == p.script[B];
    }

    // Line metrics come from the primary font for every script, so a line is as tall in Arabic as in
    // English (the script fonts' own metrics would double the spacing of wrapped Arabic).
    Face* metrics() { return lib.face(lib.primary(false)); }

    float lineHeightOf(int size) {
        Face* f = metrics();
        if (!f) return static_cast<float>(size) * 1.2f;
        // With an ascender of 0.9, a descender of 0.3 and no gap, size 20 gives 24 pixels, the
        // same as the rule used without a font.
        return (f->ascender + f->descender + f->lineGap) * static_cast<float>(size);
    }

    // Builds a run from units [b, e) (one item) plus, optionally, an ellipsis appended.
    GlyphRun makeRun(int b, int e, const std::u16string* overrideText = nullptr) {
        // The range must be non-empty and lie within one item, since style, font, level and script
        // are read from its first unit alone. An override text replaces the characters but keeps
        // all of these.
        const auto B = static_cast<std::size_t>(b);
        const RichSpan& sp = p.rich.spans[static_cast<std::size_t>(p.span[B])];
        const RunStyle rs = runStyle(sp, sz);
        GlyphRun run;
        run.fontSize = rs.size;
        run.bold = sp.bold;
        run.colour = sp.colour;
        run.rightToLeft = (p.level[B] & 1) != 0;
        // Holds just the raise for now; y grows downwards, so raising is negative. build() adds
        // the baseline once the lines have their places.
        run.origin.y = -rs.raise;
        if (sp.spriteIndex >= 0) {
            run.spriteIndex = sp.spriteIndex;
            Face* face = metrics();
            const float asc =
                face ? face->ascender * static_cast<float>(rs.size) : static_cast<float>(rs.size);
            const float desc = face ? face->descender * static_cast<float>(rs.size) : 0.0f;
            run.ascent = asc;
            run.descent = desc;
            // An icon is as wide as its line box is tall, which makes it square: ascent 18 and
            // descent 6 give 24 pixels.
            run.width = static_cast<float>(e - b) * (asc + desc);
            return run;
        }
        run.font = p.face[B];
        const UScriptCode sc = p.script[B];
        const char* tag = uscript_getShortName(sc);
        run.script = tag ? tag : "Zyyy";
        const std::u16string text =
            overrideText ? *overrideText : p.text.substr(B, static_cast<std::size_t>(e - b));
        const hb_script_t hbScript = hb_script_from_string(run.script.c_str(), -1);
        const auto shaped = lib.shape(text, run.font, rs.size, run.rightToLeft, hbScript);
        run.width = shaped->width;
        run.missingGlyphs = shaped->missing;
        run.glyphs = shaped->glyphs;
        // Clusters from UTF-16 units to UTF-8 bytes of the run's text.
        std::vector<std::uint32_t> byteAt(text.size() + 1, 0);
        std::uint32_t bytes = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            byteAt[i] = bytes;
            const char16_t c = text[i];
            if (c < 0x80)
                bytes += 1;
            else if (c < 0x800)
                bytes += 2;
            else if (U16_IS_LEAD(c))
                bytes += 4, byteAt[++i] = bytes - 4;
            else
                bytes += 3;
        }
        for (auto& g : run.glyphs)
            g.cluster = g.cluster < text.size() ? byteAt[g.cluster] : bytes;
        run.text = toUtf8(text.data(), static_cast<int32_t>(text.size()));
        // The primary font's metrics, grown where the glyphs reach further (Arabic and Thai marks).
        if (Face* f = metrics()) {
            // Rounding the glyph reach up to whole pixels leaves room for tall marks, while
            // ordinary text stays at the font's own metrics and keeps lines equally high.
            run.ascent = std::max(f->ascender * static_cast<float>(rs.size), std::ceil(shaped->inkAscent));
            run.descent = std::max(f->descender * static_cast<float>(rs.size), std::ceil(shaped->inkDescent));
        }
        return run;
    }

    // Advance of every unit, from shaping each item whole; line breaking sums these.
    std::vector<float> prefix; // prefix[i]: advance of units [0, i)

    // Shapes each item in full and books every glyph's advance on the unit that starts its
    // cluster. When "ab" becomes one glyph 10 wide, the units get 10 and 0. Clusters are logical
    // positions, so this also works for right-to-left text. The shaped results stay in the
    // library's cache, where makeRun() finds them again for items that are not broken.
    void measureUnits() {
        const int n = static_cast<int>(p.text.size());
        std::vector<float> adv(static_cast<std::size_t>(n), 0.0f);
        for (int i = 0; i < n;) {
            int j = i + 1;
            while (j < n && sameItem(i, j))
                ++j;
            const auto I = static_cast<std::size_t>(i);
            const RichSpan& sp = p.rich.spans[static_cast<std::size_t>(p.span[I])];
            if (sp.spriteIndex >= 0) {
                const GlyphRun run = makeRun(i, j);
                for (int k = i; k < j; ++k)
                    adv[static_cast<std::size_t>(k)] = run.width / static_cast<float>(j - i);
            } else if (p.face[I] >= 0) {
                const RunStyle rs = runStyle(sp, sz);
                const char* tag = uscript_getShortName(p.script[I]);
                const auto shaped =
                    lib.shape(p.text.substr(I, static_cast<std::size_t>(j - i)), p.face[I], rs.size,
                              (p.level[I] & 1) != 0, hb_script_from_string(tag ? tag : "Zyyy", -1));
                // The bound keeps an out-of-range cluster inside the item, so its advance is still
                // counted.
                for (const auto& g : shaped->glyphs)
                    adv[I + std::min<std::size_t>(g.cluster, static_cast<std::size_t>(j - i - 1))] +=
                        g.advance;
            }
            i = j;
        }
        // The leading zero entry lets width(b, e) be a plain subtraction, also for b = 0 and for
        // empty ranges.
        prefix.assign(static_cast<std::size_t>(n) + 1, 0.0f);
        for (int i = 0; i < n; ++i)
            prefix[static_cast<std::size_t>(i) + 1] =
                prefix[static_cast<std::size_t>(i)] + adv[static_cast<std::size_t>(i)];
    }

    float width(int b, int e) const {
        return prefix[static_cast<std::size_t>(e)] - prefix[static_cast<std::size_t>(b)];
    }

    // Drops trailing spaces: they neither count against the width nor show.
    int trimEnd(int b, int e) const {
        while (e > b && isSpace(p.text[static_cast<std::size_t>(e - 1)]))
            --e;
        return e;
    }

    // One output line as unit indices, trailing spaces included. ellipsis is set by build() on the
    // last line kept when further lines were cut off.
    struct Range {
        int begin, end;
        bool rtl;
        bool ellipsis = false;
    };

    // Break opportunities of a paragraph, in absolute unit indices, ascending, ending with pe.
    std::vector<int> boundaries(icu::BreakIterator* it, int pb, int pe) {
        std::vector<int> out;
        if (!it) {
            // Without ICU rules a break comes after the last of a group of spaces: in "ab  cd"
            // starting at 0 the result is 4 and 6.
            for (int i = pb; i < pe; ++i)
                if (isSpace(p.text[static_cast<std::size_t>(i)]) &&
                    (i + 1 == pe || !isSpace(p.text[static_cast<std::size_t>(i + 1)])))
                    out.push_back(i + 1);
            if (out.empty() || out.back() != pe) out.push_back(pe);
            return out;
        }
        // The string refers to the existing buffer without copying it, and ICU needs it alive
        // while the iterator runs, which is why it is a local here. The iterator counts from the
        // paragraph start, so pb is added back.
        const icu::UnicodeString para(false, reinterpret_cast<const UChar*>(p.text.data() + pb), pe - pb);
        it->setText(para);
        for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
            out.push_back(pb + b);
        if (out.empty() || out.back() != pe) out.push_back(pe);
        return out;
    }

    std::vector<Range> breakLines(float maxWidth) {
        std::vector<Range> lines;
        for (const auto& para : p.paragraphs) {
            // An empty paragraph, a style without wrapping or an unbounded width gives one range,
            // so a blank line still appears.
            if (!style.wrap || maxWidth <= 0 || para.end == para.begin) {
                lines.push_back({para.begin, para.end, para.rtl});
                continue;
            }
            const std::vector<int> breaks = boundaries(lib.lineBreaker(style.culture), para.begin, para.end);
            int start = para.begin;
            // The last break that fits on the current line, or -1 when there is none yet. With
            // breaks at 4, 8 and 12, each piece 40 wide and a limit of 90, good reaches 8, the
            // line [0, 8) is stored, and break 12 is measured again from 8.
            int good = -1;
            for (std::size_t k = 0; k < breaks.size();) {
                const int b = breaks[k];
                if (width(start, trimEnd(start, b)) <= maxWidth) {
                    good = b;
                    ++k;
                    continue;
                }
                if (good > start) {
                    lines.push_back({start, good, para.rtl});
                    start = good;
                    good = -1;
                    continue; // the same break, measured from the new line start
                }
                // One unbreakable piece wider than the line: split it between characters.
                std::vector<int> chars;
                if (icu::BreakIterator* cb = lib.charBreaker(style.culture)) {
                    // Boundaries between user-visible characters, so a base letter is not
                    // separated from its marks. Without an iterator the split still respects
                    // surrogate pairs.
                    chars = boundaries(cb, start, b);
                } else {
                    for (int i = start + 1; i <= b; ++i)
                        if (i == b || !U16_IS_TRAIL(p.text[static_cast<std::size_t>(i)])) chars.push_back(i);
                }
                int lineStart = start;
                int fit = -1;
                for (std::size_t c = 0; c < chars.size();) {
                    if (width(lineStart, trimEnd(lineStart, chars[c])) <= maxWidth) {
                        fit = chars[c++];
                    } else if (fit < 0) {
                        // A single character wider than the line gets a line of its own.
                        lines.push_back({lineStart, chars[c], para.rtl});
                        lineStart = chars[c++];
                    } else {
                        lines.push_back({lineStart, fit, para.rtl});
                        lineStart = fit;
                        fit = -1;
                    }
                }
                // What remains of the piece is left open rather than stored, so following text can
                // join it. It is known to fit, so its end b becomes the current good break.
                start = lineStart;
                good = lineStart < b ? b : -1;
                ++k;
            }
            // Stores the open remainder. When a split has already ended a line exactly at the
            // paragraph end, no extra empty line is added.
            if (start < para.end || lines.empty() || lines.back().end != para.end)
                lines.push_back({start, para.end, para.rtl});
        }
        return lines;
    }

    // Builds one line in visual order with x positions from 0 and a baseline measured from its own
    // top; build() moves it into place. A width of 0 means no limit. cut is raised when an
    // ellipsis is added and is otherwise left alone.
    TextLine buildLine(const Range& r, float maxWidth, bool& cut) {
        TextLine line;
        line.rightToLeft = r.rtl;
        int end = trimEnd(r.begin, r.end);
        struct Piece {
            GlyphRun run;
            UBiDiLevel level;
        };
        std::vector<Piece> pieces;
        // Rebuilds the pieces for the text up to e. It shapes again instead of dropping glyphs,
        // because a shorter text can join or kern differently at its end.
        auto collect = [&](int e) {
            pieces.clear();
            for (int i = r.begin; i < e;) {
                int j = i + 1;
                while (j < e && sameItem(i, j))
                    ++j;
                pieces.push_back({makeRun(i, j), p.level[static_cast<std::size_t>(i)]});
                i = j;
            }
        };
        collect(end);
        auto total = [&] {
            float w = 0;
            for (const auto& pc : pieces)
                w += pc.run.width;
            return w;
        };
        // An ellipsis is due when lines below were cut, even if this one fits, or when this line
        // is too wide itself. The 0.01 absorbs rounding in the summed widths.
        const bool needEllipsis = r.ellipsis || (maxWidth > 0 && style.overflow == TextOverflow::Ellipsis &&
                                                 total() > maxWidth + 0.01f);
        if (needEllipsis) {
            cut = true;
            // Ellipsis in the style of the last character kept, at the paragraph level.
            auto makeEllipsis = [&](int at) {
                const int ref =
                    std::clamp(at - 1, r.begin, std::max(r.begin, p.paragraphs.empty() ? 0 : at - 1));
                const std::u16string dots(1, kEllipsis);
                const int refIdx = (ref >= 0 && ref < static_cast<int>(p.text.size())) ? ref : -1;
                GlyphRun run;
                if (refIdx >= 0 && p.face[static_cast<std::size_t>(refIdx)] >= 0) {
                    run = makeRun(refIdx, refIdx + 1, &dots);
                } else {
                    run.font = lib.primary(style.bold);
                    run.fontSize = sz.base;
                    run.colour = style.colour;
                    run.script = "Zyyy";
                    const auto shaped = lib.shape(dots, run.font, sz.base, false, HB_SCRIPT_COMMON);
                    run.glyphs = shaped->glyphs;
                    run.width = shaped->width;
                    run.text = "\xE2\x80\xA6";
                    if (Face* f = metrics()) {
                        run.ascent = f->ascender * static_cast<float>(sz.base);
                        run.descent = f->descender * static_cast<float>(sz.base);
                    }
                }
                // The font of the last character may lack the ellipsis, as script fonts can; then
                // another font is picked and the width taken from it.
                if (lib.face(run.font) && !lib.covers(run.font, kEllipsis)) {
                    const int f = lib.pick(kEllipsis, Role::Default, run.bold);
                    if (f >= 0) {
                        run.font = f;
                        const auto shaped = lib.shape(dots, f, run.fontSize, false, HB_SCRIPT_COMMON);
                        run.glyphs = shaped->glyphs;
                        run.width = shaped->width;
                    }
                }
                run.text = "\xE2\x80\xA6";
                // The mark follows the paragraph direction rather than that of the last word, so
                // it ends up at the reading end of the line. Its text is one character, which
                // makes 0 the right cluster for its glyphs.
                run.rightToLeft = r.rtl;
                for (auto& g : run.glyphs)
                    g.cluster = 0;
                return run;
            };
            // Drop whole characters from the logical end until the text and the ellipsis fit.
            icu::BreakIterator* chars = lib.charBreaker(style.culture);
            std::vector<int> stops = boundaries(chars, r.begin, std::max(r.begin, end));
            // The line start is added as a stop so that k = 0 stands for no text at all. The
            // search begins with the full line and works back.
            stops.insert(stops.begin(), r.begin);
            std::size_t k = stops.size() - 1;
            for (;; --k) {
                // Trimming here puts the ellipsis directly behind the last word instead of after a
                // space.
                const int e = trimEnd(r.begin, stops[k]);
                collect(e);
                GlyphRun dots = makeEllipsis(e);
                // At k = 0 the ellipsis is taken alone even if it is too wide, which also ends the
                // loop. With no width limit the first attempt is accepted and nothing is removed.
                if (maxWidth <= 0 || total() + dots.width <= maxWidth + 0.01f || k == 0) {
                    pieces.push_back({std::move(dots), static_cast<UBiDiLevel>(r.rtl ? 1 : 0)});
                    break;
                }
            }
        }

        // Visual order (rule L2): reverse runs at each level from the highest down to the lowest odd one.
        UBiDiLevel maxLevel = 0;
        UBiDiLevel minOdd = 255;
        for (const auto& pc : pieces) {
            maxLevel = std::max(maxLevel, pc.level);
            if (pc.level & 1) minOdd = std::min(minOdd, pc.level);
        }
        // Levels 0, 1, 1, 0 turn pieces A B C D into A C B D. The glyphs inside a right-to-left
        // run already come from HarfBuzz in visual order, so only whole runs move. Without an odd
        // level minOdd stays 255 and the loop is skipped.
        for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
            for (std::size_t i = 0; i < pieces.size();) {
                if (pieces[i].level < lvl) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < pieces.size() && pieces[j].level >= lvl)
                    ++j;
                std::reverse(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                             pieces.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
        }

        float asc = 0;
        float desc = 0;
        float height = 0;
        float x = 0;
        for (auto& pc : pieces) {
            GlyphRun& run = pc.run;
            run.origin.x = x;
            x += run.width;
            // The raise counts towards the ascent: a superscript with an ascent of 10.8 raised by
            // 7.6 needs 18.4 above the baseline, and correspondingly less below it.
            asc = std::max(asc, run.ascent - run.origin.y);
            desc = std::max(desc, run.descent + run.origin.y);
            const float natural =
                run.spriteIndex >= 0 ? run.ascent + run.descent : lineHeightOf(run.fontSize);
            height = std::max(height, natural);
            line.runs.push_back(std::move(run));
        }
        // An empty line has no runs to measure and takes its height from the base size.
        if (line.runs.empty()) {
            Face* face = metrics();
            asc = face ? face->ascender * static_cast<float>(sz.base) : static_cast<float>(sz.base) * 0.9f;
            desc = face ? face->descender * static_cast<float>(sz.base) : static_cast<float>(sz.base) * 0.3f;
            height = lineHeightOf(sz.base);
        }
        // The line gap and any extra spacing split evenly above and below the glyphs.
        height = std::max(height, asc + desc);
        line.width = x;
        line.height = height * std::max(0.0f, style.lineSpacing);
        // With ascent 18, descent 6 and a height of 24 at spacing 1.5, the line is 36 high; the 12
        // extra pixels split into 6 above and 6 below, which puts the baseline at 24. A spacing
        // below 1 pulls the lines together in the same way.
        line.baseline = asc + (line.height - asc - desc) * 0.5f; // relative to the line top for now
        return line;
    }

    // Breaks the text, drops lines that do not fit if asked to, stacks the rest and aligns them.
    // With applyOverflow false nothing is cut or shortened, which is the form fits() needs.
    TextLayout build(glm::vec2 box, bool applyOverflow) {
        TextLayout out;
        out.boxSize = box;
        out.fontSize = static_cast<float>(sz.base);
        out.missingGlyphs = p.missing;
        std::vector<Range> ranges = breakLines(box.x);

        // Which lines fit the height.
        bool cutLines = false;
        if (applyOverflow && box.y > 0 && style.overflow != TextOverflow::Overflow) {
            float y = 0;
            std::size_t keep = 0;
            bool dummy = false;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                // Built without a width limit, as only the height matters here.
                const TextLine l = buildLine(ranges[i], 0, dummy);
                // The first line is kept even when it is taller than the box, so text does not
                // vanish entirely.
                if (i > 0 && y + l.height > box.y + 0.01f) break;
                y += l.height;
                keep = i + 1;
            }
            if (keep < ranges.size()) {
                cutLines = true;
                ranges.resize(keep);
                if (style.overflow == TextOverflow::Ellipsis && !ranges.empty())
                    ranges.back().ellipsis = true;
            }
        }

        float y = 0;
        bool cut = false;
        for (const auto& r : ranges) {
            bool lineCut = false;
            TextLine line =
                buildLine(r, applyOverflow && style.overflow == TextOverflow::Ellipsis ? box.x : 0, lineCut);
            cut = cut || lineCut;
            line.top = y;
            line.baseline += y;
            y += line.height;
            out.size.x = std::max(out.size.x, line.width);
            for (const auto& run : line.runs)
                out.missingGlyphs = out.missingGlyphs || run.missingGlyphs;
            out.lines.push_back(std::move(line));
        }
        out.size.y = y;
        out.truncated = cutLines || cut;

        // Alignment inside the box (or inside the text's own extent when the box is unbounded).
        const float boxW = box.x > 0 ? box.x : out.size.x;
        const float boxH = box.y > 0 ? box.y : out.size.y;
        float dy = 0;
        if (style.alignV == VAlign::Middle) dy = (boxH - out.size.y) * 0.5f;
        if (style.alignV == VAlign::Bottom) dy = boxH - out.size.y;
        for (auto& line : out.lines) {
            float dx = 0;
            if (style.alignH == HAlign::Center) dx = (boxW - line.width) * 0.5f;
            if (style.alignH == HAlign::Right) dx = boxW - line.width;
            line.left = dx;
            line.top += dy;
            line.baseline += dy;
            for (auto& run : line.runs) {
                run.origin.x += dx;
                // Until here origin.y held just the raise, so adding the baseline gives the final
                // position. Icon rectangles are taken afterwards, from the finished origin.
                run.origin.y += line.baseline;
                if (run.spriteIndex >= 0)
                    out.sprites.push_back(
                        {run.spriteIndex, ScreenRect{run.origin.x, run.origin.y - run.ascent, run.width,
                                                     run.ascent + run.descent}});
            }
        }
        return out;
    }

    // Fits without anything cut: every line inside the width and all lines inside the height.
    bool fits(const TextLayout& l, glm::vec2 box) const {
        if (box.x > 0)
            for (const auto& line : l.lines)
                if (line.width > box.x + 0.01f) return false;
        return !(box.y > 0 && l.size.y > box.y + 0.01f);
    }
};

} // namespace

// ---------------------------------------------------------------- public

RichText parseRichText(std::string_view utf8, const TextStyle& style) {
    RichText out;
    // Bold and superscript are counters, since nesting them only has to be undone the same number
    // of times. Colours and sizes are stacks, so a closing tag brings back the enclosing value.
    struct State {
        int bold = 0;
        int sup = 0;
        std::vector<Rgba> colours;
        std::vector<std::pair<float, float>> sizes; // (scale, absolute)
    } st;
    auto styleNow = [&] {
        RichSpan s;
        s.bold = style.bold || st.bold > 0;
        s.superscript = st.sup > 0;
        s.colour = st.colours.empty() ? style.colour : st.colours.back();
        if (!st.sizes.empty()) {
            s.sizeScale = st.sizes.back().first;
            s.absoluteSize = st.sizes.back().second;
        }
        return s;
    };
    auto sameStyle = [](const RichSpan& a, const RichSpan& b) {
        // Icons are excluded so that each keeps a span, and thereby a box, of its own even when
        // two of the same kind stand side by side.
        return a.bold == b.bold && a.superscript == b.superscript && a.colour == b.colour &&
               a.sizeScale == b.sizeScale && a.absoluteSize == b.absoluteSize && a.spriteIndex < 0 &&
               b.spriteIndex < 0;
    };
    auto append = [&](std::string_view text, int sprite = -1) {
        if (text.empty()) return;
        RichSpan s = styleNow();
        s.spriteIndex = sprite;
        s.begin = out.text.size();
        out.text.append(text);
        s.end = out.text.size();
        // Merging equal neighbours rejoins text around a refused tag and around tags that change
        // nothing, so it can be shaped in one piece.
        if (!out.spans.empty() && out.spans.back().end == s.begin && sameStyle(out.spans.back(), s))
            out.spans.back().end = s.end;
        else
            out.spans.push_back(s);
    };

    // A tag it understands changes the state and returns true; anything else is text.
    auto apply = [&](std::string_view tag) -> bool {
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            // The size check refuses an empty value such as "size=" and makes the access to the
            // character after the name valid.
            if (tag.size() <= name.size() + 1 || !equalsNoCase(tag.substr(0, name.size()), name) ||
                tag[name.size()] != '=')
                return std::nullopt;
            std::string_view v = tag.substr(name.size() + 1);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return v;
        };
        if (equalsNoCase(tag, "b")) return ++st.bold, true;
        // A closing tag with nothing open returns false and shows up as text.
        if (equalsNoCase(tag, "/b")) return st.bold > 0 ? (--st.bold, true) : false;
        if (equalsNoCase(tag, "sup")) return ++st.sup, true;
        if (equalsNoCase(tag, "/sup")) return st.sup > 0 ? (--st.sup, true) : false;
        if (equalsNoCase(tag, "/color")) return st.colours.empty() ? false : (st.colours.pop_back(), true);
        if (equalsNoCase(tag, "/size")) return st.sizes.empty() ? false : (st.sizes.pop_back(), true);
        if (auto v = value("color")) {
            const auto c = parseColour(*v);
            if (!c) return false;
            st.colours.push_back(*c);
            return true;
        }
        if (auto v = value("size")) {
            const bool percent = !v->empty() && v->back() == '%';
            const auto n = parseNumber(percent ? v->substr(0, v->size() - 1) : *v);
            if (!n || *n <= 0) return false;
            const auto parent = st.sizes.empty() ? std::pair<float, float>{1.0f, 0.0f} : st.sizes.back();
            if (percent) {
                const float scale = std::clamp(*n / 100.0f, 0.01f, 64.0f);
                // Percentages multiply with the enclosing size: 150% around 50% gives a scale of
                // 0.75, and 50% inside an absolute 40 gives an absolute 20.
                st.sizes.push_back({parent.first * scale, parent.second > 0 ? parent.second * scale : 0.0f});
            } else {
                st.sizes.push_back({1.0f, std::clamp(*n, 1.0f, static_cast<float>(kMaxPixelSize))});
            }
            return true;
        }
        if (auto v = value("sprite")) {
            const auto n = parseNumber(*v);
            if (!n || *n != std::floor(*n) || *n > 1e6f) return false;
            // The icon takes the place of one object replacement character, which is a single
            // UTF-16 unit, so the line breaker treats it like a character of the text.
            append("\xEF\xBF\xBC", static_cast<int>(*n));
            return true;
        }
        return false;
    };

    std::size_t i = 0;
    std::size_t textStart = 0;
    while (i < utf8.size()) {
        if (utf8[i] != '<') {
            ++i;
            continue;
        }
        // A '<' followed by another '<' before any '>' is plain text, as in "a < b <b>", where
        // just the second one opens a tag.
        const std::size_t close = utf8.find_first_of("<>", i + 1);
        if (close == std::string_view::npos || utf8[close] == '<') {
            ++i;
            continue;
        }
        const std::string_view tag = utf8.substr(i + 1, close - i - 1);
        // The text before the tag must be added first, while the old style still applies.
        // textStart then points at the tag itself, so a refused tag is added later as ordinary
        // text, and an accepted one is skipped by moving textStart past it.
        append(utf8.substr(textStart, i - textStart));
        textStart = i;
        if (apply(tag)) textStart = close + 1;
        i = close + 1;
    }
    append(utf8.substr(textStart));
    return out;
}

std::string escapeRichText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        out.push_back(c);
        // Adds the invisible word joiner U+2060 behind each '<'. The tag name then starts with
        // that character, which apply() does not recognise, so "<b>" is shown literally. The
        // result grows by three bytes per '<'.
        if (c == '<') out.append("\xE2\x81\xA0");
    }
    return out;
}

TextLayout layoutText(std::string_view utf8, const TextStyle& style, glm::vec2 boxSize) {
    FontLibrary& lib = library();
    // Held until the layout is finished, because faces and iterators are used by pointer
    // throughout and setFontChain() would destroy the faces.
    std::lock_guard lock(lib.mutex);
    if (!std::isfinite(boxSize.x) || boxSize.x < 0) boxSize.x = 0;
    if (!std::isfinite(boxSize.y) || boxSize.y < 0) boxSize.y = 0;
    const float styleSize = std::isfinite(style.fontSize) && style.fontSize > 0 ? style.fontSize : 1.0f;
    const int baseSize = std::clamp(static_cast<int>(std::lround(styleSize)), 1, kMaxPixelSize);

    const float unit = std::isfinite(style.sizeUnit) && style.sizeUnit > 0 ? style.sizeUnit : 1.0f;
    auto sizesAt = [&](int size) {
        // The ratio is taken against the unrounded style size, so absolute <size> values keep
        // their proportion to the base text at whatever size is tried.
        const float ratio = static_cast<float>(size) / styleSize;
        return Sizes{ratio, size, ratio * unit};
    };
    const Prepared prepared = prepare(utf8, style);
    auto at = [&](int size, bool overflow) {
        Builder b{prepared, style, sizesAt(size), lib, {}};
        b.measureUnits();
        TextLayout l = b.build(boxSize, overflow);
        // A second build without cutting decides this, since text already shortened to the box
        // would appear to fit.
        l.fits = b.fits(b.build(boxSize, false), boxSize);
        return l;
    };

    // With no bound in either direction there is nothing to fit into, so the style's own size is
    // used.
    if (!style.autoSize || (boxSize.x <= 0 && boxSize.y <= 0)) return at(baseSize, true);

    auto clampSize = [](float v, int fallback) {
        return std::isfinite(v) && v > 0 ? std::clamp(static_cast<int>(std::lround(v)), 1, kMaxPixelSize)
                                         : fallback;
    };
    int lo = clampSize(style.autoSizeMin, 1);
    // A maximum below the minimum is lifted to it, and an unusable maximum leaves the minimum as
    // the one size.
    int hi = std::max(lo, clampSize(style.autoSizeMax, lo));
    auto fitsAt = [&](int size) {
        Builder b{prepared, style, sizesAt(size), lib, {}};
        b.measureUnits();
        return b.fits(b.build(boxSize, false), boxSize);
    };
    // If even the smallest size is too large, the style's overflow mode deals with the rest. This
    // also gives the search below a starting size known to fit.
    if (!fitsAt(lo)) return at(lo, true);
    // The largest size that fits; fitting shrinks monotonically with size for practical text.
    while (lo < hi) {
        // Rounding up is needed to finish: for 10 and 11 it tries 11, while rounding down would
        // try 10 forever. From 10 to 20 with 14 the largest fit, it tries 15, 12, 13 and 14.
        const int mid = (lo + hi + 1) / 2;
        if (fitsAt(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return at(lo, true);
}

std::string toUpperForCulture(std::string_view utf8, std::string_view culture) {
    // Upper-casing follows the culture, so Turkish turns "i" into a dotted capital, and it can
    // lengthen the text, as German sharp s becomes "SS". An unusable language tag falls back to
    // the root rules. No lock is taken because the font library is not involved.
    const std::string clean = sanitize(utf8);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        culture.empty() ? icu::Locale::getRoot()
                        : icu::Locale::forLanguageTag(
                              icu::StringPiece(culture.data(), static_cast<int32_t>(culture.size())), status);
    if (U_FAILURE(status)) locale = icu::Locale::getRoot();
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(clean);
    s.toUpper(locale);
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::vector<FontFileInfo> fontChain() {
    FontLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    std::vector<FontFileInfo> out;
    // Asking for each entry loads its font if that has not happened yet, so the availability is
    // settled. The position in the result is the number that GlyphRun::font holds.
    for (int i = 0; i < lib.count(); ++i)
        out.push_back(lib.info(i));
    return out;
}

void setFontChain(const std::vector<std::string>& regularFiles) {
    FontLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    // Waits for a running layout to finish. Font numbers in layouts made earlier refer to the old
    // list, so such layouts need to be made again.
    lib.reset(regularFiles);
}

TextLayoutCacheStats textLayoutCacheStats() {
    FontLibrary& lib = library();
    std::lock_guard lock(lib.mutex);
    return lib.stats();
}

} // namespace engine
