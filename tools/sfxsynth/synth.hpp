#pragma once

#include "tools/sfxsynth/recipe.hpp"

#include <vector>

namespace sfx {

constexpr int kSampleRate = 44100;

// Mono samples in -1..1, length round(recipe.length * sampleRate).
std::vector<float> render(const Recipe& recipe, int sampleRate = kSampleRate);

} // namespace sfx
