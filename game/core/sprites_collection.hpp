#pragma once

#include "engine/core/object.hpp"

#include <string>
#include <vector>

// Sprites (picture paths) that scene data lists, looked up by name or by position. A sprite's name is
// the last part of its path: "WorkShops/Upgrade/MetalBrick" is "MetalBrick".
class SpritesCollection : public engine::Component {
public:
    std::vector<std::string> sprites;

    // The first sprite of that name; empty when there is none.
    std::string GetSprite(const std::string& spriteName) const;
    // Empty for an index past the end; throws std::out_of_range for a negative one.
    std::string GetSprite(int spriteIndex) const;
};
