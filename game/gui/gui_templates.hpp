#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/types.hpp"
#include "engine/ui/builder.hpp"

#include <functional>
#include <string>

namespace engine {
class GameObject;
class Text;
class World;
} // namespace engine

// The template of a factory scene's interface: a canvas with the HUD (MainGUI) and, over it, the
// popup layer (PopupGUI with its click blocker and three containers).
inline constexpr const char* kFactoryUiTemplate = "UI/FactoryUI";
// The welcome-back popup (PlayerData.idlePopup); a stand-in with its IdleBonusController until the
// bonus popups are built.
inline constexpr const char* kWelcomeBackTemplate = "Popups/IdleBonus";

// Registers the factory interface template and a stand-in window for every popup template name
// that nothing has registered yet (so real windows registered earlier win).
void registerGuiTemplates(engine::World& world);

// Instantiates the factory interface into the scene being built (registering the templates when
// needed) and returns its canvas root. The HUD and the popup manager publish themselves as
// G::O->mainGUI and G::O->popupGUI on their first frame.
engine::GameObject& addFactoryUi(engine::World& world);

// The stand-in window: "<name> is not built yet" and a close button.
void buildPlaceholderWindow(engine::GameObject& root, const std::string& name);

// Connects the UI layer to the game: rectangle insets for PlayerData::SetRect and the floor's UI hit
// test through the event system. Idempotent.
void installGuiHooks();

// The look every window and the HUD share, and the small helpers that build and fill them.
namespace gui_look {

// Panels are opaque: nothing behind a window or a bar shows through.
inline constexpr engine::Rgba kPanel{24, 30, 44, 255};
inline constexpr engine::Rgba kRow{44, 54, 76, 255};
inline constexpr engine::Rgba kButton{52, 110, 190, 255};
inline constexpr engine::Rgba kGreen{70, 190, 90, 255};
inline constexpr engine::Rgba kMuted{170, 180, 200, 255};

// The Generic text of the key in the game's language; the fallback while there is none (no
// localization in a test, a key the data lacks or leaves blank).
std::string textOr(const std::string& key, const std::string& fallback);

// A label that takes no taps: one line unless told to wrap.
engine::ui::El label(engine::GameObject& parent, const std::string& name, const std::string& value,
                     float size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                     engine::Rgba colour = engine::colors::kWhite);
// A coloured button with its caption (the child "Label") over it, acting through ButtonAdvanced.
engine::ui::El captionButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                             engine::Rgba colour, std::function<void()> action);

void setText(const engine::Ref<engine::Text>& text, std::string value);
void setShown(const engine::Ref<engine::GameObject>& object, bool shown);

} // namespace gui_look
