/*
 * Turns picture paths into SDL textures and keeps them within a memory budget. A path is resolved
 * to a file, looked up by file and raster size, and loaded on a miss; paths that fail are
 * remembered and answered with a checkerboard. A second cache holds copies stretched, turned and
 * mirrored to an exact pixel size, made by drawing a loaded texture and reading it back. Callers
 * get raw pointers while the caches own the textures, so a pointer is good only until its entry is
 * evicted or cleared.
 */
#include "engine/render/sprite_cache.hpp"

#include "engine/core/log.hpp"
#include "engine/render/sdl_handles.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {
namespace {

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    // Only the end of s is lowered, so the suffix has to be passed in lower case.
    return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Takes ownership: the texture is destroyed with the last shared pointer.
std::shared_ptr<SDL_Texture> shareTexture(SDL_Texture* t) {
    return {t, sdl::TextureDeleter{}};
}

} // namespace

std::size_t SpriteCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.path);
    // Each step mixes in the hash so far, so the order of the fields matters and 64x32 does not
    // simply cancel out against 32x64.
    h ^= std::hash<int>{}(k.width) + 0x9e3779b9 + (h << 6) + (h >> 2);
    h ^= std::hash<int>{}(k.height) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

std::size_t SpriteCache::FittedKeyHash::operator()(const FittedKey& k) const {
    std::size_t h = KeyHash{}(k.source);
    for (int v : {k.width, k.height, k.turns})
        h ^= std::hash<int>{}(v) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer)
    : renderer_(renderer), cache_(std::make_unique<LruCache<Key, std::shared_ptr<SDL_Texture>, KeyHash>>(
                               kDefaultBudgetBytes, kDefaultMaxEntries)),
      fitted_(std::make_unique<LruCache<FittedKey, FittedTexture, FittedKeyHash>>(kDefaultBudgetBytes,
                                                                                  kDefaultMaxEntries)) {}

SpriteCache::~SpriteCache() = default;

void SpriteCache::setDataRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Failures are stored by the path as asked for, without the root, so a picture missing under
    // the old root has to be tried again under the new one.
    clear();
}

std::filesystem::path SpriteCache::resolve(std::string_view picturePath) const {
    if (picturePath.empty()) return {};
    const bool explicitFile = endsWithNoCase(picturePath, ".svg") || endsWithNoCase(picturePath, ".png");
    std::filesystem::path p(picturePath);
    // An absolute path is accepted only with an .svg or .png ending. A relative one must have no
    // ".." part and goes below the sprites folder: "cars/red" becomes cars/red.svg there.
    if (explicitFile && p.is_absolute()) return p;
    if (p.is_absolute()) return {};
    for (const auto& part : p)
        if (part == "..") return {};
    std::filesystem::path file = root_ / "sprites" / p;
    if (!explicitFile) file += ".svg";
    return file;
}

int SpriteCache::quantize(int pixels) {
    if (pixels <= 16) return 16;
    if (pixels >= kMaxRasterSize) return kMaxRasterSize;
    // Rounds up to a sixteenth of the next power of two, so sizes close to each other share one
    // raster. For 100 the power is 128 and the step 8, giving 104. Sizes here are at least 17, so
    // the step is at least 2 and the division is valid.
    int pow2 = 1;
    while (pow2 < pixels)
        pow2 <<= 1;
    const int step = pow2 / 16;
    return std::min(kMaxRasterSize, (pixels + step - 1) / step * step);
}

SDL_Texture* SpriteCache::placeholder() {
    // Made on first use and then kept, also across clear(). If it cannot be made, the next call
    // tries again.
    if (placeholder_) return placeholder_.get();
    constexpr int kSize = 16;
    constexpr int kCell = 4;
    sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(surface->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(surface->format, 0, 0, 0, 255);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < kSize; ++x)
            row[x] = ((x / kCell + y / kCell) % 2 == 0) ? magenta : black;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Nearest scaling keeps the squares sharp when the small picture is stretched.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    placeholder_ = shareTexture(t);
    return t;
}

SDL_Texture* SpriteCache::load(const std::filesystem::path& file, bool svg, int width, int height,
                               std::size_t& bytes) {
    // get() logs SDL's error text when this fails, so an older message must not be left there. The
    // early exits set their own text for the same reason.
    SDL_ClearError();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SDL_SetError("file not found");
        return nullptr;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > kMaxFileBytes) {
        SDL_SetError("file larger than %zu bytes", kMaxFileBytes);
        return nullptr;
    }
    // The SVG loader leaks what it parsed when it rejects a document, so plain non-SVG data
    // is turned away before it gets there.
    if (svg && data.find("<svg") == std::string::npos) {
        SDL_SetError("not an SVG document");
        return nullptr;
    }
    // Reads straight from data without a copy, so data has to live until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!rw) return nullptr;
    // Only an SVG is rasterised to the given size; a PNG keeps its own. Neither call closes the
    // stream, which is done on the next line whatever the result.
    sdl::SurfacePtr surface(svg ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_Load_RW(rw, 0));
    SDL_RWclose(rw);
    if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Four bytes per pixel, the cost the cache counts against its budget.
    bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    ++loads_;
    return t;
}

SpriteCache::Lookup SpriteCache::get(std::string_view picturePath, int width, int height) {
    const std::string pathKey(picturePath);
    // Checked before the disk is touched, so a bad path is logged once and not read again until
    // clear().
    if (failed_.count(pathKey)) return {placeholder(), true};

    const std::filesystem::path file = resolve(picturePath);
    if (file.empty()) {
        failed_.insert(pathKey);
        logWarning("Sprite \"{}\" is not a valid picture path; drawing a placeholder", pathKey);
        return {placeholder(), true};
    }
    const bool svg = !endsWithNoCase(picturePath, ".png");
    // A PNG keeps the size 0x0, so one texture serves all requests. An SVG is keyed by its rounded
    // size: 100x50 and 97x49 both use the 104x52 raster.
    Key key{file.string(), 0, 0};
    if (svg) {
        key.width = quantize(std::max(1, width));
        key.height = quantize(std::max(1, height));
    }
    if (auto* hit = cache_->find(key)) {
        ++hits_;
        return {hit->get(), false};
    }
    std::size_t bytes = 0;
    SDL_Texture* t = load(file, svg, key.width, key.height, bytes);
    if (!t) {
        failed_.insert(pathKey);
        const char* why = SDL_GetError();
        logWarning("Sprite \"{}\" could not be loaded from {} ({}); drawing a placeholder", pathKey,
                   file.string(), why && *why ? why : "unreadable file");
        SDL_ClearError();
        return {placeholder(), true};
    }
    cache_->insert(key, shareTexture(t), bytes);
    // The pointer is still good here because an insert does not evict the entry it just added.
    return {t, false};
}

SpriteCache::Fitted SpriteCache::fitted(std::string_view picturePath, SDL_Texture* source, int width,
                                        int height, int quarterTurns, bool flipX, bool flipY) {
    int sourceW = 0, sourceH = 0;
    if (!source || width <= 0 || height <= 0 ||
        SDL_QueryTexture(source, nullptr, nullptr, &sourceW, &sourceH) != 0)
        return {};
    // The source's size is part of the key because another raster of the same picture stretches
    // differently. The last field packs the turns into the low two bits, with 4 for flipX and 8
    // for flipY: three turns with flipY give 11.
    const FittedKey key{{resolve(picturePath).string(), sourceW, sourceH},
                        width,
                        height,
                        quarterTurns | (flipX ? 4 : 0) | (flipY ? 8 : 0)};
    if (auto* hit = fitted_->find(key)) return {hit->texture.get(), hit->opaque};

    // The stretch, drawn without blending into a target of the final size and read back.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
    // This can run in the middle of a frame, so the target and the clip are saved and put back.
    SDL_Rect previousClip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &previousClip);
    sdl::TexturePtr stretched(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!stretched) return {};
    std::vector<Uint32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SDL_SetRenderTarget(renderer_, stretched.get());
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Without blending or tint the pixels, alpha included, arrive as they are in the picture.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    const bool read = SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0 &&
                      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                           width * static_cast<int>(sizeof(Uint32))) == 0;
    // Restored before the result is checked, so a failed read does not leave later drawing aimed
    // at the temporary texture.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previousTarget);
    SDL_RenderSetClipRect(renderer_, clipped ? &previousClip : nullptr);
    // A failure is not cached; the caller gets no texture and draws the source itself.
    if (!read) return {};

    // Turned or mirrored by moving whole pixels, as the renderer does for right angles.
    const bool sideways = quarterTurns % 2 == 1;
    const int outW = sideways ? height : width;
    const int outH = sideways ? width : height;
    std::vector<Uint32> out(pixels.size());
    bool opaque = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Uint32 p = pixels[static_cast<std::size_t>(y) * width + x];
            // One pixel with alpha below 255 is enough to make this false. drawSprite turns
            // blending off for opaque copies.
            opaque = opaque && (p >> 24) == 0xff;
            // Mirrored first, then turned clockwise. With one turn a 3x2 picture becomes 2x3: its
            // top-left pixel (0, 0) goes to (1, 0), the top right, and (2, 0) goes to (1, 2), the
            // bottom right.
            int sx = flipX ? width - 1 - x : x;
            int sy = flipY ? height - 1 - y : y;
            int dx = sx, dy = sy;
            if (quarterTurns == 1) {
                dx = height - 1 - sy;
                dy = sx;
            } else if (quarterTurns == 2) {
                dx = width - 1 - sx;
                dy = height - 1 - sy;
            } else if (quarterTurns == 3) {
                dx = sy;
                dy = width - 1 - sx;
            }
            out[static_cast<std::size_t>(dy) * outW + dx] = p;
        }
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, outW, outH);
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, out.data(), outW * static_cast<int>(sizeof(Uint32)));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    fitted_->insert(key, {shareTexture(t), opaque}, out.size() * sizeof(Uint32));
    return {t, opaque};
}

SpriteCacheStats SpriteCache::stats() const {
    SpriteCacheStats s;
    s.hits = hits_;
    s.loads = loads_;
    // Counts distinct failed paths since the last clear(), while hits, loads and evictions run on
    // across it. The fitted copies are not part of these figures.
    s.failures = failed_.size();
    s.entries = cache_->size();
    s.bytes = cache_->cost();
    s.evictions = cache_->evictions();
    return s;
}

void SpriteCache::setBudget(std::size_t bytes, std::size_t maxEntries) {
    // Applies to the loaded sprites; the fitted copies keep their default limits.
    cache_->setBudget(bytes, maxEntries);
}

void SpriteCache::clear() {
    // Pointers handed out earlier by get() or fitted() must not be used after this. The
    // placeholder stays.
    fitted_->clear();
    cache_->clear();
    failed_.clear();
}

} // namespace engine
