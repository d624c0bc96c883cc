#pragma once

#include "engine/render/lru_cache.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct SpriteCacheStats {
    std::size_t hits = 0;
    std::size_t loads = 0;    // files rasterised
    std::size_t failures = 0; // distinct paths that could not be loaded
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::size_t evictions = 0;
};

// Rasterised sprites per (path, pixel size). SVGs are rasterised at the size they are drawn at,
// rounded up to steps; PNGs load at their own size.
class SpriteCache {
public:
    static constexpr std::size_t kDefaultBudgetBytes = 128u << 20;
    static constexpr std::size_t kDefaultMaxEntries = 2048;
    static constexpr int kMaxRasterSize = 4096;
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    explicit SpriteCache(SDL_Renderer* renderer);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    void setDataRoot(std::filesystem::path root);
    const std::filesystem::path& dataRoot() const { return root_; }

    // The file a picture path stands for: "A/B" -> <root>/sprites/A/B.svg; paths ending .svg/.png are
    // taken as they are (relative ones under <root>/sprites). Empty for a path that climbs out with "..".
    std::filesystem::path resolve(std::string_view picturePath) const;

    struct Lookup {
        SDL_Texture* texture = nullptr;
        bool placeholder = false;
    };
    // The texture to draw the picture at about width x height pixels; the placeholder when it is missing
    // or broken (warned once per path).
    Lookup get(std::string_view picturePath, int width, int height);

    // Rounds a raster size up to its step (at most 1/8 above the request).
    static int quantize(int pixels);

    struct Fitted {
        SDL_Texture* texture = nullptr;
        bool opaque = false; // every pixel has full alpha
    };
    // A texture from get() stretched to exactly width x height pixels as the renderer stretches it
    // before blending, then turned by quarterTurns clockwise (0 to 3) or mirrored: kept, so that a
    // frame at the same zoom only copies it.
    Fitted fitted(std::string_view picturePath, SDL_Texture* source, int width, int height, int quarterTurns,
                  bool flipX, bool flipY);

    SpriteCacheStats stats() const;
    void setBudget(std::size_t bytes, std::size_t maxEntries);
    // Drops every texture and forgets which paths failed (files may have appeared since).
    void clear();

private:
    struct Key {
        std::string path;
        int width;
        int height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct FittedKey {
        Key source;
        int width;
        int height;
        int turns; // quarter turns, with the mirror flags in bits 2 and 3
        bool operator==(const FittedKey&) const = default;
    };
    struct FittedKeyHash {
        std::size_t operator()(const FittedKey& k) const;
    };
    struct FittedTexture {
        std::shared_ptr<SDL_Texture> texture;
        bool opaque;
    };

    SDL_Texture* placeholder();
    SDL_Texture* load(const std::filesystem::path& file, bool svg, int width, int height, std::size_t& bytes);

    SDL_Renderer* renderer_;
    std::filesystem::path root_;
    std::unique_ptr<LruCache<Key, std::shared_ptr<SDL_Texture>, KeyHash>> cache_;
    std::unique_ptr<LruCache<FittedKey, FittedTexture, FittedKeyHash>> fitted_;
    std::unordered_set<std::string> failed_;
    std::shared_ptr<SDL_Texture> placeholder_;
    std::size_t hits_ = 0;
    std::size_t loads_ = 0;
};

} // namespace engine
