/*
 * Finds a UI object's rectangle on the screen, compares such rectangles and looks up sprite files.
 */
#pragma once

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

#include <filesystem>
#include <string>

// Checks shared by the window layout tests: pictures shipped, rectangles inside and apart.
namespace gui_test {

// The path has no extension; an .svg or a .png will do.
inline bool pictureExists(const std::string& path) {
    const std::string base = (std::filesystem::path(CF_SOURCE_DIR) / "data" / "sprites" / path).string();
    return std::filesystem::is_regular_file(base + ".svg") || std::filesystem::is_regular_file(base + ".png");
}

inline bool inside(const engine::ScreenRect& in, const engine::ScreenRect& out) {
    // Half a pixel of slack for rounding: an edge at 100.4 is still inside one at 100.
    constexpr float e = 0.5f;
    return in.x >= out.x - e && in.y >= out.y - e && in.x + in.w <= out.x + out.w + e &&
           in.y + in.h <= out.y + out.h + e;
}

inline bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    // Rectangles that touch, or share up to half a pixel, count as apart.
    constexpr float e = 0.5f;
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

inline engine::ScreenRect rectOf(const engine::GameObject& o) {
    return o.getComponent<engine::RectTransform>()->screenRect();
}

} // namespace gui_test
