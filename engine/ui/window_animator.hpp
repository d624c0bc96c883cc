#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/object.hpp"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutCubic, OutCubic, OutBack };
float applyEase(Ease ease, float t);

// A named UI tween: scale, alpha and offset from their "from" to their "to" values over length
// seconds. With `pulse`, the values go to "to" at the middle and back to "from" at the end.
// Scale and offset are relative to the element's resting scale and position.
struct UiTweenState {
    std::string name;
    float length = 0.25f;
    glm::vec2 scaleFrom{1.0f, 1.0f};
    glm::vec2 scaleTo{1.0f, 1.0f};
    float alphaFrom = 1.0f;
    float alphaTo = 1.0f;
    glm::vec2 offsetFrom{0.0f, 0.0f}; // canvas units
    glm::vec2 offsetTo{0.0f, 0.0f};
    Ease ease = Ease::OutCubic;
    bool pulse = false;
    bool animatesAlpha() const { return alphaFrom != 1.0f || alphaTo != 1.0f; }
};

// The tweens of the window and button states the game plays by name ("WindowFullscreenShow",
// "WindowFullscreenHide", "WindowFullscreenShowCenter", "WindowSmallShow", "WindowAlterHide",
// "WorkshopShow", "WorkshopShowAlter", "WorkshopShowSmall", "DefectiveAlertShow", "NewspaperAni",
// "NewspaperAniReversed", "ButtonTap", ... and their Hide counterparts).
const std::vector<UiTweenState>& builtinUiTweens();
const UiTweenState* findBuiltinUiTween(std::string_view name);

// Drives a UI element from the states of the object's engine::Animator: whichever state the
// animator plays (through this class or directly, e.g. a button's rebind + play "ButtonTap"), when a
// tween of that name is known its pose is applied in the late hook (scale to Transform::localScale,
// alpha to the object's CanvasGroup, offset to Transform::localPosition). Code waits on the
// animator: normalizedTime(), isPlaying(), onStateExit.
class WindowAnimator : public Component {
public:
    // The animator of the object, added (with an idle default state and every built-in tween) when
    // missing; known tweens are added to an existing animator too.
    Animator& animator();
    void addState(const UiTweenState& state);
    // Rebinds, plays the state from its start and applies its first pose at once. False (and
    // logged) for an unknown state.
    bool play(std::string_view state);
    // Jumps to the end of the current state and applies that pose.
    void finish();
    float normalizedTime();
    bool isPlaying(std::string_view state);
    int onExit(std::string_view state, Animator::StateCallback fn);

    // Applies the pose of the animator's current state now.
    void applyPose();

protected:
    void onCreated() override;
    void lateUpdate() override;

private:
    const UiTweenState* find(std::string_view name) const;
    void captureRest();

    std::vector<UiTweenState> states_;
    Ref<Animator> animator_;
    bool restCaptured_ = false;
    glm::vec2 restScale_{1.0f};
    glm::vec2 restPosition_{0.0f};
};

} // namespace engine
