#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/vorn_behavior.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class ParticleSystem;
}

// The car park's side of a finished car: disabled until the car is parked, then it drives the car
// when the player swipes it (or the attendant sends it off), crashes it into what blocks its lane, or
// steers it along the exit road's waypoints to the barrier.
class ParkingCarController : public VornBehavior {
public:
    int moveDirection = 1;
    // Touched a car, an obstacle or an exit zone while moving: ends a free run.
    bool collidedWithObstacle = false;
    float moveSpeed = 13.0f;
    float acceleration = 100.0f;
    float dropBackStartSpeed = 3.0f;
    float dropBackSlowing = 10.0f;
    // A move runs; stays set on the exit run.
    bool isMoving = false;
    float maxSwipeAngle = 65.0f;
    // How far this move's measured run went past its stop distance.
    float carOffsetAfterCollision = 0.0f;
    float bounceTimer = 0.15f;
    float bounceAgle = 3.0f;
    engine::Ref<ParkingCarController> accidentCar;
    // Signed: carried from the straight run into the exit steering.
    float carCurrentSpeed = 0.0f;
    float carMaxSpeed = 70.0f;
    // The steering waypoint; the zero vector means none.
    glm::vec3 destination{0.0f};
    glm::vec3 lastDestination{0.0f};
    float rotateSpeed = 10.0f; // radians a second
    engine::Ref<engine::ParticleSystem> puff;
    engine::Ref<engine::ParticleSystem> puffBack;
    engine::Ref<engine::ParticleSystem> wheel1;
    engine::Ref<engine::ParticleSystem> wheel2;
    glm::vec2 position1{0.0f};
    glm::vec2 position2{0.0f};

    // Rays from the car start this far above it.
    static constexpr float kRayLift = 1.0f;
    static constexpr float kRayLength = 1000.0f;
    static constexpr float kLabelHeight = 7.0f;
    // A run that goes this far without ending (a lane or an exit road without its zones) is given up.
    static constexpr float kRunLimit = 1000.0f;

    // Two screen points of a swipe: along the car's length it drives forwards or backwards.
    void MoveCarWithSwipe(glm::vec2 startPoint, glm::vec2 endPoint);
    // The parking attendant's drive-off.
    void MoveCarByManager(bool forward);
    void MoveCar();
    // The wobble of a car that was hit; one at a time.
    void BounceCarAfterCollision();
    void SetEmitter(engine::ParticleSystem* particleSystem, bool enabled);

    // On its way out: untagged and steering from waypoint to waypoint.
    bool onExitRun() const { return exitRun_; }

protected:
    void start() override;
    void update() override;
    void onTriggerEnter(engine::GameObject& other) override;

private:
    void StartMove();
    engine::Routine MoveCarIE();
    engine::Routine DropBack();
    engine::Routine Bounce();
    void MoveCarToPoint();
    void InitEmitters();
    void EndExitRun(const char* why);

    engine::RoutineHandle bounce_;
    bool reachedExitZone_ = false;
    bool exitRun_ = false;
    float exitRunDistance_ = 0.0f;
};
