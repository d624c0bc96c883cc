/*
 * Runs a single car through its drive: a straight run along its lane, then either a roll back
 * after a crash or a steered trip along exit waypoints. The entry points store moveDirection and
 * go through StartMove to MoveCarIE, which advances the car once a frame while onTriggerEnter
 * reports contacts through collidedWithObstacle and reachedExitZone_. A run that met an exit zone
 * leaves the car to update, which steers towards destination with the speed left in
 * carCurrentSpeed; a crash goes on to DropBack. moveDirection must be set before StartMove,
 * because the routine copies it once.
 */
#include "game/parking/parking_car_controller.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/parking/main_camera.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

void playSound(const std::string& name) {
    if (G::O)
        if (auto* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot(name);
}

int priceDecreaseAfterCollision() {
    return G::O && G::O->Settings ? G::O->Settings->priceDecreaseAfterCollision : 10;
}

} // namespace

void ParkingCarController::start() {
    if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(true);
    // The lane ray, onTriggerEnter and the car park's press ray all recognise a car by this tag,
    // so an untagged car can be neither swiped nor wobbled.
    gameObject().setTag("Parking Car");
    InitEmitters();
}

void ParkingCarController::update() {
    // Runs beside MoveCarIE, so steering begins as soon as onTriggerEnter has stored a waypoint.
    if (destination != glm::vec3(0.0f)) MoveCarToPoint();
}

void ParkingCarController::InitEmitters() {
    for (auto* system : {&puff, &puffBack, &wheel1, &wheel2})
        if (engine::ParticleSystem* p = system->get()) {
            p->gameObject().setActive(true);
            SetEmitter(p, false);
        }
}

void ParkingCarController::SetEmitter(engine::ParticleSystem* particleSystem, bool enabled) {
    if (particleSystem) particleSystem->setEmissionEnabled(enabled);
}

// ---------------------------------------------------------------- starting a move

void ParkingCarController::MoveCarWithSwipe(glm::vec2 startPoint, glm::vec2 endPoint) {
    if (isMoving) return;
    auto hitPoint = [this](glm::vec2 screen) {
        engine::RaycastHit hit;
        return parking::raycastScreen(world(), screen, engine::kAllLayers, hit) ? hit.point : glm::vec3(0.0f);
    };
    const glm::vec3 end = hitPoint(endPoint);
    const glm::vec3 swipe = end - hitPoint(startPoint);
    // The angle is in degrees between the swipe on the ground and the car's nose. With the default
    // limit of 65, a swipe at 50 drives forwards, one at 130 backwards (130 >= 115), and one at 90
    // starts nothing.
    const float angle = engine::angle(swipe, transform().forward());
    if (angle <= maxSwipeAngle) {
        moveDirection = 1;
        StartMove();
    } else if (angle >= 180.0f - maxSwipeAngle) {
        moveDirection = -1;
        StartMove();
    }
    engine::logInfo("MOVE DIRECTION: {}", moveDirection);
}

void ParkingCarController::MoveCarByManager(bool forward) {
    moveDirection = forward ? 1 : -1;
    StartMove();
}

void ParkingCarController::MoveCar() {
    if (!isMoving) StartMove();
}

void ParkingCarController::StartMove() {
    startRoutine(MoveCarIE());
}

// ---------------------------------------------------------------- the straight move

engine::Routine ParkingCarController::MoveCarIE() {
    isMoving = true;
    float extraSpeed = 0.0f;
    // Leftovers of the previous move go first: an old accidentCar would wobble again, and an old
    // offset would be rolled back in DropBack.
    accidentCar.reset();
    carOffsetAfterCollision = 0.0f;
    reachedExitZone_ = false;
    float stopDistance = 0.0f;
    playSound("car_sound");
    const float direction = static_cast<float>(moveDirection);
    const glm::vec3 startPosition = transform().position();
    const glm::quat startRotation = transform().rotation();

    engine::RaycastHit hit;
    if (engine::Physics::raycast(world(), startPosition + glm::vec3(0.0f, kRayLift, 0.0f),
                                 transform().forward() * direction, kRayLength, engine::kAllLayers, hit)) {
        // An exit zone ahead leaves the stop distance at 0: the free run.
        if (!hit.object->compareTag("Parking Exit Zone")) {
            const auto* box = gameObject().getComponent<engine::BoxCollider>();
            // The ray starts at the car's position, so half the length of the whole size vector is
            // taken off. A hit at 20 with a box of 3 by 4 by 12 (length 13) leaves 20 - 6.5 =
            // 13.5.
            stopDistance = hit.distance - 0.5f * (box ? glm::length(box->size) : 0.0f);
            if (hit.object->compareTag("Parking Car"))
                accidentCar = hit.object->getComponent<ParkingCarController>();
        }
    }
    SetEmitter(wheel1.get(), true);
    SetEmitter(wheel2.get(), true);

    // Something nearer than half the box length gives a negative distance: neither loop runs, and
    // the car goes straight to the crash without moving.
    if (stopDistance > 0.0f) {
        // The measured run: up to the stop distance; contacts do not stop it.
        while (stopDistance > 0.0f) {
            const float dt = world().time().deltaTime;
            const float step = (moveSpeed * direction + extraSpeed) * dt;
            stopDistance -= std::abs(step);
            carCurrentSpeed = moveSpeed * direction + extraSpeed;
            // The last step usually overshoots: with 0.10 left and a step of 0.26, the offset
            // becomes 0.16, which DropBack takes back before it rolls.
            if (stopDistance < 0.0f) carOffsetAfterCollision = -stopDistance;
            transform().translate(transform().forward() * step);
            extraSpeed += acceleration * direction * dt;
            co_await engine::nextFrame();
        }
    } else if (stopDistance == 0.0f) {
        // The free run: until a contact.
        float travelled = 0.0f;
        while (!collidedWithObstacle) {
            const float dt = world().time().deltaTime;
            carCurrentSpeed = moveSpeed * direction + extraSpeed;
            transform().translate(transform().forward() * (carCurrentSpeed * dt));
            travelled += std::abs(carCurrentSpeed * dt);
            extraSpeed += acceleration * direction * dt;
            if (travelled > kRunLimit) {
                // A lane that ends in neither an exit zone nor an obstacle: the car goes back unharmed.
                engine::logWarning("{}: drove {} units without meeting anything; back to its place", name(),
                                   static_cast<int>(travelled));
                transform().setPosition(startPosition);
                transform().setRotation(startRotation);
                if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->resetSweep();
                SetEmitter(wheel1.get(), false);
                SetEmitter(wheel2.get(), false);
                carCurrentSpeed = 0.0f;
                // The loop ended without a contact, so collidedWithObstacle is still false and the
                // car can be swiped again; leaving here also skips DropBack and its penalty.
                isMoving = false;
                co_return;
            }
            co_await engine::nextFrame();
        }
    }

    // The car that was hit stands still and ignores its own trigger event, so its wobble has to be
    // started from here.
    if (ParkingCarController* hitCar = accidentCar.get()) hitCar->BounceCarAfterCollision();
    if (reachedExitZone_) {
        // On its way out: isMoving and collidedWithObstacle stay set, so no swipe moves it again.
        exitRun_ = true;
        exitRunDistance_ = 0.0f;
        // Without a waypoint update never steers, and the car would stand in the exit with
        // isMoving set for good.
        if (destination == glm::vec3(0.0f)) EndExitRun("its exit zone has no waypoint");
        co_return;
    }
    SetEmitter(wheel1.get(), false);
    SetEmitter(wheel2.get(), false);
    startRoutine(DropBack());
}

engine::Routine ParkingCarController::DropBack() {
    playSound("car_bang");
    const int penalty = priceDecreaseAfterCollision();
    // The price stops at 0, while the flying label still gets the full penalty: a price of 6 less
    // 10 becomes 0, and 10 is shown.
    if (auto* item = gameObject().getComponent<BeltItem>()) item->price = std::max(0, item->price - penalty);
    FactoryManager::ShowFlyingCoin(world(), transform().position() + glm::vec3(0.0f, kLabelHeight, 0.0f),
                                   penalty, true);
    if (engine::ParticleSystem* p = (moveDirection == 1 ? puff : puffBack).get()) {
        p->gameObject().setActive(false);
        p->gameObject().setActive(true);
        SetEmitter(p, true);
    }
    const float direction = static_cast<float>(moveDirection);
    transform().translate(transform().forward() * (-direction * carOffsetAfterCollision));
    float speed = dropBackStartSpeed;
    // With the defaults the roll starts at 3 and loses 10 a second, so it lasts about 0.3 seconds
    // and covers about 0.45 units.
    while (speed >= 0.0f) {
        const float dt = world().time().deltaTime;
        transform().translate(transform().forward() * (-direction * speed * dt));
        speed -= dropBackSlowing * dt;
        co_await engine::nextFrame();
    }
    // Cleared only after the roll, since contacts made during it set the flag again while isMoving
    // holds. A flag left set would end the next free run before its first step.
    collidedWithObstacle = false;
    isMoving = false;
}

// ---------------------------------------------------------------- the wobble

void ParkingCarController::BounceCarAfterCollision() {
    if (bounce_.running()) return;
    bounce_ = startRoutine(Bounce());
}

engine::Routine ParkingCarController::Bounce() {
    const glm::vec3 start = transform().localEulerAngles();
    // As t falls from bounceTimer to 0 the share rises from 0 to 1: with 0.15, t = 0.075 gives
    // 0.5, or 1.5 of 3 degrees. The clamp catches a last frame that takes t below 0.
    auto tilt = [this](float t) { return std::clamp(std::abs(bounceTimer - t) / bounceTimer, 0.0f, 1.0f); };
    float t = bounceTimer;
    while (t > 0.0f) {
        t -= world().time().deltaTime;
        transform().setLocalEulerAngles({start.x + bounceAgle * tilt(t), start.y, start.z});
        co_await engine::nextFrame();
    }
    t = bounceTimer;
    const glm::vec3 tilted = transform().localEulerAngles();
    while (t > 0.0f) {
        t -= world().time().deltaTime;
        transform().setLocalEulerAngles({tilted.x - bounceAgle * tilt(t), tilted.y, tilted.z});
        co_await engine::nextFrame();
    }
    // Restores the exact starting angles, so repeated wobbles cannot add up to a lasting tilt.
    transform().setLocalEulerAngles(start);
    co_await engine::nextFrame();
}

// ---------------------------------------------------------------- contacts and the exit road

void ParkingCarController::onTriggerEnter(engine::GameObject& other) {
    // A parked car that is run into must not record the contact, or its own next free run would
    // end at once.
    if (!isMoving) return;
    const bool car = other.compareTag("Parking Car");
    const bool zone = other.compareTag("Parking Exit Zone");
    if (car || zone || other.compareTag("Parking Obstacle")) collidedWithObstacle = true;
    if (zone) {
        reachedExitZone_ = true;
        // From here on other cars' rays and contacts no longer treat it as a parked car, and a
        // press cannot select it.
        gameObject().setTag("Untagged");
        if (engine::GameObject* point = other.findChild("Exit Point");
            point && other.name() != "Exit Zone5") {
            playSound("car_drift");
            lastDestination = destination;
            destination = point->transform().position();
        }
    }
    if (car) BounceCarAfterCollision();
}

void ParkingCarController::MoveCarToPoint() {
    const float dt = world().time().deltaTime;
    const glm::vec3 position = transform().position();
    const glm::vec3 forward =
        engine::rotateTowards(transform().forward(), destination - position, rotateSpeed * dt);
    transform().setRotation(engine::lookRotation(forward, engine::kUp));
    const float step = carCurrentSpeed * dt;
    if (glm::length(forward) > 0.0f) transform().translate(glm::normalize(forward) * step);
    const glm::vec3 now = transform().position();
    // Away from both waypoints the speed climbs by 200 a second up to the maximum; near either it
    // falls by 250 a second, but not below 20. Slowing from 70 to 20 thus takes 0.2 seconds. A car
    // that reversed out arrives with a negative speed and passes through zero on the climb.
    if (glm::distance(now, destination) > 10.0f && glm::distance(now, lastDestination) > 3.0f) {
        if (carCurrentSpeed < carMaxSpeed) carCurrentSpeed += 2.0f * acceleration * dt;
    } else {
        if (carCurrentSpeed > 20.0f) carCurrentSpeed -= 2.5f * acceleration * dt;
        if (carCurrentSpeed < 20.0f) carCurrentSpeed = 20.0f;
    }
    if (exitRun_ && (exitRunDistance_ += std::abs(step)) > kRunLimit)
        EndExitRun("it never reached the end of the exit road");
}

void ParkingCarController::EndExitRun(const char* why) {
    engine::logWarning("{}: taken off the exit road: {}", name(), why);
    world().destroy(gameObject());
}
