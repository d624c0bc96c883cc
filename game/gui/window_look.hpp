#pragma once

#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"
#include "game/gui/window_style.hpp"

#include <functional>
#include <string>

class PopupController;

// The look of the store, bonus, staff and challenge windows: the station windows' colours and
// pictures, with captioned buttons and a titled panel of their own.
namespace window_look {

using window_style::kButton;
using window_style::kDim;
using window_style::kLocked;
using window_style::kPanel;
using window_style::kVideo;
using window_style::picture;
inline constexpr engine::Rgba kCard = window_style::kRow;
inline constexpr engine::Rgba kTake = window_style::kBuy;
inline constexpr engine::Rgba kDanger{190, 64, 52, 255};
inline constexpr engine::Rgba kGold{255, 239, 103, 255};

// The Generic text of key in the game's language; the key itself when there is none (logged).
std::string text(const std::string& key);

// A label that lets taps through.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value,
                     float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                     engine::Rgba colour = {255, 255, 255, 255});
// A coloured button with a caption (its label is the child "Label").
engine::ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                             engine::Rgba colour, std::function<void()> action);
// A video button: the video icon before the caption.
engine::ui::El videoButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           std::function<void()> action);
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

} // namespace window_look
