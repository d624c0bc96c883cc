/*
 * Looks sprites up by scanning the list in order or by position, and answers a miss with an empty
 * string.
 */
#include "game/core/sprites_collection.hpp"

#include <stdexcept>
#include <string_view>

namespace {

// A path without a slash is its own name, and one that ends in a slash has an empty name.
std::string_view nameOf(std::string_view sprite) {
    const auto slash = sprite.rfind('/');
    return slash == std::string_view::npos ? sprite : sprite.substr(slash + 1);
}

} // namespace

std::string SpritesCollection::GetSprite(const std::string& spriteName) const {
    for (const std::string& sprite : sprites)
        if (nameOf(sprite) == spriteName) return sprite;
    return {};
}

std::string SpritesCollection::GetSprite(int spriteIndex) const {
    if (spriteIndex < 0) throw std::out_of_range("No sprite at index " + std::to_string(spriteIndex));
    const auto index = static_cast<std::size_t>(spriteIndex);
    return index < sprites.size() ? sprites[index] : std::string();
}
