#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/vorn_behavior.hpp"

// A car park object of the factory scene; cars from the exit go to the active one.
class ParkingManager : public VornBehavior {
public:
    // The cached car park that receives cars.
    static inline engine::Ref<ParkingManager> parkingManager;

    // The car park that would take a car now: the cached one, else any active one of the world.
    static ParkingManager* Active(engine::World& world) {
        ParkingManager* p = parkingManager.get();
        if (!p || !p->isActiveAndEnabled()) {
            p = world.findObjectOfType<ParkingManager>();
            parkingManager = p;
        }
        return p;
    }

    // Hands a finished car to the active car park, which parks it or, when full, raises its alert
    // and destroys it. Nothing when no car park is active.
    static void AddCar(engine::GameObject& car) {
        if (ParkingManager* p = Active(car.world())) p->AddCarToParking(car);
    }

    virtual void AddCarToParking(engine::GameObject& /*car*/) {}
};
