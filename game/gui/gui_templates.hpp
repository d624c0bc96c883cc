#pragma once

#include <string>

namespace engine {
class GameObject;
class World;
} // namespace engine

// The template of a factory scene's interface: a canvas with the HUD (MainGUI) and, over it, the
// popup layer (PopupGUI with its click blocker and three containers).
inline constexpr const char* kFactoryUiTemplate = "UI/FactoryUI";
// The welcome-back popup (PlayerData.idlePopup).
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
