#pragma once

#include "engine/render/text_layout.hpp"
#include "engine/render/types.hpp"
#include "engine/ui/rect_transform.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Renderer;

// What a graphic needs to draw itself: the renderer, where its rectangle lands on screen, the
// canvas scale and the alpha of the canvas groups above it.
struct UiPaint {
    Renderer& renderer;
    ScreenRect rect;                // the element's screen rectangle (scales applied)
    float scale = 1;                // screen pixels per local unit (vertical axis)
    float alpha = 1;                // canvas group alpha
    std::optional<ScreenRect> clip; // the mask clip in force, if any
};

// Something drawn in the UI tree. Graphics draw in tree order: parents below children, earlier
// siblings below later ones.
class Graphic : public Component {
public:
    Rgba color = colors::kWhite;
    // The pointer can hit this element (the hit then goes to the nearest handler above it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return gameObject().getComponent<RectTransform>(); }
    virtual void draw(UiPaint& paint) = 0;
    // Layout sizes in local units; negative means "no opinion".
    virtual float preferredWidth() { return -1; }
    virtual float preferredHeight() { return -1; }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the corner 0 bottom-left,
// 1 top-left, 2 top-right, 3 bottom-right. Radial180: 0 bottom, 1 left, 2 top, 3 right.
// Radial360: the start direction 0 bottom, 1 right, 2 top, 3 left.
struct FillOrigin {
    static constexpr int kLeft = 0, kRight = 1;
    static constexpr int kBottom = 0, kTop = 1;
};

// A picture (by picture path through the renderer's sprite cache) or, without one, a solid
// rectangle in `color`. A picture that cannot be loaded draws nothing and is warned about once per
// path (unlike world sprites, which draw a placeholder).
class UiImage : public Graphic {
public:
    std::string sprite; // picture path, e.g. "WorkShops/Upgrade/MetalBrick"; empty: solid colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    // Sliced: the picture's border widths in picture pixels (left, bottom, right, top); corners
    // keep their size, the edges and middle stretch.
    glm::vec4 border{0.0f};
    // Sliced: picture pixels per canvas unit are multiplied by this (2 draws the corners half size).
    float pixelsPerUnitMultiplier = 1.0f;
    // Fit the picture inside the rectangle at its own width-to-height ratio.
    bool preserveAspect = false;
    bool mirrorX = false;
    bool mirrorY = false;
    // The picture's own size in pixels; (0, 0) reads it from the file (SVG width/height or viewBox,
    // PNG header) the first time it is needed.
    glm::vec2 spriteSize{0.0f, 0.0f};

    // The picture's own size (0, 0 when unknown or missing).
    glm::vec2 naturalSize(Renderer& renderer);
    // Sizes the rectangle to the picture's own size.
    void setNativeSize(Renderer& renderer);

    void draw(UiPaint& paint) override;
};

// Whether the picture path names an existing file (for "use the sprite when it exists").
bool uiSpriteExists(Renderer& renderer, std::string_view picturePath);

// A text label. Sizes, a rich text <size=N> included, are canvas units; the text is laid out in
// screen pixels at the canvas scale. A <sprite=N> takes a square slot of its line's height, where
// the picture inlineSprites[N] is drawn in its own colours.
class Text : public Graphic {
public:
    // Set through setText, so that the layout sees the change.
    std::string text;
    float fontSize = 36.0f;
    FontFamily family = FontFamily::Sans;
    // Picture paths of the <sprite=N> tags, by N.
    std::vector<std::string> inlineSprites;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool autoSize = false;
    float fontSizeMin = 10.0f;
    float fontSizeMax = 72.0f;
    TextOverflow overflow = TextOverflow::Overflow;
    bool richText = true;
    bool bold = false;
    float lineSpacing = 1.0f;
    std::string culture; // BCP 47 tag for line breaking; empty: root rules

    // Marks the canvas for a layout pass when the text changes (its size may feed the layout).
    void setText(std::string value);
    // The size the text wants at the current rectangle width (local units): unwrapped width, and
    // height when wrapped at the rectangle's width.
    float preferredWidth() override;
    float preferredHeight() override;
    // The last layout, in screen pixels (for tests and for inline sprites).
    const TextLayout& layout();
    // The text as shown: rich-text tags and sprites taken out (the text itself when not rich).
    std::string shownText() const;

    void draw(UiPaint& paint) override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct Key {
        std::string text;
        float fontSize = 0;
        float scale = 0;
        FontFamily family = FontFamily::Sans;
        glm::vec2 box{0, 0};
        int flags = 0;
        float min = 0, max = 0, spacing = 0;
        std::string culture;
        Rgba colour{};
        bool operator==(const Key&) const = default;
    };
    const TextLayout& layoutFor(glm::vec2 boxPixels, float scale);
    TextStyle style(float scale) const;
    void drawInlineSprites(UiPaint& paint, const TextLayout& layout);
    Key key_;
    bool warnedSprite_ = false;
    TextLayout layout_;
    bool hasLayout_ = false;
};

// Clips the element's children to its rectangle (the element's own graphic shows unless
// showMaskGraphic is false); the pointer misses children outside it.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

// Clips the element's children to its rectangle; draws nothing itself.
class RectMask : public Component {};

} // namespace engine
