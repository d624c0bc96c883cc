#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/types.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/gui/gui_window.hpp"

#include <cstdint>
#include <string>

class PopupGUI;
namespace engine {
class ScrollRect;
class UiImage;
class World;
class GameObject;
} // namespace engine

class ConstructionWindow;

// One entry of the build menu: a conveyor piece (-1..-5) or the station of a Workshops row.
class ConstructionItem : public VornBehavior {
public:
    engine::Ref<engine::GameObject> priceText;
    engine::Ref<engine::GameObject> quantityText;
    engine::Ref<engine::GameObject> nameText;
    int dict_workshop_id = 0;
    std::int64_t priceValue = 10;
    engine::Ref<engine::UiImage> workshopImage;
    engine::Ref<ConstructionWindow> windowController;
    engine::Ref<engine::GameObject> coinImage;
    engine::Ref<engine::GameObject> lockText;
    engine::Ref<engine::GameObject> lockImage;
    engine::Rgba lockTextColor{150, 150, 150, 255};

    // The entry's button: checks the money, creates the placement ghost and closes the menu.
    void StartBuilding();
    bool isLocked() const { return locked_; }

    // floor(buildPrice x 1.5^count), the power taken by repeated multiplication, saturated at the
    // largest money value.
    static std::int64_t MenuPrice(int buildPrice, int count);
    // The current factory's buildings rows of a station kind.
    static int BuiltCount(int dictID);
    // Main quests completed, the number the locks compare with (the shared one in a challenge map).
    static int CompletedMainQuests();

protected:
    void start() override;

private:
    bool locked_ = false;
};

// The build menu: a full-screen window with a scroll view of entries.
class ConstructionWindow : public GuiWindow {
public:
    engine::Ref<PopupGUI> popupGUI;
    engine::Ref<engine::ScrollRect> scrollObject;
    float cameraCurrentSetting = 0.0f;
    engine::Ref<engine::GameObject> helperHand;

    void Show();
    // Runs once; the window is destroyed one second later and its entries no longer act.
    void Hide();
    void LockScroll();

protected:
    void start() override;
};

// Registers the build menu's template ("Popups/Construction") unless the world has it.
void registerConstructionWindowTemplate(engine::World& world, const std::string& name);
// The template's builder: the window, its scroll view and one entry per conveyor piece and Workshops row.
void buildConstructionWindow(engine::GameObject& root);
