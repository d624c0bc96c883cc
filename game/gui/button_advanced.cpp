/*
 * Turns pointer events into button actions in two independent ways. The first sends an accepted
 * tap through one gate, plays sound and animation, and runs the action after a delay, checking the
 * gate again when it comes due. Its pointer handlers and its plain-button click meet in the same
 * tap step, so the lock-out covers both. The second way scales the rectangle with coroutines and
 * keeps two flags, one for a running animation and one for a held pointer, which decide who starts
 * the return. A small builder makes an image with a button of the first kind.
 */
#include "game/gui/button_advanced.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/global.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/factory/factory_manager.hpp"

namespace {

// Without the global object or its audio manager the tap is just silent; the action still runs.
void playOneShot(const std::string& sound) {
    if (G::O)
        if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot(sound);
}

} // namespace

// ---- ButtonAdvanced ----

void ButtonAdvanced::start() {
    ensureSetUp();
}

// Runs once, from start() or from the first pointer event, whichever comes first. isScrollView
// must be set before that, because the plain button that delivers scroll-view taps is added only
// here.
void ButtonAdvanced::ensureSetUp() {
    if (setUp_) return;
    setUp_ = true;
    engine::GameObject& o = gameObject();
    // The animator with the game's button states ("ButtonTap"); the window animator poses the
    // rectangle from whatever state it plays.
    if (!o.getComponent<engine::WindowAnimator>()) o.addComponent<engine::WindowAnimator>();
    AnimatorComponent = o.getComponent<engine::Animator>();
    if (isScrollView && !o.getComponent<engine::Button>()) {
        auto& button = o.addComponent<engine::Button>();
        button.transition = engine::Selectable::Transition::None;
        // The listener holds a Ref and looks it up at each click instead of capturing this, so a
        // click that outlives the component finds null and does nothing.
        engine::Ref<ButtonAdvanced> self = this;
        button.onClick.add([self] {
            ButtonAdvanced* b = self.get();
            if (b && b->isEnabled) b->tap();
        });
        ButtonComponent = &button;
    }
}

bool ButtonAdvanced::isInteractable() const {
    return isActiveAndEnabled() && engine::groupInteractable(gameObject());
}

void ButtonAdvanced::onPointerDown(engine::PointerEventData& /*e*/) {
    ensureSetUp();
    // The floor lock holds whatever the rest decides, the lock-out included.
    if (touchBlockOnClick || touchBlockOnClickTemporary) FactoryManager::areClicksLocked = true;
    // With both block flags set the temporary one wins: the lock is taken on the press and cleared
    // 0.1 s later.
    if (touchBlockOnClickTemporary) invoke("returnClicks", 0.1, [this] { returnClicks(); });
    if (actionType == actionTimeTypes::OnDown && isEnabled && !isScrollView) tap();
}

void ButtonAdvanced::onPointerUp(engine::PointerEventData& /*e*/) {
    ensureSetUp();
    if (actionType == actionTimeTypes::OnUp && isEnabled && !isScrollView) tap();
}

void ButtonAdvanced::returnClicks() {
    FactoryManager::areClicksLocked = false;
}

void ButtonAdvanced::tap() {
    // Checked before anything else, so a refused tap makes no sound and starts no lock-out.
    if (!isInteractable()) return;
    playOneShot("Button");
    if (engine::Animator* animator = AnimatorComponent.get()) {
        animator->rebind();
        animator->play(AnimationName);
    }
    // With the defaults the action comes 0.2 s after the tap and the next tap counts from 1.0 s,
    // so one action is over before another can be queued.
    invoke("performAction", ActionDelay, [this] { performAction(); });
    if (!instantRepeat) {
        isEnabled = false;
        invoke("reenableButton", 1.0, [this] { isEnabled = true; });
    }
}

void ButtonAdvanced::performAction() {
    // A button hidden, removed or in a closing window since the tap does nothing.
    if (!isInteractable()) return;
    onClickAction.invoke(&gameObject());
}

// ---- ButtonAdvancedNoAnimator ----

void ButtonAdvancedNoAnimator::start() {
    buttonTransform = gameObject().getComponent<engine::RectTransform>();
    if (!buttonTransform) {
        engine::logError("ButtonAdvancedNoAnimator: RectTransform не найден!");
        return;
    }
    originalScale = transform().localScale;
}

void ButtonAdvancedNoAnimator::onDisable() {
    // Disabling stops the animation routines; a button left "animating" would ignore every press.
    isAnimating = false;
    isPressed = false;
    // Without the guard, a button disabled before start() had read its scale would be overwritten
    // with the default of 1.
    if (buttonTransform) transform().localScale = originalScale;
}

void ButtonAdvancedNoAnimator::onPointerDown(engine::PointerEventData& /*e*/) {
    if (!buttonTransform || isAnimating) return;
    isPressed = true;
    playOneShot("button");
    onPressAction.invoke(&gameObject());
    startRoutine(PressAnimation());
}

void ButtonAdvancedNoAnimator::onPointerUp(engine::PointerEventData& /*e*/) {
    if (!buttonTransform) return;
    isPressed = false;
    // A release during the press animation starts nothing here; PressAnimation sees isPressed
    // false at its end and starts the return itself, so two routines never fight over the scale.
    // The click event does not wait for either.
    if (!isAnimating) startRoutine(ReturnAnimation());
    onClickAction.invoke(&gameObject());
}

engine::Routine ButtonAdvancedNoAnimator::scaleTo(glm::vec3 target, float duration) {
    // Starts from the current scale, not from the original one. From 1.0 to 0.9, halfway through
    // the time the ease gives 0.5 and the scale is 0.95.
    const glm::vec3 from = transform().localScale;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += world().time().deltaTime;
        const float t = duration > 0.0f ? elapsed / duration : 1.0f;
        transform().localScale = from + (target - from) * engine::applyEase(engine::Ease::InOutCubic, t);
        co_await engine::nextFrame();
    }
    // The last frame rarely lands exactly on duration, so the target is set outright; a duration
    // of 0 skips the loop and jumps here.
    transform().localScale = target;
}

engine::Routine ButtonAdvancedNoAnimator::PressAnimation() {
    isAnimating = true;
    co_await scaleTo(originalScale * pressedScale, pressDuration);
    isAnimating = false;
    // While the pointer is still down the button stays at its pressed scale, and onPointerUp
    // starts the return.
    if (!isPressed) startRoutine(ReturnAnimation());
}

engine::Routine ButtonAdvancedNoAnimator::ReturnAnimation() {
    isAnimating = true;
    co_await scaleTo(originalScale, returnDuration);
    isAnimating = false;
    onFinishAction.invoke(&gameObject());
}

// ---- builder ----

engine::ui::El actionButton(engine::GameObject& parent, const std::string& name, std::string sprite,
                            std::function<void()> action) {
    engine::ui::El e = engine::ui::image(parent, name, std::move(sprite));
    e.get<ButtonAdvanced>().onClickAction.add(std::move(action));
    return e;
}
