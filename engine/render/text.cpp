/*
 * Lays out UTF-8 text with SDL_ttf and draws it through an SDL renderer. layout() decodes the
 * text, picks a font face per character from the weight's fallback chain, wraps to a width and
 * groups neighbours of one face into runs; measure() returns that size, while draw() also turns
 * runs into cached textures. Faces open lazily and sit in a list whose indices serve as ids in the
 * chains, the glyph lookup and the texture cache, so entries must keep their place. Characters no
 * font can show become outlined boxes of fixed advance, so measuring and drawing agree.
 */
#include "engine/render/text.hpp"

#include "engine/core/log.hpp"
#include "engine/render/sdl_handles.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kMaxPixelSize = 1024;
// Upper bound on open sizes per face; font() closes the whole set before going past it, so text
// that animates through many sizes does not pile up open handles.
constexpr std::size_t kMaxSizesPerFace = 24;
constexpr char32_t kReplacement = 0xFFFD;

// Malformed bytes become U+FFFD, so the font library only ever sees valid UTF-8.
std::vector<char32_t> decodeUtf8(std::string_view s) {
    // The lead byte gives the length, its payload bits and the smallest code point that length may
    // encode. For E2 82 AC the value grows 2, 130, 8364, which is U+20AC and passes the minimum of
    // 0x800.
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < s.size(); ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses truncated and overlong sequences, surrogates and values past U+10FFFF, skipping
        // just the bytes consumed so far. In E2 82 41 the loop stops at k = 2, one U+FFFD stands
        // for the first two bytes and 41 is still read as 'A'. C0 AF yields 0x2F, below 0x80, and
        // is refused as overlong.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += static_cast<std::size_t>(std::max(1, k));
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Inverse of decodeUtf8() for one code point. Surrogates are not checked here: the code points
// passed in have been through decodeUtf8(), which replaces them.
void appendUtf8(std::string& out, char32_t cp) {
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
}

// Spaces where a line may break. U+200B has no width but counts, while the figure space U+2007 is
// left out because it holds its neighbours together.
bool isBreakSpace(char32_t c) {
    return c == 0x20 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B && c != 0x2007);
}
// Spaces take the font of the text around them rather than splitting runs.
bool isAnySpace(char32_t c) {
    return isBreakSpace(c) || c == 0xA0 || c == 0x2007 || c == 0x202F;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

int boxAdvance(int size) {
    return std::max(1, static_cast<int>(std::lround(size * 0.6)));
}

} // namespace

// One font file with its settings and the handles opened from it, which it owns. The probe answers
// availability and glyph coverage apart from the handles in sizes, so closing those leaves
// coverage lookups intact.
struct TextRenderer::Face {
    FontFace info;
    bool checked = false;
    bool available = false;
    TTF_Font* probe = nullptr;
    std::unordered_map<int, TTF_Font*> sizes;

    void closeSizes() {
        for (auto& [size, f] : sizes)
            TTF_CloseFont(f);
        sizes.clear();
    }
    ~Face() {
        closeSizes();
        if (probe) TTF_CloseFont(probe);
    }
};

// Face and size fold into one integer without clashes while the size stays below 4099, which the
// limit of 1024 in layout() ensures: face 1 at size 12 gives 4111.
std::size_t TextRenderer::RunKeyHash::operator()(const RunKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.utf8);
    h ^= std::hash<int>{}(k.face * 4099 + k.size) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

// Order decides which font wins, since faceFor() takes the first one with the glyph. The weight
// changes just the first entry; the other files are the same in both chains, so addFace() gives
// them the same ids.
std::vector<FontFace> TextRenderer::defaultFontChain(FontWeight weight) {
    const std::string ttf = "/usr/share/fonts/truetype/noto/";
    std::vector<FontFace> chain;
    chain.push_back(
        {ttf + (weight == FontWeight::Bold ? "NotoSans-Bold.ttf" : "NotoSans-Regular.ttf"), 0, false, ""});
    chain.push_back({ttf + "NotoSansArabic-Regular.ttf", 0, true, "Arab"});
    chain.push_back({ttf + "NotoSansHebrew-Regular.ttf", 0, true, "Hebr"});
    chain.push_back({ttf + "NotoSansThai-Regular.ttf", 0, false, "Thai"});
    chain.push_back({ttf + "NotoSansDevanagari-Regular.ttf", 0, false, "Deva"});
    chain.push_back({"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, false, ""});
    return chain;
}

// No font file is opened here: setFontChain() merely records them, so construction works even when
// SDL_ttf does not start. The default regular chain takes ids 0 to 5, and the bold one becomes 6,
// 1, 2, 3, 4, 5.
TextRenderer::TextRenderer(SDL_Renderer* renderer)
    : renderer_(renderer),
      runs_(std::make_unique<LruCache<RunKey, std::shared_ptr<SDL_Texture>, RunKeyHash>>(32u << 20, 4096)) {
    if (TTF_Init() == 0) {
        ttfReady_ = true;
    } else {
        logWarning("Text output is unavailable ({}); text is drawn as boxes", TTF_GetError());
    }
    setFontChain(FontWeight::Regular, defaultFontChain(FontWeight::Regular));
    setFontChain(FontWeight::Bold, defaultFontChain(FontWeight::Bold));
}

// The order matters: textures go first and need the renderer to be alive still, then the faces
// close their fonts, and SDL_ttf shuts down last because fonts must be closed before it.
TextRenderer::~TextRenderer() {
    runs_->clear();
    faces_.clear();
    if (ttfReady_) TTF_Quit();
}

// Returns the id of an equal face or appends a new one. Direction and script take part in the
// comparison because font() sets them on the face's own handles, so one file with two settings
// needs two entries.
int TextRenderer::addFace(const FontFace& face) {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        const auto& f = faces_[i]->info;
        if (f.path == face.path && f.faceIndex == face.faceIndex && f.rightToLeft == face.rightToLeft &&
            f.script == face.script)
            return static_cast<int>(i);
    }
    auto f = std::make_unique<Face>();
    f->info = face;
    faces_.push_back(std::move(f));
    return static_cast<int>(faces_.size() - 1);
}

std::vector<int>& TextRenderer::chain(FontWeight weight) {
    return weight == FontWeight::Bold ? boldChain_ : regularChain_;
}

void TextRenderer::setFontChain(FontWeight weight, std::vector<FontFace> faces) {
    auto& c = chain(weight);
    c.clear();
    for (const auto& f : faces)
        c.push_back(addFace(f));
    // The cached lookups hold ids chosen from the earlier chain, misses included. Rendered runs
    // may stay: their key names the face itself, and its id still means the same font.
    glyphFace_.clear();
}

// Opens the face on first use and remembers the outcome, so a missing file is tried and warned
// about once. An id of -1 yields false, which lets callers pass on a failed lookup.
bool TextRenderer::faceAvailable(int faceId) {
    if (faceId < 0 || !ttfReady_) return false;
    Face& face = *faces_[static_cast<std::size_t>(faceId)];
    if (!face.checked) {
        face.checked = true;
        face.probe = TTF_OpenFontIndex(face.info.path.c_str(), 16, face.info.faceIndex);
        face.available = face.probe != nullptr;
        if (!face.available)
            logWarning("Font {} could not be opened ({}); its glyphs fall back to other fonts or boxes",
                       face.info.path, TTF_GetError());
    }
    return face.available;
}

// Returns the face's handle for a size, or null. The face keeps ownership, and a new size
// requested while 24 are open closes those first, so do not hold a handle across a request for
// another size.
TTF_Font* TextRenderer::font(int faceId, int size) {
    if (!faceAvailable(faceId)) return nullptr;
    Face& face = *faces_[static_cast<std::size_t>(faceId)];
    if (auto it = face.sizes.find(size); it != face.sizes.end()) return it->second;
    if (face.sizes.size() >= kMaxSizesPerFace) face.closeSizes();
    TTF_Font* f = TTF_OpenFontIndex(face.info.path.c_str(), size, face.info.faceIndex);
    if (!f) return nullptr;
    if (face.info.rightToLeft) TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    if (!face.info.script.empty()) TTF_SetFontScriptName(f, face.info.script.c_str());
    face.sizes.emplace(size, f);
    return f;
}

int TextRenderer::faceFor(char32_t cp, FontWeight weight) {
    // Bit 32 carries the weight above the code point: bold 'A' is 0x100000041. A result of -1 is
    // stored too, so a character without a font does not search the chain again.
    const std::uint64_t key = (static_cast<std::uint64_t>(weight == FontWeight::Bold) << 32) | cp;
    if (auto it = glyphFace_.find(key); it != glyphFace_.end()) return it->second;
    int found = -1;
    for (int id : chain(weight)) {
        if (!faceAvailable(id)) continue;
        if (TTF_GlyphIsProvided32(faces_[static_cast<std::size_t>(id)]->probe, cp)) {
            found = id;
            break;
        }
    }
    glyphFace_.emplace(key, found);
    return found;
}

bool TextRenderer::hasGlyph(char32_t codePoint, FontWeight weight) {
    return faceFor(codePoint, weight) >= 0;
}

float TextRenderer::measureRange(const std::vector<char32_t>& cps, const std::vector<int>& faces,
                                 std::size_t begin, std::size_t end, int size) {
    return buildLine(cps, faces, begin, end, size).width;
}

// Groups [begin, end) into runs of equal face and measures each run whole, so kerning and joining
// inside it count. An empty range gives a line with no runs and zero width.
TextRenderer::Line TextRenderer::buildLine(const std::vector<char32_t>& cps, const std::vector<int>& faces,
                                           std::size_t begin, std::size_t end, int size) {
    Line line;
    std::size_t i = begin;
    while (i < end) {
        Run run;
        run.face = faces[i];
        std::size_t j = i;
        while (j < end && faces[j] == run.face)
            appendUtf8(run.utf8, cps[j++]);
        run.codePoints = j - i;
        run.x = line.width;
        TTF_Font* f = font(run.face, size);
        int w = 0;
        int h = 0;
        if (f && TTF_SizeUTF8(f, run.utf8.c_str(), &w, &h) == 0) {
            run.ascent = TTF_FontAscent(f);
        } else {
            // The mark -1 sends draw() to its box drawing, and the width is one box advance per
            // code point: three characters at size 20 take 36 pixels.
            run.face = -1;
            w = boxAdvance(size) * static_cast<int>(run.codePoints);
            run.ascent = static_cast<int>(std::lround(size * 0.9));
        }
        run.width = static_cast<float>(w);
        line.width += run.width;
        line.runs.push_back(std::move(run));
        i = j;
    }
    return line;
}

TextRenderer::Layout TextRenderer::layout(std::string_view utf8, float pixelSize, float maxWidth,
                                          FontWeight weight) {
    Layout out;
    // An unusable size or empty text gives a layout without lines, which draw() takes as nothing
    // to do. A width that is not finite becomes 0, the value that turns wrapping off.
    if (!std::isfinite(pixelSize) || pixelSize <= 0 || utf8.empty()) return out;
    out.size = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, kMaxPixelSize);
    if (!std::isfinite(maxWidth)) maxWidth = 0;

    std::vector<char32_t> cps;
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == '\t') c = ' ';
        if (c == '\r' || (c < 0x20 && c != '\n') || c == 0x7F) continue;
        cps.push_back(c);
    }
    if (cps.empty()) return out;

    // The first face that opens at this size sets line height and baseline for the whole text,
    // whatever fonts its characters use. If none opens, size 20 gives a height of 24 and an ascent
    // of 18.
    int primary = -1;
    for (int id : chain(weight))
        if (font(id, out.size)) {
            primary = id;
            break;
        }
    if (TTF_Font* f = font(primary, out.size)) {
        out.lineHeight = static_cast<float>(TTF_FontLineSkip(f));
        out.ascent = TTF_FontAscent(f);
    } else {
        out.lineHeight = std::round(out.size * 1.2f);
        out.ascent = static_cast<int>(std::lround(out.size * 0.9));
    }

    // Spaces join the run around them when the text on both sides uses the same font (so a
    // right-to-left phrase stays one run); between two fonts they form a run of the primary font.
    std::vector<int> faces(cps.size(), primary);
    for (std::size_t i = 0; i < cps.size(); ++i)
        if (cps[i] != '\n' && !isAnySpace(cps[i])) faces[i] = faceFor(cps[i], weight);
    for (std::size_t i = 0; i < cps.size();) {
        if (cps[i] == '\n' || !isAnySpace(cps[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < cps.size() && isAnySpace(cps[j]))
            ++j;
        const int before = (i > 0 && cps[i - 1] != '\n') ? faces[i - 1] : primary;
        const int after = (j < cps.size() && cps[j] != '\n') ? faces[j] : primary;
        const bool beforeIsLtr = before >= 0 && !faces_[static_cast<std::size_t>(before)]->info.rightToLeft;
        // Between two different fonts the spaces stay with a left-to-right font before them and
        // otherwise go to the primary one. Latin then Arabic keeps the space in the Latin run;
        // Arabic then Latin keeps it out of the right-to-left run.
        const int face = before == after ? before : beforeIsLtr ? before : primary;
        for (std::size_t k = i; k < j; ++k)
            faces[k] = face;
        i = j;
    }

    auto emit = [&](std::size_t b, std::size_t e) {
        out.lines.push_back(buildLine(cps, faces, b, e, out.size));
    };

    std::size_t pb = 0;
    // The bound includes the end of the text so that a trailing newline opens a last, empty line:
    // "a\n" has paragraphs starting at 0 and 2.
    while (pb <= cps.size()) {
        std::size_t pe = pb;
        while (pe < cps.size() && cps[pe] != '\n')
            ++pe;
        if (maxWidth <= 0) {
            emit(pb, pe);
        } else {
            struct Segment {
                std::size_t start, contentEnd, end;
            };
            // Wrapping units: one CJK character, or the characters up to the next break space or
            // CJK character, plus the spaces behind them. contentEnd leaves those spaces out so
            // they do not count at a line end. Leading spaces form a segment without content,
            // which still moves i forward.
            std::vector<Segment> segs;
            for (std::size_t i = pb; i < pe;) {
                Segment s{i, i, i};
                if (isCjk(cps[i])) {
                    ++i;
                } else {
                    while (i < pe && !isBreakSpace(cps[i]) && !isCjk(cps[i]))
                        ++i;
                }
                s.contentEnd = i;
                while (i < pe && isBreakSpace(cps[i]))
                    ++i;
                s.end = i;
                segs.push_back(s);
            }
            std::size_t lineStart = pb;
            std::size_t lineEnd = pb;
            bool empty = true;
            // Greedy fill: k advances once its segment has a place, so after a line is emitted the
            // same segment is tried again on the next one. Spaces at the break belong to neither
            // line.
            for (std::size_t k = 0; k < segs.size();) {
                const Segment& s = segs[k];
                if (empty) {
                    lineStart = s.start;
                    if (measureRange(cps, faces, lineStart, s.contentEnd, out.size) <= maxWidth) {
                        lineEnd = s.contentEnd;
                        empty = false;
                    } else {
                        // A word wider than the line is broken between characters.
                        std::size_t b = lineStart;
                        // Each piece takes at least one character, so this ends even when a single
                        // glyph exceeds the width. The last piece is not emitted but stays open as
                        // the current line, so the next word can join it.
                        while (b < s.contentEnd) {
                            std::size_t e = b + 1;
                            while (e < s.contentEnd &&
                                   measureRange(cps, faces, b, e + 1, out.size) <= maxWidth)
                                ++e;
                            if (e == s.contentEnd) break;
                            emit(b, e);
                            b = e;
                        }
                        lineStart = b;
                        lineEnd = s.contentEnd;
                        empty = false;
                    }
                    ++k;
                } else if (measureRange(cps, faces, lineStart, s.contentEnd, out.size) <= maxWidth) {
                    lineEnd = s.contentEnd;
                    ++k;
                } else {
                    emit(lineStart, lineEnd);
                    empty = true;
                }
            }
            // Still empty here means the paragraph had no segments; its blank line still adds to
            // the height.
            if (empty)
                emit(pb, pb);
            else
                emit(lineStart, lineEnd);
        }
        pb = pe + 1;
    }

    for (const auto& line : out.lines)
        out.box.x = std::max(out.box.x, line.width);
    out.box.y = out.lineHeight * static_cast<float>(out.lines.size());
    return out;
}

glm::vec2 TextRenderer::measure(std::string_view utf8, float pixelSize, float maxWidth, FontWeight weight) {
    return layout(utf8, pixelSize, maxWidth, weight).box;
}

glm::vec2 TextRenderer::draw(std::string_view utf8, float pixelSize, Rgba colour, glm::vec2 anchor,
                             TextAlign align, float maxWidth, FontWeight weight) {
    const Layout l = layout(utf8, pixelSize, maxWidth, weight);
    if (l.lines.empty()) return l.box;

    // Alignment first places the box at the anchor, then each line inside the box. With right
    // alignment, anchor 500, a box of 100 and a line of 60, the origin is 400 and the line runs
    // from 440 to 500.
    glm::vec2 origin = anchor;
    if (align.h == HAlign::Center) origin.x -= l.box.x * 0.5f;
    if (align.h == HAlign::Right) origin.x -= l.box.x;
    if (align.v == VAlign::Middle) origin.y -= l.box.y * 0.5f;
    if (align.v == VAlign::Bottom) origin.y -= l.box.y;

    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const Line& line = l.lines[i];
        float x = origin.x;
        if (align.h == HAlign::Center) x += (l.box.x - line.width) * 0.5f;
        if (align.h == HAlign::Right) x += l.box.x - line.width;
        const float top = origin.y + l.lineHeight * static_cast<float>(i);
        for (const Run& run : line.runs) {
            if (run.utf8.find_first_not_of(' ') == std::string::npos) continue;
            const float baseline = top + static_cast<float>(l.ascent);
            if (run.face < 0) {
                // No font has these characters: an outlined box per character.
                SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
                const float advance = static_cast<float>(boxAdvance(l.size));
                const float h = std::round(l.size * 0.7f);
                std::size_t n = 0;
                for (char32_t c : decodeUtf8(run.utf8)) {
                    if (!isAnySpace(c)) {
                        SDL_FRect r{std::floor(x + run.x + advance * static_cast<float>(n) + advance * 0.1f),
                                    std::floor(baseline - h), std::round(advance * 0.8f), h};
                        SDL_RenderDrawRectF(renderer_, &r);
                    }
                    // Spaces are counted without a box, which keeps the boxes in step with the
                    // width from buildLine().
                    ++n;
                }
                continue;
            }
            // Runs are rendered white and tinted at copy time, so the key needs no colour and one
            // texture serves them all. The modulation sticks to the shared texture and must be set
            // again before each copy.
            RunKey key{run.face, l.size, run.utf8};
            SDL_Texture* texture = nullptr;
            if (auto* hit = runs_->find(key)) {
                ++hits_;
                texture = hit->get();
            } else if (TTF_Font* f = font(run.face, l.size)) {
                sdl::SurfacePtr surface(
                    TTF_RenderUTF8_Blended(f, run.utf8.c_str(), SDL_Color{255, 255, 255, 255}));
                if (surface) texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
                if (texture) {
                    ++renders_;
                    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                    const std::size_t bytes = static_cast<std::size_t>(surface->w) * surface->h * 4;
                    runs_->insert(key, std::shared_ptr<SDL_Texture>(texture, sdl::TextureDeleter{}), bytes);
                }
            }
            if (!texture) continue;
            int tw = 0;
            int th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
            SDL_SetTextureAlphaMod(texture, colour.a);
            // Subtracting the run's own ascent from the line's baseline lets fonts of different
            // heights sit on one baseline.
            SDL_FRect dst{std::floor(x + run.x), std::floor(baseline - static_cast<float>(run.ascent)),
                          static_cast<float>(tw), static_cast<float>(th)};
            SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
        }
    }
    return l.box;
}

TextCacheStats TextRenderer::stats() const {
    // Hits and renders add up over time, while entries and bytes describe what the cache holds
    // now.
    TextCacheStats s;
    s.hits = hits_;
    s.renders = renders_;
    s.entries = runs_->size();
    s.bytes = runs_->cost();
    return s;
}

void TextRenderer::setCacheBudget(std::size_t bytes, std::size_t maxEntries) {
    runs_->setBudget(bytes, maxEntries);
}

} // namespace engine
