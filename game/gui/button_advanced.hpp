#pragma once

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/builder.hpp"
#include "engine/ui/events.hpp"

#include <functional>
#include <string>

namespace engine {
class Animator;
class Button;
class RectTransform;
} // namespace engine

// The buttons of the game's windows.
//
// ButtonAdvanced is the tap button of every window and of the HUD. Make one with actionButton():
//
//     auto buy = actionButton(slot, "UpgradeButton", "Ui/Button", [self] {
//         if (WorkshopItem* s = self.get()) s->onUpgradeClick();
//     });
//     buy.get<ButtonAdvanced>().isScrollView = true; // only for a button inside a scroll view
//
// A tap plays the sound "Button" and the animation "ButtonTap", runs the action 0.2 s of game time
// later and ignores further taps for 1 s (instantRepeat drops that lock-out). A button acts only
// while it is active and enabled and every canvas group above it is interactable, both when it is
// tapped and when its delayed action comes due: a window that has started to close (GuiWindow)
// makes its canvas group non-interactable, so nothing is paid twice in its closing second. The
// action, the lock-out and the floor-lock timers belong to the component and die with it; to make
// a control untappable, remove or disable its ButtonAdvanced.
//
// Inside a scroll view set isScrollView: a tap then counts only as the click of a plain button
// added beside it, so a drag that scrolls the view never acts.
//
// ButtonAdvancedNoAnimator scales its own rectangle (press, release and finish events);
// engine::PressAnimatedButton and engine::NestedScrollRectRouter (engine/ui) are the plain button
// with a sinking face and the router of a horizontal list inside a vertical one.
class ButtonAdvanced : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler {
public:
    enum class actionTimeTypes { OnDown = 0, OnUp = 1 };

    engine::Event<> onClickAction;
    std::string AnimationName = "ButtonTap";
    float ActionDelay = 0.2f;
    // False during the lock-out after an accepted tap.
    bool isEnabled = true;
    bool instantRepeat = false;
    engine::Ref<engine::Animator> AnimatorComponent;
    engine::Ref<engine::Button> ButtonComponent;
    actionTimeTypes actionType = actionTimeTypes::OnUp;
    // A pointer-down locks the floor's clicks (for good, or for 0.1 s).
    bool touchBlockOnClick = false;
    bool touchBlockOnClickTemporary = false;
    bool isScrollView = false;

    void onPointerDown(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;
    // Clears the floor's click lock (the delayed call of a temporary block).
    void returnClicks();

    // Active and enabled, and every canvas group above lets controls act (the lock-out aside).
    bool isInteractable() const;

protected:
    void start() override;

private:
    void ensureSetUp();
    void tap();
    void performAction();
    bool setUp_ = false;
};

// A button that presses by scaling its rectangle (to pressedScale in pressDuration, back in
// returnDuration, each with a cubic ease-in-out), with separate press, click and finish events.
class ButtonAdvancedNoAnimator : public engine::Component,
                                 public engine::IPointerDownHandler,
                                 public engine::IPointerUpHandler {
public:
    engine::Event<> onClickAction;
    engine::Event<> onPressAction;
    engine::Event<> onFinishAction;
    float pressedScale = 0.9f;
    float pressDuration = 0.1f;
    float returnDuration = 0.2f;
    glm::vec3 originalScale{1.0f};
    engine::Ref<engine::RectTransform> buttonTransform;
    bool isAnimating = false;
    bool isPressed = false;

    void onPointerDown(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;

protected:
    void start() override;
    void onDisable() override;

private:
    engine::Routine PressAnimation();
    engine::Routine ReturnAnimation();
    // Eases the scale from where it is to target over duration seconds of game time.
    engine::Routine scaleTo(glm::vec3 target, float duration);
};

// An image that catches taps, with a ButtonAdvanced running action.
engine::ui::El actionButton(engine::GameObject& parent, const std::string& name, std::string sprite,
                            std::function<void()> action);
