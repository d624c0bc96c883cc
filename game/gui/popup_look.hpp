#pragma once

#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"

#include <functional>
#include <string>

// The look shared by the settings, confirmation, rating and tutorial popups: an opaque box in the
// middle of the screen, titles, wrapped texts and tap buttons with a caption.
namespace popup_look {

inline constexpr engine::Rgba kPanel{24, 30, 44, 255};
inline constexpr engine::Rgba kInset{36, 46, 66, 255};
inline constexpr engine::Rgba kButton{52, 110, 190, 255};
inline constexpr engine::Rgba kQuietButton{70, 80, 100, 255};
inline constexpr engine::Rgba kGood{46, 157, 90, 255};
inline constexpr engine::Rgba kWarning{190, 70, 55, 255};
inline constexpr engine::Rgba kSecondaryText{165, 188, 213, 255};

// The localized text of a Generic key; the fallback when the game has no texts (tests).
std::string textOr(const std::string& key, const std::string& fallback);

// Makes the popup's root its box: centred, of that size in canvas units, so its controls lie
// right below it ("Settings/CloseButton"). Taps beside it reach the popup layer's blocker.
engine::ui::El box(engine::GameObject& root, float width, float height);
// A one-line label that shrinks to fit its rectangle.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& text, float size,
                     engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A wrapped text that shrinks to fit its rectangle.
engine::ui::El paragraph(engine::GameObject& parent, const std::string& name, const std::string& text,
                         float size, engine::TextAnchor align = engine::TextAnchor::UpperLeft);
// A ButtonAdvanced with its caption filling it.
engine::ui::El textButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                          engine::Rgba colour, std::function<void()> action);

} // namespace popup_look
