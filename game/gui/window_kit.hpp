#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"

#include <functional>
#include <string>
#include <string_view>

class PopupGUI;
namespace engine {
class TouchCameraController;
}

// The look and the small helpers shared by the company founding, newspaper and statistics windows.
namespace window_kit {

// Panels are opaque: nothing behind a window shows through.
inline constexpr engine::Rgba kPanel{24, 30, 44, 255};
inline constexpr engine::Rgba kRow{44, 54, 76, 255};
inline constexpr engine::Rgba kButton{52, 110, 190, 255};
inline constexpr engine::Rgba kGreen{60, 160, 90, 255};
inline constexpr engine::Rgba kMuted{170, 180, 200, 255};
// The newspaper's page and print.
inline constexpr engine::Rgba kPaper{244, 238, 222, 255};
inline constexpr engine::Rgba kInk{32, 34, 40, 255};

// The Generic text of the key in the game's language; the fallback while there is none (no
// localization in a test, a key the data lacks).
std::string textOr(const std::string& key, const std::string& fallback);

// A label that takes no taps: one line unless told to wrap.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value,
                     float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                     engine::Rgba colour = engine::colors::kWhite);
// A coloured button with its caption over it, acting through ButtonAdvanced.
engine::ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                             engine::Rgba colour, std::function<void()> action);

void setText(const engine::Ref<engine::Text>& text, std::string value);
void setShown(const engine::Ref<engine::GameObject>& object, bool shown);

// Plays an animator state of the window (adding its animator when missing) and logs it.
void playState(engine::GameObject& window, std::string_view state);
// The touch camera on the popup manager's camera object, if any.
engine::TouchCameraController* touchCamera(PopupGUI* popupGUI);

// "Trademarks/" and the brand's picture; empty for a brand the design data lacks.
std::string brandLogo(int brandId);

} // namespace window_kit
