/*
 * Draws sprites, rectangles, lines and text through SDL, either into a window or into a surface in
 * memory. In window mode a frame is drawn into a texture where the driver allows it, then copied
 * to the window and presented, which lets the pixels be read back later. Draw calls share the SDL
 * renderer's state: outside a call the blend mode is expected to be BLEND, and the clip is
 * recorded here as well as in SDL. Sprites go through the sprite cache and text through the layout
 * painter, and both hold textures that must be gone before the SDL renderer is.
 */
#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/sdl_handles.hpp"
#include "engine/render/text_layout_painter.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Owns all SDL state. In window mode surface stays null, and offscreen window stays null; the
// methods use that to tell the two modes apart.
struct Renderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    sdl::SurfacePtr surface; // offscreen target
    sdl::TexturePtr frame;   // window mode: frames are drawn here so the last one can be read back
    bool useFrameTexture = false;
    bool videoInit = false;
    bool inFrame = false;
    std::optional<ScreenRect> clip;
    SDL_Rect clipPixels{0, 0, 0, 0}; // the clip as the renderer was given it
    std::unique_ptr<SpriteCache> sprites;
    std::unique_ptr<TextLayoutPainter> layoutPainter;

    // Textures belong to the renderer and the renderer to the window, so they go in that order.
    // The surface is a member and is freed after this body, when the software renderer drawing
    // into it no longer exists. The checks let a half-built Impl be destroyed when a create
    // function returns early.
    ~Impl() {
        layoutPainter.reset();
        sprites.reset();
        frame.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Needs renderer to be set already, since both caches keep the pointer they are given.
    void makeCaches() {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        sprites = std::make_unique<SpriteCache>(renderer);
        layoutPainter = std::make_unique<TextLayoutPainter>(renderer);
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createWindow(const WindowOptions& options) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("Cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    // Set only after the init succeeded, so the destructor gives back exactly one init of the
    // video subsystem.
    impl->videoInit = true;

    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1080, 1920};
    // On a usable area of 1920x1040 the default height is 936 and the width 936 * 9 / 16 = 526.
    int h = options.height > 0 ? options.height : static_cast<int>(usable.h * 0.9);
    int w = options.width > 0 ? options.width : h * 9 / 16;
    // A narrow display is fitted by width instead: 800x1800 first gives 911x1620, which is wider
    // than 720, so the window becomes 720x1280. Sizes chosen by the caller skip this step.
    if (options.width <= 0 && options.height <= 0 && w > usable.w * 0.9) {
        w = static_cast<int>(usable.w * 0.9);
        h = w * 16 / 9;
    }
    w = std::max(w, 90);
    h = std::max(h, 160);

    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                    h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        logError("Cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    impl->renderer =
        SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsync | SDL_RENDERER_TARGETTEXTURE);
    // Tried in order: accelerated with render targets, accelerated without them, then software.
    // Each step runs only if the one before gave no renderer.
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!impl->renderer) {
        logWarning("No accelerated renderer ({}); drawing in software", SDL_GetError());
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->renderer) {
        logError("Cannot create a renderer: {}", SDL_GetError());
        return nullptr;
    }
    impl->useFrameTexture = SDL_RenderTargetSupported(impl->renderer) == SDL_TRUE;
    // SDL reads this hint when a texture is created, so it has to be set before the sprites and
    // the frame texture are made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    impl->makeCaches();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    // SDL needs a surface with some area, so zero and negative sizes become 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    impl->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!impl->surface) {
        logError("Cannot create a {}x{} offscreen surface: {}", width, height, SDL_GetError());
        return nullptr;
    }
    // The renderer draws into the surface without owning it; the surface has to outlive it.
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface.get());
    if (!impl->renderer) {
        logError("Cannot create an offscreen renderer: {}", SDL_GetError());
        return nullptr;
    }
    impl->makeCaches();
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::isOffscreen() const {
    return impl_->window == nullptr;
}

void Renderer::setDataRoot(std::filesystem::path root) {
    // The cache also drops its loaded sprites, as they came from the previous root.
    impl_->sprites->setDataRoot(std::move(root));
}
const std::filesystem::path& Renderer::dataRoot() const {
    return impl_->sprites->dataRoot();
}

void Renderer::beginFrame(Rgba clear) {
    auto& m = *impl_;
    if (m.window && m.useFrameTexture) {
        // While a texture is the target, SDL reports that texture's size as the output size. Going
        // back to the window first yields the window's real size, which is how a resize is
        // noticed.
        SDL_SetRenderTarget(m.renderer, nullptr);
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(m.renderer, &w, &h);
        int fw = 0;
        int fh = 0;
        if (m.frame) SDL_QueryTexture(m.frame.get(), nullptr, nullptr, &fw, &fh);
        if (!m.frame || fw != w || fh != h) {
            m.frame.reset(SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            std::max(w, 1), std::max(h, 1)));
            if (m.frame) {
                // The finished frame replaces what is in the window, alpha included, instead of
                // blending over it.
                SDL_SetTextureBlendMode(m.frame.get(), SDL_BLENDMODE_NONE);
            } else {
                logWarning("Cannot create the frame texture ({}); screenshots may be blank", SDL_GetError());
                // From here on frames are drawn straight to the window, and the texture is not
                // tried again.
                m.useFrameTexture = false;
            }
        }
        if (m.frame) SDL_SetRenderTarget(m.renderer, m.frame.get());
    }
    // A clip left over from the previous frame does not carry over; SDL's clip and the recorded
    // one are dropped together.
    SDL_RenderSetClipRect(m.renderer, nullptr);
    m.clip.reset();
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(m.renderer);
    // Draw calls count on this mode: drawLine and the outline and translucent fills in drawRect do
    // not set it themselves.
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    m.inFrame = true;
}

void Renderer::endFrame() {
    auto& m = *impl_;
    m.inFrame = false;
    if (!m.window) {
        // SDL may hold draw commands in a queue. With no present to run them offscreen, the flush
        // gets them into the surface.
        SDL_RenderFlush(m.renderer);
        return;
    }
    if (m.useFrameTexture && m.frame) {
        // The copy has to land in the window, so the frame texture is unbound first. The texture
        // keeps the picture for readPixels.
        SDL_SetRenderTarget(m.renderer, nullptr);
        SDL_RenderSetClipRect(m.renderer, nullptr);
        SDL_RenderCopy(m.renderer, m.frame.get(), nullptr, nullptr);
    }
    SDL_RenderPresent(m.renderer);
}

namespace {

// Whole quarter turns clockwise (0 to 3) of an angle in degrees; -1 for any other angle.
int quarterTurns(float degrees) {
    const float turns = degrees / 90.0f;
    const float whole = std::round(turns);
    // The tolerance is a ten-thousandth of a turn step, about 0.009 degrees. 45 degrees is half a
    // step away from a whole one and gives -1.
    if (std::abs(turns - whole) > 1e-4f) return -1;
    // The remainder keeps the sign of its left side, hence the added 4: -90 degrees is -1 step and
    // becomes 3, while 450 degrees is 5 steps and becomes 1.
    return ((static_cast<int>(whole) % 4) + 4) % 4;
}

} // namespace

void Renderer::drawSprite(std::string_view picturePath, glm::vec2 centre, glm::vec2 size, float angleDegrees,
                          Rgba tint, bool flipX, bool flipY) {
    const float w = std::abs(size.x);
    const float h = std::abs(size.y);
    // A NaN or infinite size or position would make the integer conversions below undefined. A bad
    // angle is milder and is taken as 0.
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;
    if (w <= 0 || h <= 0 || tint.a == 0) return;
    if (!std::isfinite(angleDegrees)) angleDegrees = 0;
    // The size is rounded up to whole pixels and capped at 65536 before the conversion to int. The
    // cap limits only the raster asked of the cache; the drawn size stays w by h.
    const auto lookup = impl_->sprites->get(picturePath, static_cast<int>(std::ceil(std::min(w, 65536.0f))),
                                            static_cast<int>(std::ceil(std::min(h, 65536.0f))));
    // Null here means that even the placeholder could not be made.
    if (!lookup.texture) return;
    SDL_Texture* t = lookup.texture;
    // Colour and alpha modulation stay on a texture between draws and the cache shares textures,
    // so both are set again each time. The placeholder is shown untinted to stay recognisable.
    if (lookup.placeholder) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    } else {
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
    }
    const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    const int turns = quarterTurns(angleDegrees);
    // Upright and quarter-turned pictures are drawn from a copy already stretched to the final
    // pixel size. A picture that is both turned and mirrored takes the general path further down,
    // and so does the placeholder.
    if (!lookup.placeholder && turns >= 0 && (turns == 0 || (!flipX && !flipY))) {
        // The rectangle as the renderer rounds it; a quarter turn keeps its centre.
        SDL_Rect rect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
        // Truncation can bring a side below one pixel to 0, and then nothing is drawn.
        if (rect.w <= 0 || rect.h <= 0) return;
        const auto fitted = impl_->sprites->fitted(picturePath, t, rect.w, rect.h, turns, flipX, flipY);
        if (fitted.texture) {
            if (turns % 2 == 1) {
                // The fitted copy of a sideways picture has its sides swapped. A 100x40 rectangle
                // at (10, 20) moves by +30 and -30 to (40, -10) and becomes 40x100; its centre
                // stays at (60, 40).
                rect.x += static_cast<int>(std::floor((rect.w - rect.h) * 0.5f));
                rect.y += static_cast<int>(std::floor((rect.h - rect.w) * 0.5f));
                std::swap(rect.w, rect.h);
            }
            // The fitted copy is stored untinted, so one copy serves any tint and the tint is
            // applied at draw time.
            SDL_SetTextureColorMod(fitted.texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(fitted.texture, tint.a);
            // Blending a fully opaque picture changes nothing but the speed.
            SDL_SetTextureBlendMode(fitted.texture, fitted.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE
                                                                                   : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(impl_->renderer, fitted.texture, nullptr, &rect);
            return;
        }
    }
    // Reached for other angles, for the placeholder, for mirrored turns and when no fitted copy
    // could be made. SDL turns about the centre of dst when given no centre.
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (angleDegrees == 0 && flip == 0)
        SDL_RenderCopyF(impl_->renderer, t, nullptr, &dst);
    else
        SDL_RenderCopyExF(impl_->renderer, t, nullptr, &dst, angleDegrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
}

namespace {

// x / 255 rounded down, for x up to 255 * 255.
constexpr std::uint32_t div255(std::uint32_t x) {
    // Exact without a division: 65025 gives (65025 + 1 + 254) >> 8 = 255, 254 gives 0 and 255
    // gives 1.
    return (x + 1 + (x >> 8)) >> 8;
}

// What SDL's software renderer does for a blended fill of an ARGB8888 surface: each channel times the
// inverse alpha, plus the colour premultiplied by its alpha (alpha itself for the alpha channel). In
// two loops the compiler vectorises: the sums never carry into the next channel.
void blendFill(SDL_Surface& surface, const SDL_Rect& area, Rgba colour) {
    const std::uint32_t a = colour.a;
    const std::uint16_t inva = static_cast<std::uint16_t>(255 - a);
    // The colour's share is the same for the whole area, so it is packed once as an ARGB word. Red
    // 200 at alpha 128 adds 25600 / 255 = 100.
    const std::uint32_t add =
        a << 24 | div255(colour.r * a) << 16 | div255(colour.g * a) << 8 | div255(colour.b * a);
    // Locals: stores through bytes may alias anything, which would keep the loops from vectorising.
    const int width = area.w;
    const int pitch = surface.pitch;
    // The area must already lie inside the surface, since nothing below checks bounds.
    std::uint8_t* const first = static_cast<std::uint8_t*>(surface.pixels) + area.y * pitch + area.x * 4;
    for (int y = 0; y < area.h; ++y) {
        std::uint8_t* bytes = first + y * pitch;
        // All four channels are scaled by the same factor, so their byte order does not matter
        // here. With alpha 128, a byte of 200 becomes 200 * 127 / 255 = 99.
        for (int i = 0; i < width * 4; ++i) {
            const std::uint16_t x = static_cast<std::uint16_t>(bytes[i] * inva);
            bytes[i] = static_cast<std::uint8_t>(div255(x));
        }
        auto* pixels = reinterpret_cast<std::uint32_t*>(bytes);
        // One addition covers four channels because no sum passes 255: the scaled byte is at most
        // 255 - a and the added one at most a. The 99 and 100 from above make 199.
        for (int i = 0; i < width; ++i)
            pixels[i] += add;
    }
}

} // namespace

void Renderer::drawRect(const ScreenRect& rect, Rgba colour, bool filled) {
    auto& m = *impl_;
    SDL_SetRenderDrawColor(m.renderer, colour.r, colour.g, colour.b, colour.a);
    const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    if (!filled) {
        SDL_RenderDrawRectF(m.renderer, &r);
    } else if (colour.a == 255) {
        // Blending an opaque colour changes nothing but the speed.
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(m.renderer, &r);
        // Put back at once, as later draw calls expect blending.
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    } else if (m.surface && m.surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // The same pixels as SDL's own blended fill, several times faster: the offscreen surface is
        // ours to write once the queued drawing has run. Rects are taken as SDL takes them.
        SDL_Rect area{static_cast<int>(rect.x), static_cast<int>(rect.y),
                      std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
        SDL_Rect bounds{0, 0, m.surface->w, m.surface->h};
        // Direct writes bypass SDL's clipping, so the clip is applied by hand, in the same whole
        // pixels SDL was given. A clip outside the surface leaves bounds empty, and the next test
        // then returns.
        if (m.clip) SDL_IntersectRect(&bounds, &m.clipPixels, &bounds);
        if (!SDL_IntersectRect(&area, &bounds, &area)) return;
        // Earlier draw calls may still be queued. Without the flush they would run after this fill
        // and cover it.
        SDL_RenderFlush(m.renderer);
        blendFill(*m.surface, area, colour);
    } else {
        SDL_RenderFillRectF(m.renderer, &r);
    }
}

void Renderer::drawLine(glm::vec2 from, glm::vec2 to, Rgba colour) {
    SDL_SetRenderDrawColor(impl_->renderer, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderDrawLineF(impl_->renderer, from.x, from.y, to.x, to.y);
}

namespace {

// Plain text (no rich-text tags) laid out from its top-left, wrapped at maxWidth when > 0, with
// the lines aligned within the widest one; an empty layout for nothing to draw.
TextLayout layoutPlain(std::string_view utf8, float pixelSize, HAlign alignH, float maxWidth,
                       FontWeight weight) {
    // Callers recognise this case by the empty list of lines.
    if (utf8.empty() || !std::isfinite(pixelSize) || pixelSize <= 0) return {};
    TextStyle style;
    style.fontSize = pixelSize;
    style.bold = weight == FontWeight::Bold;
    style.richText = false;
    // A NaN, infinite, zero or negative maxWidth means no wrapping.
    style.wrap = std::isfinite(maxWidth) && maxWidth > 0;
    TextLayout layout = layoutText(utf8, style, {style.wrap ? maxWidth : 0.0f, 0.0f});
    // Shifts each line within the widest one: with a width of 200, a line of 120 moves by 40 when
    // centred and by 80 when right-aligned. Runs carry their own origin, so they move along with
    // the line.
    for (auto& line : layout.lines) {
        float dx = 0;
        if (alignH == HAlign::Center) dx = (layout.size.x - line.width) * 0.5f;
        if (alignH == HAlign::Right) dx = layout.size.x - line.width;
        line.left += dx;
        for (auto& run : line.runs)
            run.origin.x += dx;
    }
    return layout;
}

} // namespace

glm::vec2 Renderer::drawText(std::string_view utf8, float pixelSize, Rgba colour, glm::vec2 position,
                             TextAlign align, float maxWidth, FontWeight weight) {
    const TextLayout layout = layoutPlain(utf8, pixelSize, align.h, maxWidth, weight);
    if (layout.lines.empty()) return {0, 0};
    const glm::vec2 size = layout.size;
    glm::vec2 origin = position;
    // The alignment says which point of the text box sits at position. A 40x20 box centred and in
    // the middle at (100, 50) starts at (80, 40).
    if (align.h == HAlign::Center) origin.x -= size.x * 0.5f;
    if (align.h == HAlign::Right) origin.x -= size.x;
    if (align.v == VAlign::Middle) origin.y -= size.y * 0.5f;
    if (align.v == VAlign::Bottom) origin.y -= size.y;
    drawTextLayout(layout, ScreenRect{origin.x, origin.y, size.x, size.y}, colour);
    return size;
}

glm::vec2 Renderer::measureText(std::string_view utf8, float pixelSize, float maxWidth, FontWeight weight) {
    // Uses the same layout as drawText, so equal arguments give equal sizes. Alignment only shifts
    // lines inside the box, so Left will do.
    const TextLayout layout = layoutPlain(utf8, pixelSize, HAlign::Left, maxWidth, weight);
    return layout.lines.empty() ? glm::vec2(0, 0) : layout.size;
}

void Renderer::drawTextLayout(const TextLayout& layout, const ScreenRect& box, Rgba tint, float alpha) {
    impl_->layoutPainter->draw(layout, box, tint, alpha);
}

TextCacheStats Renderer::textLayoutRenderStats() const {
    return impl_->layoutPainter->stats();
}

void Renderer::setClipRect(const ScreenRect& rect) {
    // Edges are rounded outwards so that partly covered pixels stay visible: x 10.4 with width 5.2
    // covers 10 up to 16, six pixels. A negative size counts as zero.
    const int x0 = static_cast<int>(std::floor(rect.x));
    const int y0 = static_cast<int>(std::floor(rect.y));
    const int x1 = static_cast<int>(std::ceil(rect.x + std::max(rect.w, 0.0f)));
    const int y1 = static_cast<int>(std::ceil(rect.y + std::max(rect.h, 0.0f)));
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(impl_->renderer, &r);
    // The caller's own rectangle is kept for clipRect, the rounded one for drawRect's direct fill.
    impl_->clip = rect;
    impl_->clipPixels = r;
}

void Renderer::clearClipRect() {
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    // clipPixels keeps its old value, which drawRect reads only while clip is set.
    impl_->clip.reset();
}

std::optional<ScreenRect> Renderer::clipRect() const {
    return impl_->clip;
}

Image Renderer::readPixels() {
    auto& m = *impl_;
    const bool fromFrameTexture = m.window && m.useFrameTexture && m.frame;
    // After endFrame the window is the target, so the frame texture is bound for the read and
    // unbound afterwards. Inside a frame it is bound already and has to stay so.
    if (fromFrameTexture && !m.inFrame) SDL_SetRenderTarget(m.renderer, m.frame.get());
    Image image;
    int w = 0;
    int h = 0;
    // Asked after the target is chosen, so the size is that of the picture being read.
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    if (w > 0 && h > 0) {
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<std::size_t>(w) * h);
        // RGBA32 stores the bytes as r, g, b, a on any machine, and the rows are packed without
        // padding. On failure the image is emptied, which savePng treats as no frame.
        if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                                 w * static_cast<int>(sizeof(Rgba))) != 0) {
            logError("Cannot read the frame back: {}", SDL_GetError());
            image = {};
        }
    }
    if (fromFrameTexture && !m.inFrame) SDL_SetRenderTarget(m.renderer, nullptr);
    return image;
}

bool Renderer::savePng(const std::filesystem::path& file) {
    Image image = readPixels();
    if (image.empty()) {
        logError("Cannot save {}: no frame to save", file.string());
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        // The error code is not looked at: if the folder is missing, writing the PNG fails below
        // and is reported there.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    // The surface borrows the image's pixels without copying them, so image has to outlive it;
    // being declared first, it is destroyed last.
    sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        image.pixels.data(), image.width, image.height, 32, image.width * static_cast<int>(sizeof(Rgba)),
        SDL_PIXELFORMAT_RGBA32));
    if (!surface || IMG_SavePNG(surface.get(), file.string().c_str()) != 0) {
        logError("Cannot save {}: {}", file.string(), SDL_GetError());
        return false;
    }
    return true;
}

glm::ivec2 Renderer::outputSize() const {
    auto& m = *impl_;
    if (!m.window) return {m.surface->w, m.surface->h};
    int w = 0;
    int h = 0;
    // While the frame texture is bound this is its size, so a resize during a frame shows up only
    // after endFrame.
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    return {w, h};
}

std::uint32_t Renderer::windowId() const {
    return impl_->window ? SDL_GetWindowID(impl_->window) : 0;
}
SDL_Window* Renderer::sdlWindow() const {
    return impl_->window;
}
SDL_Renderer* Renderer::sdlRenderer() const {
    return impl_->renderer;
}
SpriteCache& Renderer::sprites() {
    return *impl_->sprites;
}

} // namespace engine
