#pragma once

#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"

#include <functional>
#include <string>

class PopupController;

// The look of the store, bonus, staff and challenge windows: opaque dark panels, lighter cards,
// coloured buttons with a caption.
namespace window_look {

inline constexpr engine::Rgba kPanel{24, 30, 44, 255};
inline constexpr engine::Rgba kCard{44, 54, 76, 255};
inline constexpr engine::Rgba kButton{52, 110, 190, 255};
inline constexpr engine::Rgba kTake{46, 157, 90, 255};
inline constexpr engine::Rgba kVideo{138, 79, 176, 255};
inline constexpr engine::Rgba kDanger{190, 64, 52, 255};
inline constexpr engine::Rgba kLocked{70, 78, 92, 255};
inline constexpr engine::Rgba kDim{151, 166, 179, 255};
inline constexpr engine::Rgba kGold{255, 239, 103, 255};

// The Generic text of key in the game's language; the key itself when there is none (logged).
std::string text(const std::string& key);

// A label that lets taps through.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value,
                     float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                     engine::Rgba colour = {255, 255, 255, 255});
// A picture that lets taps through, kept at its own proportions.
engine::ui::El picture(engine::GameObject& parent, const std::string& name, const std::string& sprite,
                       float size);
// A coloured button with a caption (its label is the child "Label").
engine::ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                             engine::Rgba colour, std::function<void()> action);
// A video button: the video icon before the caption.
engine::ui::El videoButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                           std::function<void()> action);
// The window's panel over the root (centred, width x height) with its title at the top and the
// close button ("CloseButton") in the upper right corner, which hides the popup. Returns the panel.
engine::ui::El windowPanel(engine::GameObject& root, PopupController& popup, const std::string& title,
                           float width, float height);

} // namespace window_look
