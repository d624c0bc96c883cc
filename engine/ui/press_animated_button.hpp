#pragma once

#include "engine/core/routine.hpp"
#include "engine/ui/controls.hpp"

#include <glm/vec2.hpp>

namespace engine {

// A plain button whose face sinks PressDepth units while it is held. Its click fires only after
// the face has risen again, ReleaseDuration seconds of real time after the click, so it works
// while the game's time is stopped; disabling the button meanwhile drops the click.
class PressAnimatedButton : public Button {
public:
    static constexpr float PressDepth = 8.0f;
    static constexpr float ReleaseDuration = 0.16f;

    // The rectangle that sinks; its anchored position at creation is its resting place.
    Ref<RectTransform> face;
    glm::vec2 restingPosition{0.0f};
    RoutineHandle activation;

    void onPointerClick(PointerEventData& e) override;
    void onSubmit() override;

protected:
    void onCreated() override;
    void onDisable() override;
    void doStateTransition(SelectionState state) override;

private:
    void Activate();
    Routine ReleaseAndClick();
    void SetPressDepth(float distance);
};

} // namespace engine
