#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/vorn_behavior.hpp"

// The swinging arm of the car park's exit: it turns about its own vertical axis, from closed (0
// degrees) to open (openAngle).
class BarrierController : public VornBehavior {
public:
    engine::Ref<engine::GameObject> barrier;
    float timeToOpen = 0.25f;
    float openAngle = 90.0f;
    engine::RoutineHandle currentCorutine;

    // While the arm swings, a close request is dropped and an open request takes over.
    void OpenCloseBarrierPublic(bool open);
    float angle() const { return angle_; }

private:
    engine::Routine OpenCloseBarrier(bool open);

    // Tracked here rather than read back from the arm, so a long frame never turns it past its ends.
    float angle_ = 0.0f;
};

// A trigger zone of the exit road: an opening zone raises the barrier and pays the car that enters;
// a closing zone lowers it.
class ExitZoneController : public VornBehavior {
public:
    engine::Ref<BarrierController> barrier;
    bool open = false;
    bool close = false;

    static constexpr float kLabelHeight = 7.0f;

protected:
    void onTriggerEnter(engine::GameObject& other) override;
};

// The end of the exit road: whatever enters its trigger zone is destroyed.
class DestroyOnCollide : public VornBehavior {
protected:
    void onTriggerEnter(engine::GameObject& other) override;
};
