#pragma once

#include <algorithm>
#include <cstdint>

// Plain drawing types; no SDL here so game code can include them.
namespace engine {

struct Rgba {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    static constexpr Rgba fromFloat(float r, float g, float b, float a = 1.0f) {
        auto c = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {c(r), c(g), c(b), c(a)};
    }
    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

namespace colors {
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kTransparent{0, 0, 0, 0};
} // namespace colors

// Screen pixels, origin top-left.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Where the text box sits relative to the anchor point given to drawText.
struct TextAlign {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
};

enum class FontWeight { Regular, Bold };

} // namespace engine
