/*
 * Runs the exit road from trigger events. A car entering an opening zone starts the barrier's
 * swing and is paid for; a closing zone asks for the swing back, and the last trigger destroys
 * what reaches it. Zones may share one barrier, whose running routine decides whether a new
 * request is taken.
 */
#include "game/parking/exit_road.hpp"

#include "engine/core/world.hpp"
#include "game/core/global.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/player/player_data.hpp"

#include <cstdint>

void BarrierController::OpenCloseBarrierPublic(bool open) {
    if (currentCorutine.running()) {
        if (!open) return;
        currentCorutine.stop();
    }
    // The new swing continues from the current angle_, so a takeover does not make the arm jump.
    currentCorutine = startRoutine(OpenCloseBarrier(open));
}

engine::Routine BarrierController::OpenCloseBarrier(bool open) {
    const float direction = open ? 1.0f : -1.0f;
    for (;;) {
        // With the defaults the arm turns 90 / 0.25 = 360 degrees a second, or 7.2 in a frame of
        // 0.02 s.
        angle_ += openAngle * direction / timeToOpen * world().time().deltaTime;
        const bool done = open ? angle_ > openAngle : angle_ < 0.0f;
        if (done) angle_ = open ? openAngle : 0.0f;
        if (engine::GameObject* arm = barrier.get())
            arm->transform().setLocalEulerAngles({0.0f, angle_, 0.0f});
        if (done) break;
        co_await engine::nextFrame();
    }
    // The swing counts as running for one more frame, so a close request is still dropped then.
    co_await engine::nextFrame();
    currentCorutine = engine::RoutineHandle();
}

void ExitZoneController::onTriggerEnter(engine::GameObject& other) {
    if (open) {
        if (BarrierController* b = barrier.get()) b->OpenCloseBarrierPublic(true);
        BeltItem* car = other.getComponent<BeltItem>();
        if (car && car->price != 0) {
            PlayerData* player = G::playerData();
            // The same amount is shown and credited; without player data the label shows the plain
            // price and no money moves.
            const std::int64_t paid = player ? player->updateProfit(car->price) : car->price;
            if (engine::GameObject* label = FactoryManager::ShowFlyingCoin(
                    world(), transform().position() + glm::vec3(0.0f, kLabelHeight, 0.0f), paid, false))
                label->setParent(&gameObject());
            if (player) player->changeMoney(paid, true);
            // Paid once: the car may pass another opening zone.
            car->price = 0;
        }
    }
    if (close)
        if (BarrierController* b = barrier.get()) b->OpenCloseBarrierPublic(false);
}

void DestroyOnCollide::onTriggerEnter(engine::GameObject& other) {
    world().destroy(other);
}
