#pragma once

#include "engine/render/lru_cache.hpp"
#include "engine/render/types.hpp"

#include <glm/vec2.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// One font file of the fallback chain.
struct FontFace {
    std::string path;
    long faceIndex = 0; // face inside a collection (.ttc)
    bool rightToLeft = false;
    std::string script; // ISO 15924 tag given to the shaper ("Arab"), empty to let it guess
};

struct TextCacheStats {
    std::size_t hits = 0;
    std::size_t renders = 0; // runs rasterised
    std::size_t entries = 0;
    std::size_t bytes = 0;
};

// Draws UTF-8 text with a per-code-point font fallback chain. Text is split into runs by font,
// wrapped at spaces (and between CJK characters) when a width is given, and each run's texture
// is cached. Missing fonts are warned about once and their glyphs drawn as boxes.
class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    static std::vector<FontFace> defaultFontChain(FontWeight weight);
    void setFontChain(FontWeight weight, std::vector<FontFace> chain);

    // The size of the laid-out text box; maxWidth <= 0 means no wrapping.
    glm::vec2 measure(std::string_view utf8, float pixelSize, float maxWidth = 0,
                      FontWeight weight = FontWeight::Regular);
    // Draws the text box placed at anchor by align and returns its size.
    glm::vec2 draw(std::string_view utf8, float pixelSize, Rgba colour, glm::vec2 anchor,
                   TextAlign align = {}, float maxWidth = 0, FontWeight weight = FontWeight::Regular);

    // Whether some font of the chain has the glyph.
    bool hasGlyph(char32_t codePoint, FontWeight weight = FontWeight::Regular);

    TextCacheStats stats() const;
    void setCacheBudget(std::size_t bytes, std::size_t maxEntries);

private:
    struct Face;
    struct Run {
        int face = -1; // -1: no font has these glyphs, drawn as boxes
        std::string utf8;
        std::size_t codePoints = 0;
        float x = 0;
        float width = 0;
        int ascent = 0;
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int size = 0;
        float lineHeight = 0;
        int ascent = 0;
        glm::vec2 box{0, 0};
    };
    struct RunKey {
        int face;
        int size;
        std::string utf8;
        bool operator==(const RunKey&) const = default;
    };
    struct RunKeyHash {
        std::size_t operator()(const RunKey& k) const;
    };

    Layout layout(std::string_view utf8, float pixelSize, float maxWidth, FontWeight weight);
    int faceFor(char32_t cp, FontWeight weight);
    bool faceAvailable(int face);
    TTF_Font* font(int face, int size);
    float measureRange(const std::vector<char32_t>& cps, const std::vector<int>& faces, std::size_t begin,
                       std::size_t end, int size);
    Line buildLine(const std::vector<char32_t>& cps, const std::vector<int>& faces, std::size_t begin,
                   std::size_t end, int size);
    int addFace(const FontFace& face);
    std::vector<int>& chain(FontWeight weight);

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<int> regularChain_;
    std::vector<int> boldChain_;
    std::unordered_map<std::uint64_t, int> glyphFace_;
    std::unique_ptr<LruCache<RunKey, std::shared_ptr<SDL_Texture>, RunKeyHash>> runs_;
    std::size_t hits_ = 0;
    std::size_t renders_ = 0;
};

} // namespace engine
