/*
 * Draws the glyph runs of a finished text layout through SDL. draw() walks the lines and runs,
 * skips what would leave no mark, and asks raster() for a white texture of each run's text;
 * raster() answers from its cache or renders with a face from font(). Colour, tint and alpha are
 * set on the texture just before it is copied, so one raster serves runs of different colours. The
 * painter owns its fonts and textures and has to be destroyed while the SDL renderer still exists.
 */
#include "engine/render/text_layout_painter.hpp"

#include "engine/core/log.hpp"
#include "engine/render/sdl_handles.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// A face counts once for each size it is opened at, so one font used at 20 and 24 pixels takes two
// places.
constexpr std::size_t kMaxOpenFonts = 48;
}

std::size_t TextLayoutPainter::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    // Doubling the size leaves the lowest bit of that term to the direction: size 24 adds 48 for
    // left to right and 49 for right to left.
    const std::size_t extra = std::hash<std::string>{}(k.script) * 31 +
                              static_cast<std::size_t>(k.font) * 4099 + static_cast<std::size_t>(k.size) * 2 +
                              (k.rtl ? 1 : 0);
    return h ^ (extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// The chain is copied here, so font indices are looked up in the list as it stood at construction,
// even after a later setFontChain().
TextLayoutPainter::TextLayoutPainter(SDL_Renderer* renderer)
    : renderer_(renderer), chain_(fontChain()), runs_(32u << 20, 4096) {
    if (TTF_Init() == 0)
        ttfReady_ = true;
    else
        logWarning("Text output is unavailable ({}); laid-out text is not drawn", TTF_GetError());
}

TextLayoutPainter::~TextLayoutPainter() {
    runs_.clear();
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, f] : fonts_)
        TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* TextLayoutPainter::font(int fontIndex, int size) {
    // If SDL_ttf did not start or the index lies outside the copied chain, the result is null and
    // draw() skips the run.
    if (!ttfReady_ || fontIndex < 0 || fontIndex >= static_cast<int>(chain_.size())) return nullptr;
    const auto key = std::make_pair(fontIndex, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A full table is emptied as a whole, so a font pointer from an earlier call may be dead after
    // this one. Rendered textures do not depend on the fonts and stay cached.
    if (fonts_.size() >= kMaxOpenFonts) {
        for (auto& [k, f] : fonts_)
            TTF_CloseFont(f);
        fonts_.clear();
    }
    const FontFileInfo& info = chain_[static_cast<std::size_t>(fontIndex)];
    TTF_Font* f = TTF_OpenFontIndex(info.path.c_str(), size, info.faceIndex);
    if (!f) {
        logWarning("Font {} could not be opened at {} px ({})", info.path, size, TTF_GetError());
        return nullptr;
    }
    // Light hinting keeps advances close to the shaper's unhinted ones the layout was made with.
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT_SUBPIXEL);
    fonts_.emplace(key, f);
    return f;
}

const TextLayoutPainter::Raster* TextLayoutPainter::raster(const GlyphRun& run) {
    // The key holds the run fields the rendering reads. Colour is left out because the raster is
    // white.
    Key key{run.font, run.fontSize, run.rightToLeft, run.script, run.text};
    if (const Raster* hit = runs_.find(key)) {
        ++hits_;
        return hit;
    }
    TTF_Font* f = font(run.font, run.fontSize);
    if (!f) return nullptr;
    // Runs of both directions share one face, which remembers the last setting, so the direction
    // is set before each render.
    TTF_SetFontDirection(f, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    if (run.script.size() == 4) TTF_SetFontScriptName(f, run.script.c_str());
    // SDL_ttf receives the run in logical order and places the glyphs itself; run.glyphs serves
    // only the outlined boxes in draw().
    sdl::SurfacePtr surface(TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (!texture) return nullptr;
    ++renders_;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Raster r;
    r.texture = std::shared_ptr<SDL_Texture>(texture, sdl::TextureDeleter{});
    r.width = surface->w;
    r.height = surface->h;
    r.ascent = TTF_FontAscent(f);
    // Four bytes per pixel: a raster of 200 by 30 costs 24000.
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    // The pointer leads into the cache, where a later insert may evict the entry, so draw()
    // finishes with it before asking for the next raster.
    return &runs_.insert(key, std::move(r), bytes);
}

void TextLayoutPainter::draw(const TextLayout& layout, const ScreenRect& box, Rgba tint, float alpha) {
    // NaN would pass through the clamp and the comparison below, so it is turned away first.
    if (!std::isfinite(alpha)) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha <= 0 || tint.a == 0) return;
    if (!std::isfinite(box.x) || !std::isfinite(box.y)) return;
    auto mul = [](std::uint8_t a, std::uint8_t b) {
        // Adding 127 rounds to nearest: 128 and 128 give 16511 / 255 = 64. A factor of 255 leaves
        // the other value unchanged.
        return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
    };
    for (const TextLine& line : layout.lines) {
        for (const GlyphRun& run : line.runs) {
            if (run.spriteIndex >= 0 || run.text.empty()) continue;
            // The search goes byte by byte over 20, E3 and 80 (hex). Valid UTF-8 built from these
            // alone can only be spaces and ideographic spaces, so no visible text is skipped.
            if (run.text.find_first_not_of(" \u3000") == std::string::npos) continue;
            const auto a = static_cast<std::uint8_t>(std::lround(mul(run.colour.a, tint.a) * alpha));
            if (a == 0) continue;
            if (run.font < 0) {
                // No font has these characters: an outlined box per character.
                SDL_SetRenderDrawColor(renderer_, mul(run.colour.r, tint.r), mul(run.colour.g, tint.g),
                                       mul(run.colour.b, tint.b), a);
                const float h = std::round(static_cast<float>(run.fontSize) * 0.7f);
                float x = box.x + run.origin.x;
                for (const ShapedGlyph& g : run.glyphs) {
                    // A cluster past the end of the text counts as a space: no box, but x still
                    // moves on.
                    const char c = g.cluster < run.text.size() ? run.text[g.cluster] : ' ';
                    if (c != ' ') {
                        // The box leaves a tenth of the advance free on either side: an advance of
                        // 10 gives a box 8 wide, starting 1 in.
                        const SDL_FRect rect{std::floor(x + g.advance * 0.1f),
                                             std::floor(box.y + run.origin.y - h),
                                             std::round(g.advance * 0.8f), h};
                        SDL_RenderDrawRectF(renderer_, &rect);
                    }
                    x += g.advance;
                }
                continue;
            }
            const Raster* r = raster(run);
            if (!r) continue;
            SDL_Texture* t = r->texture.get();
            SDL_SetTextureColorMod(t, mul(run.colour.r, tint.r), mul(run.colour.g, tint.g),
                                   mul(run.colour.b, tint.b));
            SDL_SetTextureAlphaMod(t, a);
            // Rounding the baseline before taking off the whole-number ascent keeps the texture on
            // whole pixels: a baseline at 30.4 with ascent 18 puts the top at 12. The size is the
            // raster's own, so nothing is scaled.
            const SDL_FRect dst{std::round(box.x + run.origin.x),
                                std::round(box.y + run.origin.y) - static_cast<float>(r->ascent),
                                static_cast<float>(r->width), static_cast<float>(r->height)};
            SDL_RenderCopyF(renderer_, t, nullptr, &dst);
        }
    }
}

TextCacheStats TextLayoutPainter::stats() const {
    TextCacheStats s;
    s.hits = hits_;
    s.renders = renders_;
    s.entries = runs_.size();
    s.bytes = runs_.cost();
    return s;
}

} // namespace engine
