#pragma once

#include "engine/render/sprite_cache.hpp"
#include "engine/render/text.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/render/types.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

struct WindowOptions {
    std::string title = "Car Factory";
    // 0: fit the usable display area, 90% of its height, portrait 9:16.
    int width = 0;
    int height = 0;
    bool vsync = true;
};

// Pixels read back from a frame, row by row from the top-left.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    bool empty() const { return pixels.empty(); }
    Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The only thing that draws. Coordinates are screen pixels, origin top-left.
// A frame is beginFrame, draw calls, endFrame; the finished frame stays readable until the next one.
class Renderer {
public:
    // Null (and an error logged) when there is no display or no renderer can be made.
    static std::unique_ptr<Renderer> createWindow(const WindowOptions& options = {});
    // A software renderer into memory: needs no display and no video initialisation.
    static std::unique_ptr<Renderer> createOffscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool isOffscreen() const;

    // Sprites are read from <root>/sprites.
    void setDataRoot(std::filesystem::path root);
    const std::filesystem::path& dataRoot() const;

    void beginFrame(Rgba clear = colors::kBlack);
    // Draws the picture centred at centre, size pixels large, turned clockwise by angleDegrees, then
    // mirrored.
    void drawSprite(std::string_view picturePath, glm::vec2 centre, glm::vec2 size, float angleDegrees = 0,
                    Rgba tint = colors::kWhite, bool flipX = false, bool flipY = false);
    void drawRect(const ScreenRect& rect, Rgba colour, bool filled = true);
    void drawLine(glm::vec2 from, glm::vec2 to, Rgba colour);
    // Draws the text box placed at position by align (wrapped at maxWidth when > 0); returns its size.
    glm::vec2 drawText(std::string_view utf8, float pixelSize, Rgba colour, glm::vec2 position,
                       TextAlign align = {}, float maxWidth = 0, FontWeight weight = FontWeight::Regular);
    glm::vec2 measureText(std::string_view utf8, float pixelSize, float maxWidth = 0,
                          FontWeight weight = FontWeight::Regular);
    // Draws a layout made for a box of its boxSize at box's top-left; run colours are multiplied by
    // tint and alpha. Inline sprites are left to the caller.
    void drawTextLayout(const TextLayout& layout, const ScreenRect& box, Rgba tint = colors::kWhite,
                        float alpha = 1.0f);
    TextCacheStats textLayoutRenderStats() const;
    void setClipRect(const ScreenRect& rect);
    void clearClipRect();
    std::optional<ScreenRect> clipRect() const;
    // Presents the frame in window mode.
    void endFrame();

    // The last finished frame (or the one being drawn, between beginFrame and endFrame).
    Image readPixels();
    // Writes that frame as PNG, creating the folder; false (and an error logged) when it cannot.
    bool savePng(const std::filesystem::path& file);

    // Drawing area in pixels (the window's drawable size, which follows resizes).
    glm::ivec2 outputSize() const;
    // For the app's event loop; 0 / null offscreen.
    std::uint32_t windowId() const;
    SDL_Window* sdlWindow() const;
    SDL_Renderer* sdlRenderer() const;

    SpriteCache& sprites();

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
