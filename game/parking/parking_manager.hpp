#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/game_events.hpp"
#include "game/core/vorn_behavior.hpp"

// A car park object of the factory scene; while it is active it takes the finished cars that the
// exit hands over.
class ParkingManager : public VornBehavior {
public:
    // The car park that takes cars now.
    static inline engine::Ref<ParkingManager> parkingManager;

    // Hands a finished car to the active car park, which parks it or, when full, raises its alert
    // and destroys it. Nothing when no car park is active.
    static void AddCar(engine::GameObject& car) {
        if (ParkingManager* p = parkingManager.get(); p && p->isActiveAndEnabled()) p->AddCarToParking(car);
    }

    virtual void AddCarToParking(engine::GameObject& /*car*/) {}

protected:
    void onEnable() override {
        parkingManager = this;
        carAtExit_ = GameEvents::finishedCarAtExit.subscribe([this](CarHandover& handover) {
            if (handover.taken || !isActiveAndEnabled() || !handover.car) return;
            handover.taken = true;
            parkingManager = this;
            AddCar(*handover.car);
        });
    }
    void onDisable() override {
        carAtExit_.reset();
        if (parkingManager.get() == this) parkingManager.reset();
    }

private:
    engine::Subscription carAtExit_;
};
