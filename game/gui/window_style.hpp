#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"
#include "game/core/ui_text_target.hpp"

#include <functional>
#include <string>
#include <string_view>

class PopupController;
class PopupGUI;
namespace engine {
class TouchCameraController;
}

// The look shared by the game's windows (the station windows, the company founding, the newspapers,
// the statistics): dark opaque panels, lighter rows, coloured action buttons with an icon and a
// caption, and the small helpers that fill them.
namespace window_style {

// The UI text target of a label, so that the localization components can write it.
class LabelText : public UITextTarget {
public:
    void setText(std::string value) override;
};

// How far the full-screen windows reach past the screen's sides, so that their edges never show.
inline constexpr float kScreenOverhang = 22.0f;
inline constexpr engine::Rgba kPanel{24, 30, 44, 255};
inline constexpr engine::Rgba kRow{44, 54, 76, 255};
inline constexpr engine::Rgba kButton{52, 110, 190, 255};
inline constexpr engine::Rgba kBuy{46, 157, 90, 255};
inline constexpr engine::Rgba kVideo{138, 79, 176, 255};
inline constexpr engine::Rgba kLocked{70, 78, 92, 255};
inline constexpr engine::Rgba kBarBack{16, 20, 30, 255};
inline constexpr engine::Rgba kBarFill{70, 190, 90, 255};
inline constexpr engine::Rgba kDim{151, 166, 179, 255};
inline constexpr engine::Rgba kDanger{190, 64, 52, 255};
inline constexpr engine::Rgba kGold{255, 239, 103, 255};

// The Generic text of key in the game's language (throws when it is missing, as every lookup does).
std::string localized(const std::string& key);
// The same, or the fallback while there is none (no localization yet, a key the data lacks or
// leaves blank).
std::string localizedOr(const std::string& key, const std::string& fallback);
// The same, or the key itself (logged) while there is none, so that a window still builds.
std::string text(const std::string& key);
// The text with every placeholder ("@@1" ...) replaced by value.
std::string replaced(std::string text, std::string_view placeholder, const std::string& value);
// Plays a window state ("WorkshopShow", "WindowSmallHide", ...) on the window's animator.
void playState(engine::GameObject& window, std::string_view state);
// Whether a window may offer a rewarded video now: the ads agent has one to show.
bool videoAvailable();
// The touch camera controller of the popup manager's camera, if any: windows stop its following.
engine::TouchCameraController* touchCamera(PopupGUI* popup);
void setText(const engine::Ref<engine::Text>& text, std::string value);
void setShown(const engine::Ref<engine::GameObject>& object, bool shown);

// A one-line label that lets taps through.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value,
                     float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                     engine::Rgba colour = engine::colors::kWhite);
// A label whose text is the Generic text of key, written when the window starts.
engine::ui::El localizedLabel(engine::GameObject& parent, const std::string& name, const std::string& key,
                              float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A picture that lets taps through, kept at its own proportions.
engine::ui::El picture(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                       float size);

// A window's action button: a coloured face whose ButtonAdvanced runs fn (0.2 s after the tap).
engine::ui::El actionButton(engine::GameObject& parent, const std::string& name, engine::Rgba colour,
                            std::function<void()> fn);
// An action button with its caption over it (the child "Label"), shrunk to fit.
engine::ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                             engine::Rgba colour, std::function<void()> fn);
// A window's close button ("CloseButton"), 120 units square; the caller places it.
engine::ui::El closeButton(engine::GameObject& parent, std::function<void()> fn);
// A window's title, centred along its top (bold, shrunk to fit), and its close button in the top
// right corner. sideInset keeps the button on the screen when the window reaches that far past the
// screen's sides.
struct TitleBar {
    engine::ui::El title;
    engine::ui::El close;
};
TitleBar titleBar(engine::GameObject& window, engine::ui::El title, std::function<void()> close,
                  float sideInset = 0.0f);
// A window's header row: the title (its label returned) and the close button at the right.
engine::ui::El header(engine::GameObject& parent, std::function<void()> close);
// A horizontal progress bar: the returned element is the fill, an image filled from the left.
engine::ui::El progressBar(engine::GameObject& parent, const std::string& name);

// A video button: the video icon before the caption.
engine::ui::El videoButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           std::function<void()> fn);
// A wrapped text that shrinks to fit its rectangle.
engine::ui::El paragraph(engine::GameObject& parent, const std::string& name, const std::string& value,
                         float size, engine::TextAnchor align = engine::TextAnchor::UpperLeft);
// Makes a small popup's root its panel: centred, width x height, so its controls lie right below it
// ("Settings/CloseButton"). Taps beside it reach the popup layer's blocker.
engine::ui::El rootPanel(engine::GameObject& root, float width, float height);
// The window's panel over the root (centred, width x height) with its title at the top and the
// close button ("CloseButton") in the upper right corner, which hides the popup. Returns the panel.
engine::ui::El windowPanel(engine::GameObject& root, PopupController& popup, const std::string& title,
                           float width, float height);

} // namespace window_style
