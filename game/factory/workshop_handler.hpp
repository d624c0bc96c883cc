#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MetricsTypes {
struct buildings;
}

// A station of the conveyor line, a sub-module of a multi-part station, or an elevator. It holds the
// items that reach it while a timed process sequence runs, and hands the result downstream.
class WorkshopHandler : public BeltHandler {
public:
    glm::vec3 dummyCoordinates{0.0f};
    float dummyRotationAngle = 0.0f;
    bool processingInProgress = false;
    float engineCheckTime = 1.0f;
    float currentEngineCheckTimer = 0.0f;
    engine::Ref<engine::GameObject> catchPoint;
    engine::Ref<engine::GameObject> carPlacer1;
    engine::Ref<engine::GameObject> carPlacer2;
    int price1 = 0;
    int price2 = 0;
    std::vector<engine::Ref<engine::GameObject>> enginePrefabs;
    engine::Ref<engine::GameObject> currentEngine;
    engine::Ref<engine::GameObject> seatManufacturing1;
    engine::Ref<engine::GameObject> seatManufacturing2;
    engine::Ref<engine::GameObject> pillar;
    engine::Ref<engine::GameObject> slot1Gate;
    engine::Ref<engine::GameObject> slot2Gate;
    engine::Ref<engine::GameObject> exitGate;
    float startDelay = 0.0f;

    // The caught engine's type, copied when it is caught: the engine object may be gone by the
    // time the run reads it.
    int caughtEngineType = 0;

    // ---- operations ----
    void DurabilityCheck(int currentProduced);
    void SetIsOverloaded(bool onOff);
    void UpdateLevelData();
    void UpdateEngineOnSuspension();
    void EnableDisableSecondaryManipulators(bool enable);

    // ---- routines that carry and hide parts ----
    engine::Routine MoveEngineToDestination(engine::Ref<engine::GameObject> object, glm::vec3 destination);
    engine::Routine HideEngine(engine::Ref<engine::GameObject> object, float seconds);
    engine::Routine DropItemIntoCauldron(engine::Ref<BeltItem> item);

    // ---- single-item sequences ----
    engine::Routine BodyPress(engine::Ref<BeltItem> item);
    engine::Routine Welding(engine::Ref<BeltItem> item);
    engine::Routine Assembly(engine::Ref<BeltItem> item);
    engine::Routine Painting(engine::Ref<BeltItem> item);
    engine::Routine EnginePress(engine::Ref<BeltItem> item);
    engine::Routine SuspensionPress(engine::Ref<BeltItem> item);
    engine::Routine EngineAndSuspension(engine::Ref<BeltItem> item);
    engine::Routine Wheels(engine::Ref<BeltItem> item);
    engine::Routine FinalAssembly(engine::Ref<BeltItem> item);
    engine::Routine Scanner(engine::Ref<BeltItem> item);
    engine::Routine Elevator(engine::Ref<BeltItem> item);
    engine::Routine ElevatorSecondPhase();

    // ---- multi-part sequences ----
    engine::Routine MotorAndBody();
    engine::Routine SeatManufacturing();
    engine::Routine SeatInstallation();
    engine::Routine DashboardInstallation();
    engine::Routine Dashboard();

    // ---- sub-module readiness ----
    void MotorAndBodySetReady();
    void SeatInstallingSetReady();
    void DashboardInstallingSetReady();
    void DashboardSetReady(BeltItem& item);

    // ---- shared rules of the sequences ----
    // Milliseconds of the design tables as seconds.
    static double delaySeconds(int milliseconds) { return milliseconds / 1000.0; }
    // A wait of seconds; zero or less waits one frame.
    static engine::WaitAwaiter waitFor(double seconds);
    // numerator / seconds as an animator speed; 1 when seconds is zero or less.
    static float speedFor(double numerator, double seconds);
    // Price of the last Car_Parts row (in table order) of that stage and car (any car when anyCar);
    // none when no row matches.
    static std::optional<int> lastPartPrice(int car, int stage, bool anyCar = false);
    // Sum of the prices of every Car_Parts row of that stage, of that car unless anyCar.
    static int sumPartPrices(int car, int stage, bool anyCar = false);

    // The process sequence for the item at the centre, by station; does nothing on a station that
    // starts nothing for it.
    void dispatch(BeltItem& item);

protected:
    void update() override;
    void onDestroyed() override;
    void AdditionalAwakeActions() override;

private:
    void stationMover(float dt);
    void engineScanStep(float dt);
    void seatPartScanStep(float dt);
    void CheckForEngineNearby();
    void CheckForSeatPartsNearby();
    void takeIntoSeatSlot(BeltItem& item, int slot);
    void multiPartStart();
    // Frees a slot whose sub-module no longer holds an item (it was taken away or destroyed).
    void freeStaleSlots();
    bool startElevatorReturn();

    // The station's buildings row, or none (logged).
    std::shared_ptr<MetricsTypes::buildings> buildingRow() const;
    // Adds 1 to produced and stores the row; the new count, or none when the row is missing.
    std::optional<int> countRun();
    // countRun, then the durability check with the new count.
    void countRunAndCheck();
    void reportStage(const BeltItem& item, int carID = 0) const;
    // Part price of the item's next stage: the last matching row wins, none keeps the price.
    void applyPartPrice(BeltItem& item) const;
    // Send on: to the next waypoint, aimed at output[0] (of `via`, else this station).
    void sendOn(BeltItem& item, WorkshopHandler* via = nullptr) const;
    void putUnderStationParent(BeltItem& item);
    // Counts the run and moves the item to the station's output stage, reporting it.
    void finishStage(BeltItem& item);
    // Raises the lift and puts the item on its platform.
    void raiseOntoLift(BeltItem& item);
    // A press keeps the item's place and heading for what it makes, and starts.
    void startPress(const BeltItem& item);
    void crossFadeAll(const Animators& list, const std::string& state, float seconds) const;
    static void crossFade(const engine::Ref<engine::Animator>& a, const std::string& state, float seconds);
    static void setSpeed(const engine::Ref<engine::Animator>& a, float speed);
    static engine::Animator* animatorOf(const engine::Ref<engine::GameObject>& object);
    static engine::Animator* ownAnimator(BeltItem& item);
    void removeItemFromStation(BeltItem& item);
    static void removeFromBeltItems(const BeltItem* item);
    // Creates an item from a template by name; a missing template gives a bare item (logged).
    BeltItem& createItem(const std::string& resource);
    void faceAlong(BeltItem& item, const glm::vec3& direction) const;
    bool hasItem(const BeltItem& item) const;
    static void setShown(const engine::Ref<engine::GameObject>& object, bool shown);
    static void showRenderer(WorkshopHandler& module, bool shown);
    void raiseWrongPart(const BeltItem& item);

    // Role resolution of the multi-part stations: distinct items of the expected stages.
    struct Roles {
        engine::Ref<BeltItem> first;  // body, car
        engine::Ref<BeltItem> second; // chassis, seat, console
        WorkshopHandler* working = nullptr;
        WorkshopHandler* other = nullptr;
        int otherSlot = 1;
    };
    // The items of the two sub-modules as (first kind, second kind); none, with the wrong part
    // raised, when they are not one item of each.
    std::optional<Roles> resolveRoles(bool (*isFirst)(int stage), int secondStage);
    // Frees both sub-modules and both slots after a join.
    void finishJoin(WorkshopHandler* working, WorkshopHandler* other);

    engine::RoutineHandle elevatorReturn_;
    engine::RoutineHandle sequence_;
};

// Hook of the station animators: when the "Balka" arm of a motor-and-suspension station leaves its
// "Start" state, the caught engine goes into the car.
class AnimatorController {
public:
    static void OnStateExit(engine::Animator& animator, const std::string& state);
    // Registers the hook on an animator of a station template; returns the listener id.
    static int Attach(engine::Animator& animator);
};
