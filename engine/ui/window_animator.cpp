/*
 * Turns the state that an Animator is playing into a pose on a UI element. Each tween is data,
 * either from the built-in table or added to the component, and shares its name with an animator
 * state, so the animator keeps the time and this code only maps that time to scale, offset and
 * alpha. play, finish and lateUpdate all end in applyPose, which looks the current state up by
 * name and writes the result over the resting scale and position. Those resting values must be
 * captured before the first pose is written.
 */
#include "engine/ui/window_animator.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Progress outside 0..1 is clamped first, so a late or early time gives the end or start value.
float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Ease::OutCubic:
        return 1 + (t - 1) * (t - 1) * (t - 1);
    case Ease::OutBack: {
        // The curve passes 1 and comes back: at t = 0.5 it gives 1 - 0.338 + 0.425 = 1.088.
        // Callers that need a value within 0..1 must clamp the result.
        constexpr float c1 = 1.70158f, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    }
    return t;
}

namespace {

UiTweenState pop(std::string name, float length, float scaleFrom, float scaleTo, float alphaFrom,
                 float alphaTo, Ease ease) {
    UiTweenState s;
    s.name = std::move(name);
    s.length = length;
    s.scaleFrom = glm::vec2(scaleFrom);
    s.scaleTo = glm::vec2(scaleTo);
    s.alphaFrom = alphaFrom;
    s.alphaTo = alphaTo;
    s.ease = ease;
    return s;
}

UiTweenState slide(std::string name, float length, float fromY, float toY, float alphaFrom, float alphaTo,
                   Ease ease) {
    // A scale of 1 to 1 leaves the resting scale as it is, so just the offset and alpha change.
    UiTweenState s = pop(std::move(name), length, 1, 1, alphaFrom, alphaTo, ease);
    s.offsetFrom = {0, fromY};
    s.offsetTo = {0, toY};
    return s;
}

std::vector<UiTweenState> makeBuiltins() {
    std::vector<UiTweenState> v;
    v.push_back(pop("WindowFullscreenShow", 0.3f, 0.85f, 1, 0, 1, Ease::OutBack));
    v.push_back(pop("WindowFullscreenHide", 0.25f, 1, 0.85f, 1, 0, Ease::InQuad));
    v.push_back(pop("WindowFullscreenShowCenter", 0.3f, 0.5f, 1, 0, 1, Ease::OutBack));
    v.push_back(pop("WindowFullscreenHideCenter", 0.25f, 1, 0.5f, 1, 0, Ease::InQuad));
    v.push_back(pop("WindowSmallShow", 0.25f, 0.7f, 1, 0, 1, Ease::OutBack));
    v.push_back(pop("WindowSmallHide", 0.2f, 1, 0.7f, 1, 0, Ease::InQuad));
    v.push_back(slide("WindowAlterShow", 0.3f, -600, 0, 0, 1, Ease::OutCubic));
    v.push_back(slide("WindowAlterHide", 0.25f, 0, -600, 1, 0, Ease::InQuad));
    v.push_back(slide("WorkshopShow", 0.3f, -800, 0, 1, 1, Ease::OutCubic));
    v.push_back(slide("WorkshopHide", 0.25f, 0, -800, 1, 1, Ease::InQuad));
    v.push_back(pop("WorkshopShowAlter", 0.3f, 0.85f, 1, 0, 1, Ease::OutBack));
    v.push_back(pop("WorkshopHideAlter", 0.25f, 1, 0.85f, 1, 0, Ease::InQuad));
    v.push_back(pop("WorkshopShowSmall", 0.25f, 0.7f, 1, 0, 1, Ease::OutBack));
    v.push_back(pop("WorkshopHideSmall", 0.2f, 1, 0.7f, 1, 0, Ease::InQuad));
    v.push_back(pop("DefectiveAlertShow", 0.3f, 0, 1, 1, 1, Ease::OutBack));
    v.push_back(pop("DefectiveAlertHide", 0.2f, 1, 0, 1, 1, Ease::InQuad));
    v.push_back(pop("NewspaperAni", 0.8f, 0.1f, 1, 0, 1, Ease::OutCubic));
    v.push_back(pop("NewspaperAniReversed", 0.5f, 1, 0.1f, 1, 0, Ease::InQuad));
    // With pulse, the 0.2 s are split in two: the scale reaches 0.9 at 0.1 s and is back at 1 at
    // the end.
    UiTweenState tap = pop("ButtonTap", 0.2f, 1, 0.9f, 1, 1, Ease::InOutCubic);
    tap.pulse = true;
    v.push_back(tap);
    return v;
}

// No built-in tween has this name, so unless one is added, applyPose finds nothing and leaves the
// element alone in this state.
constexpr const char* kIdle = "Idle";

} // namespace

const std::vector<UiTweenState>& builtinUiTweens() {
    static const std::vector<UiTweenState> v = makeBuiltins();
    return v;
}

const UiTweenState* findBuiltinUiTween(std::string_view name) {
    for (const auto& s : builtinUiTweens())
        if (s.name == name) return &s;
    return nullptr;
}

void WindowAnimator::onCreated() {
    animator();
}

Animator& WindowAnimator::animator() {
    if (Animator* a = animator_.get()) return *a;
    Animator* a = gameObject().getComponent<Animator>();
    if (!a) {
        a = &gameObject().addComponent<Animator>();
        a->addState(kIdle, 0.0f);
    }
    // hasState keeps a state that is already on the animator, with the length it was given there.
    for (const auto& s : builtinUiTweens())
        if (!a->hasState(s.name)) a->addState(s.name, s.length);
    for (const auto& s : states_)
        if (!a->hasState(s.name)) a->addState(s.name, s.length);
    animator_ = a;
    return *a;
}

void WindowAnimator::addState(const UiTweenState& state) {
    // A tween added under a known name replaces the earlier one, so states_ holds one entry per
    // name.
    states_.erase(
        std::remove_if(states_.begin(), states_.end(), [&](auto& s) { return s.name == state.name; }),
        states_.end());
    states_.push_back(state);
    Animator& a = animator();
    if (!a.hasState(state.name)) a.addState(state.name, state.length);
}

const UiTweenState* WindowAnimator::find(std::string_view name) const {
    // The part up to the last dot is dropped, so "Layer.WindowSmallShow" finds "WindowSmallShow".
    // The component's own tweens are searched first and can therefore override a built-in one.
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(dot + 1);
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return findBuiltinUiTween(name);
}

void WindowAnimator::captureRest() {
    // Captured once only: applyPose writes to these same fields, and a later capture would take a
    // half-played pose for the resting one and shrink the element further with each tween.
    if (restCaptured_) return;
    restCaptured_ = true;
    restScale_ = glm::vec2(transform().localScale);
    restPosition_ = glm::vec2(transform().localPosition);
}

bool WindowAnimator::play(std::string_view state) {
    Animator& a = animator();
    if (!a.hasState(state)) {
        logWarning("'{}': no UI animation state \"{}\"", name(), state);
        return false;
    }
    captureRest();
    a.play(state);
    applyPose();
    return true;
}

void WindowAnimator::finish() {
    Animator& a = animator();
    // A pulse tween finished this way shows its "from" values, since applyPose folds t = 1 back to
    // 0.
    a.play(a.currentState(), 1.0f);
    a.advance(0.0f);
    applyPose();
}

float WindowAnimator::normalizedTime() {
    return animator().normalizedTime();
}
bool WindowAnimator::isPlaying(std::string_view state) {
    return animator().isPlaying(state);
}
int WindowAnimator::onExit(std::string_view state, Animator::StateCallback fn) {
    return animator().onStateExit(state, std::move(fn));
}

void WindowAnimator::applyPose() {
    Animator& a = animator();
    const UiTweenState* s = find(a.currentState());
    if (!s) return;
    captureRest();
    // A tween without length counts as already finished, so it shows its end pose at once.
    float t = s->length > 0 ? std::clamp(a.normalizedTime(), 0.0f, 1.0f) : 1.0f;
    // Folds the time around the middle: 0.25 and 0.75 both become 0.5, and 0.5 becomes 1.
    if (s->pulse) t = t < 0.5f ? t * 2 : (1 - t) * 2;
    const float e = applyEase(s->ease, t);
    const glm::vec2 scale = s->scaleFrom + (s->scaleTo - s->scaleFrom) * e;
    transform().localScale.x = restScale_.x * scale.x;
    transform().localScale.y = restScale_.y * scale.y;
    const glm::vec2 offset = s->offsetFrom + (s->offsetTo - s->offsetFrom) * e;
    transform().localPosition.x = restPosition_.x + offset.x;
    transform().localPosition.y = restPosition_.y + offset.y;
    // A tween that keeps alpha at 1 neither adds a CanvasGroup nor overwrites the alpha of an
    // existing one.
    if (s->animatesAlpha()) {
        CanvasGroup* g = gameObject().getComponent<CanvasGroup>();
        if (!g) g = &gameObject().addComponent<CanvasGroup>();
        // The eased value is clamped here but not for scale and offset, which may overshoot with
        // OutBack.
        g->alpha =
            std::clamp(s->alphaFrom + (s->alphaTo - s->alphaFrom) * std::clamp(e, 0.0f, 1.0f), 0.0f, 1.0f);
    }
}

void WindowAnimator::lateUpdate() {
    applyPose();
}

} // namespace engine
