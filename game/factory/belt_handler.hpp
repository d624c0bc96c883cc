#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/ref.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/highlight_effect.hpp"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FactoryManager;
class GateController;
class WorkshopHandler;

// One building of the conveyor line: belts, junctions, stations and their sub-modules, the fixed
// entrance and exit buildings. It owns the items riding on it and hands them downstream.
class BeltHandler : public VornBehavior {
public:
    // Also the building id of the saved layout and the kinds of the build menu.
    enum BeltType {
        Simple = 0,
        Rotator = 1,
        TCross = 2,
        Cross = 3,
        WorkshopBodyPress = 4,
        WorkshopWelding = 5,
        WorkshopAssembly = 6,
        WorkshopPainting = 7,
        WorkshopSuspensionPress = 8,
        WorkshopWheels = 9,
        WorkshopMotorPress = 10,
        WorkshopMotorAndSuspension = 11,
        WorkshopBodyAndMotor = 12,
        WorkshopBodyAndMotorPillar = 13,
        WorkshopFinalAssembly = 14,
        Elevator = 15,
        CrossX3 = 16,
        ElevatorX2 = 17,
        WorkshopSeatManufacturing = 18,
        WorkshopScanner = 19,
        WorkshopSeatInstallation = 20,
        WorkshopSeatInstallationPillar = 21,
        WorkshopMotorAndSuspensionMotorSide = 22,
        WorkshopDashboard = 23,
        WorkshopDashboardPillar = 24,
        WorkshopDashboardInstalling = 25,
        WorkshopDashboardInstallingPillar = 26,
    };
    static constexpr int kBeltTypeCount = 27;

    enum RotatorPosition { Straight = 0, Left = 1, Right = 2 };

    // How CanObjectMoveOnBelt finds its candidates: a uniform grid of cells, or the scan of every
    // item kept as the reference. Verify runs both and counts any disagreement.
    enum class SpacingPath { Grid, AllPairs, Verify };
    static inline SpacingPath spacingPath = SpacingPath::Grid;
    static inline long long spacingMismatches = 0;

    using Points = std::vector<engine::Ref<engine::GameObject>>;
    using Animators = std::vector<engine::Ref<engine::Animator>>;

    BeltType beltType = Simple;
    int entranceID = -1;
    bool entranceIsLocked = true;
    int entranceLevel = 1;
    float entranceDelay = 5.0f;
    RotatorPosition rotatorPosition = Straight;
    Points input;
    Points output;
    engine::Ref<engine::GameObject> centerPoint;
    engine::Ref<engine::GameObject> anchorPoint;
    engine::Ref<engine::GameObject> additionalInputPoint;
    Points rotatorPoints;
    float rotatorAngle = 0.0f;
    engine::Ref<engine::GameObject> arrows;
    Points entranceArrows;
    // DOWNSTREAM neighbours: their input touches one of our outputs; [0] receives the items.
    std::vector<engine::Ref<BeltHandler>> adjacentInput;
    // UPSTREAM neighbours: their output touches one of our inputs.
    std::vector<engine::Ref<BeltHandler>> adjacentOutput;
    std::vector<bool> activeOutputs;
    std::vector<engine::Ref<BeltItem>> objectsOnBelt;
    std::vector<engine::Ref<BeltHandler>> beltHandlers;
    float beltSpeed = 1.0f;
    glm::vec3 beltDirection{0.0f};
    glm::vec3 beltDirection2{0.0f};
    glm::vec3 beltDirection3{0.0f};
    glm::vec3 beltDirection4{0.0f};
    int currentOutputIndex = 0;
    Animators valikAnimators;
    engine::Ref<CellSnapper> cellSnapper;
    Points anchorsForAdditionalCellSnappers;
    std::vector<engine::Ref<CellSnapper>> additionalCellSnappers;
    bool isActive = false;
    bool startingBelt = false;
    std::vector<engine::Ref<HighlightEffect>> highlightEffect;
    bool isSelected = false;
    bool isPlaced = false;
    bool isProcessingItem = false;
    bool isBroken = false;
    bool isOverloaded = false;
    bool isWrongPart = false;
    std::string wrongPartName;
    Points RotatorTypePoints;
    int inputIndex = -1;
    int inputIndex2 = -1;
    int outputIndex = -1;
    bool isExit = false;
    bool isEntrance = false;
    engine::Ref<GateController> gateController;
    Animators animators;
    Animators secondaryAnimators;
    Points secondaryParticles;
    Animators tertiaryAnimators;
    Points tertiaryObjects;
    Animators appearanceAnimation;
    bool slot1Empty = true;
    bool slot2Empty = true;
    bool slot3Empty = true;
    engine::Ref<WorkshopHandler> parentModule;
    engine::Ref<WorkshopHandler> submodule1;
    engine::Ref<WorkshopHandler> submodule2;
    engine::Ref<WorkshopHandler> submodule3;
    int slotNumber = 1;
    engine::Ref<engine::GameObject> exclamationMark;
    engine::Ref<engine::GameObject> lockedSign;
    engine::Ref<engine::GameObject> brokenSign;
    engine::Ref<engine::GameObject> overloadSign;
    engine::Ref<::FactoryManager> factoryManager;
    std::int64_t objectPrice = 1;
    int stagesToAccept = -1;
    int stagesToAccept2 = -1;
    int stagesToAccept3 = -1;
    int UID = 0;
    int dictID = 0;
    int productionDelay = 5000;
    int productionDelay2 = 5000;
    int durability = 10000;
    int productID = 1;
    int productPrice = 1;
    std::string productPrefab;
    float entranceChecker = 0.0f;
    float exitChecker = 0.0f;
    engine::Ref<engine::GameObject> demolition;
    engine::Ref<engine::GameObject> demolition2;
    int stage910Counter = 0;
    bool returnElevatorBack = false;
    HighlightProfile defaultProfile;

    // ---- kinds ----
    // Conveyor piece: kinds 0, 1, 2, 3 and 16.
    static bool IsConveyor(int type);
    bool IsConveyor() const { return IsConveyor(beltType); }
    static bool IsSubmodule(int type);
    // Pillars pass their wrong-part state to their parent: 13, 21, 24, 26.
    static bool IsPillar(int type);
    // This building as the WorkshopHandler it may be (stations and elevators); null otherwise.
    WorkshopHandler* AsWorkshop();
    // A WorkshopHandler handle as a building (null when gone).
    static BeltHandler* AsBelt(const engine::Ref<WorkshopHandler>& w);

    // ---- hand-over ----
    void AddItemToBelt(BeltItem* item);
    void SetIsWrongPart(bool onOff, const std::string& partName, bool specialOverride);
    bool CheckEntrranceItemForDualEntranceWorkshop(BeltItem* item);
    static bool CheckEntranceItemForMultiEntranceWorkshop(BeltItem* item, BeltHandler* next);
    // Hands the waiting item to adjacentInput[0] when it takes it. multiEntrance: run the
    // multi-entrance test; conveyorIncludesMerger: kind 16 counts as a conveyor piece for the
    // wrong-part test. True when the item was handed on.
    bool TryHandOver(BeltItem& item, bool multiEntrance, bool conveyorIncludesMerger);

    // ---- spacing ----
    bool CanObjectMoveOnBelt(BeltItem* item);
    static float MinimumItemSpacing(const BeltItem& first, const BeltItem& second);
    // Moves an item on the floor; every mover goes through here so the spacing grid stays exact.
    static void MoveItem(BeltItem& item, const glm::vec3& delta);
    static void SetItemPosition(BeltItem& item, const glm::vec3& position);

    // ---- activation and neighbours ----
    void CheckPositionAndActivateBeltPublic();
    void CheckPositionAndActivateBelt();
    void FindAdjacentInputAndOutputForBelts();
    // Removes every occurrence of other from both neighbour lists.
    void Unlink(const BeltHandler* other);
    // Unlinks this building from every neighbour (both directions).
    void UnlinkFromNeighbours();
    // Fresh snapshot of every building of the world (beltHandlers); the searches release it when done.
    void TakeSnapshot();
    void ReleaseSnapshot();
    // Drops neighbour handles whose buildings are gone.
    void PruneDeadNeighbours();

    // ---- selection, markers, rollers ----
    void SetSelectedOnOff(bool selected);
    void SetSelectedOnOffPublic(bool selected) { SetSelectedOnOff(selected); }
    void ChangeHighlightProfile(const HighlightProfile& profile);
    void ChangeHighlightProfile(const std::string& name);
    void ArrowsOnOff(bool enable);
    void TurnOnOffBelts(bool enable);
    void EnadbleOrDisableNextBelts(bool enable);
    void EnadbleOrDisableNextBeltsPublic(bool enable) { EnadbleOrDisableNextBelts(enable); }
    // Demolition: sub-modules, tiles, refund (none for a rotation's replacement), items, links, dust
    // left behind, then the object.
    void RemoveBuildingPublic(bool fromRotation);
    void RemoveBuilding(bool fromRotation);

    // ---- entrance side (defined with the gates) ----
    void InitEntranceGate();
    void FindCellSnapper();
    void FindExitGate();
    void EntranceStep();
    void AfterNeighboursEntrance();

    // ---- junctions (junctions.cpp) ----
    void CrossPoints();
    void RotatorPointsNew();
    void TCrossPointsNew();
    void TCrossPoints() { isPlaced = true; }
    void MoveItemsOnTheRotator();
    void MoveItemsOnTheTCross();
    void MoveItemsOnTheCross();
    BeltHandler* GetCrossDestination(const glm::vec3& exit);
    bool AcceptsCrossItem(BeltHandler* next, BeltItem* item);
    bool CrossOutputHasSpace(BeltHandler* next, BeltItem* item, const glm::vec3& exit);
    int FindReadyCrossOutput(BeltItem* item, BeltHandler*& wrongPartDestination);
    static void SetCrossDestination(BeltItem& item, const glm::vec3& destination, int waypoint);

    // ---- movers ----
    void MoveItemsOnTheBelt();
    void EntranceMarkerRefresh(float dt);
    void ExitMarkerRefresh(float dt);

    // Signed angle in degrees from a to b about the vertical; negative when a x b points down.
    static float SignedAngle(const glm::vec3& a, const glm::vec3& b);
    static glm::vec3 PointPosition(const engine::Ref<engine::GameObject>& point);
    // Aims an item at p: distance, destination and direction.
    static void AimItem(BeltItem& item, const glm::vec3& p);

protected:
    void onCreated() override;
    void start() override;
    void update() override;
    void onDestroyed() override;
    virtual void AdditionalAwakeActions() {}

    // The exit's sale of one item.
    void SellAtExit(BeltItem& item);

    // Spacing candidates from every item (reference) or from the grid's cells.
    bool CanMoveAllPairs(BeltItem& item, const glm::vec3& pos);
    bool CanMoveGrid(BeltItem& item, const glm::vec3& pos);
    bool BlockedBy(BeltItem& item, const glm::vec3& pos, BeltItem& other, const glm::vec3& otherPos) const;

    // The item at i, or null when i is past the end or the item is gone (its entry is then dropped).
    BeltItem* liveItemAt(std::size_t i);
    // An item not yet aimed heads for p.
    static void aimIfUnaimed(BeltItem& item, const glm::vec3& p);
};
