/*
 * Declares the painter that turns a TextLayout into SDL draw calls, together with its cache of
 * rendered runs and its table of open fonts.
 */
#pragma once

#include "engine/render/lru_cache.hpp"
#include "engine/render/text.hpp"
#include "engine/render/text_layout.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;
// Repeats SDL_ttf's own typedef so that users of this header need no SDL include; the two must
// stay identical.
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Draws laid-out text: each run is rasterised once (white, coloured at draw time) and kept in an LRU.
// Only the Renderer uses it.
class TextLayoutPainter {
public:
    explicit TextLayoutPainter(SDL_Renderer* renderer);
    ~TextLayoutPainter();
    // The fonts are raw pointers closed in the destructor, so a copy would close them twice.
    TextLayoutPainter(const TextLayoutPainter&) = delete;
    TextLayoutPainter& operator=(const TextLayoutPainter&) = delete;

    void draw(const TextLayout& layout, const ScreenRect& box, Rgba tint, float alpha);
    TextCacheStats stats() const;

private:
    struct Key {
        int font;
        int size;
        bool rtl;
        std::string script;
        std::string text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Raster {
        std::shared_ptr<SDL_Texture> texture;
        int width = 0;
        int height = 0;
        // Pixels from the texture's top to the baseline; draw() subtracts it to place the run.
        int ascent = 0;
    };

    TTF_Font* font(int fontIndex, int size);
    const Raster* raster(const GlyphRun& run);

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    std::vector<FontFileInfo> chain_;
    // Keyed by index into chain_ and pixel size.
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    LruCache<Key, Raster, KeyHash> runs_;
    std::size_t hits_ = 0;
    std::size_t renders_ = 0;
};

} // namespace engine
