#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/game_events.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/highlight_effect.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BeltHandler;
class BeltItem;
class CellSnapper;
class WorkshopHandler;
namespace engine {
class TouchCameraController;
class WorldText;
} // namespace engine

// The controller of a factory scene's floor: taps, the shared lists of items and stations, overload
// checks, scrap and coin piles, zones.
class FactoryManager : public VornBehavior {
public:
    static inline bool inConstructionMode = false;
    static inline bool inMovingMode = false;
    static inline bool inDeconstructionMode = false;
    glm::vec3 movingStartPosition{0.0f};
    float movingRotation = 0.0f;
    int movingBuildingID = 0;
    engine::Ref<engine::GameObject> currentBelt;
    std::vector<engine::Ref<CellSnapper>> cellSnappers;
    engine::TemplateRef beltPrefab{"Conveyor"};
    engine::TemplateRef rotatingPlatform{"Rotating platform 1"};
    engine::TemplateRef wBodyPress{"WorkShops/Workshop_body_press"};
    engine::TemplateRef wWelding{"WorkShops/Workshop_welding"};
    // Materials are sprite paths: the floor picture of an open zone.
    std::string regularFloorMaterial = "WorkShops/Floor/Tile";
    static inline std::string regularFloor;
    static inline std::vector<engine::Ref<BeltItem>> beltItems;
    static inline std::vector<engine::Ref<WorkshopHandler>> workshopHandlers;
    static inline int maxID = 0;
    engine::Ref<engine::TouchCameraController> touchCamera;
    engine::Ref<engine::TouchCameraController> touchInput;
    bool isClicked = false;
    bool externalButtonWasPressed = false;
    float delay = 0.0f;
    engine::Ref<engine::GameObject> camera;
    engine::Ref<BeltHandler> selectedObject;
    static inline bool isGameStarted = false;
    static inline bool areClicksLocked = false;
    static inline int tutorialStep2 = 0;
    static inline int tutorialStep3 = 0;
    static inline int factorySaveGameFloatPointAccuracy = 10000;
    std::vector<engine::Ref<engine::GameObject>> beltsToBuild;
    engine::Ref<engine::GameObject> parking1;
    engine::Ref<engine::GameObject> parking2;
    engine::Ref<engine::GameObject> parking3;
    HighlightProfile glowRed{"red", {230, 40, 40, 255}, true};
    HighlightProfile glowGreen{"green", {40, 220, 80, 255}, true};
    int adsRewardValue = 0;
    float longTapDuration = 0.0f;
    engine::Ref<engine::GameObject> lastClickedObject;
    std::vector<engine::Ref<BeltHandler>> selectedBeltHandlers;
    bool multipleSelectionButtonReleased = false;

    // The UI hit test: while it answers true, presses belong to the HUD and never tap the floor.
    static inline std::function<bool()> isPointerOverUi = [] { return false; };
    // The rewarded-video service, until the ad service exists: called with the outcome listener.
    // Unset, the desktop answer comes at once: the video was closed and pays nothing.
    static inline std::function<void(std::function<void(int status)>)> showRewardedVideo;
    enum AdsEvent { InterstitialShowed = 1, RewardVideoFinished = 2, RewardVideoClosed = 3 };

    // ---- static hooks of the other subsystems ----
    void UpdateBrand();
    void UpdateParkingLevel();
    void OpenZone(int zoneID);
    void TestZoneRemover(int zoneID);
    static void UpdateWorkshopDurability(int UID);
    static void UpdateEntranceGateLevel(int id, int level);
    static void CheckForOverload(int stage);
    static void FixOverloadedWorkshops(int dictID);
    static void RemovePart(const std::string& name);
    // Month end: may drop a scrap pile on a free, visible tile.
    void GenerateGarbage();
    // Year end: drops a pile of coins that pays out after a rewarded video.
    void GenerateRewardedPileOfCoins();

    // ---- layout ----
    // Writes the floor's layout to "factory_save_data"; nothing before the first LoadGame.
    static void SaveGame();
    // Rebuilds the floor from "factory_save_data"; a broken building is logged and skipped.
    void LoadGame();
    // Gives a newly placed building the next UID and a new station its player rows.
    static void SetMaxItemID(BeltHandler& belt);
    // Applies the upgrade levels of dictID (0: every station) and reloads the product of UID.
    static void UpdateWorkshopLevel(int dictID, int UID);
    // LoadGame's work on a given layout text (empty: an empty floor); always ends with the game started.
    void LoadLayout(const std::string& text);

    // ---- automatic junctions and suggested conveyors ----
    // Ghost straight belts on the free neighbour tiles where a belt may join building.
    void DrawBeltsToBuild(BeltHandler& building, bool doNotRemoveBelts);
    void RemoveBeltsToBuild();
    // A bought suggestion at a right angle to the selected belt turns it into a turn platform;
    // one in line with a selected turn platform turns it back into a belt.
    void CheckForBasicTurnPlatform(BeltHandler& clickedObject);
    // A belt whose output runs into the side of a straight belt turns that belt into a T-cross.
    void CheckForTCrossSection(BeltHandler& building);
    // The T-cross fed by building's output becomes a straight belt again.
    void CheckForRemovingTCrossSection(BeltHandler& building);
    void Rotate(bool left);
    void OnRoateLeft();
    void OnRoateRight();

    // ---- build mode ----
    // Creates the placement ghost; dictID -1 picks a conveyor piece by beltType.
    static void BuildWorkshop(int dictID, BeltHandler::BeltType beltType, std::int64_t price);
    void Build();
    void Cancel();
    void MoveBuilding();
    void RemoveBuilding();
    void OnBuild();
    void OnShowBuildButtons();
    void OnCancelBuild();
    void OnRemoveBuilding();
    void OnMoveBuilding();
    static void RemoveBudkaSelection();
    // The long press that enters mass-delete mode, and the picks in it; run every frame.
    void MultipleSelectionCheck();
    // Rebuilds the ghost's anchor tiles and shows green when it may be placed, else red.
    void UpdateCurrentBeltPlacementHighlight();
    // Rebuilds the ghost's anchor tiles; true when its own tile is claimed and every anchor tile free.
    bool CheckGhostPlacement();
    // BuildWorkshop on this floor.
    void CreateGhost(int dictID, BeltHandler::BeltType beltType, std::int64_t price);
    // A tile is free while its marker renders and it lies outside a locked zone.
    static bool IsTileFree(const CellSnapper& tile);
    // The tile nearest to p that is free (on equal distance the later one), else null.
    CellSnapper* NearestFreeTile(glm::vec3 p) const;
    // The first tile less than 2 units from p, else null.
    CellSnapper* TileAt(glm::vec3 p) const;
    // Puts the ghost on tile and claims it when it is free; releases the tile claimed before.
    void PutGhostOn(CellSnapper& tile);
    // The tile the ghost switched off and must give back.
    engine::Ref<CellSnapper> ghostClaim;
    static constexpr float kLongTapSeconds = 2.0f;
    static constexpr float kButtonGuardSeconds = 0.2f;

    // The "factory" section of the state dump.
    nlohmann::ordered_json StateDump() const;

    void InitiateAdsWithReward(int amount);
    void OnAsdShown(int status);

    // A "Flying Coin" (or "Flying Coin Red") label showing value at position.
    static engine::GameObject* ShowFlyingCoin(engine::World& world, glm::vec3 position, std::int64_t value,
                                              bool red);
    // The parts of a label: its text and FlyingCoin.
    static void BuildFlyingCoin(engine::GameObject& root, bool red);

    // The station of the pair that makes `stage` (4 -> 4, 7 -> 5, 8 -> 7, 102 -> 11), else 0.
    static int OverloadStation(int stage);
    // The floor controller of the world, null when none.
    static FactoryManager* Find(engine::World& world);
    // Clears what one floor must not hand to the next: the build modes, the click lock, the item
    // and station lists with the spacing grid, and the started flag that allows saving. Each floor
    // runs it when it is created.
    static void ResetFloorState();
    // Tiles that may receive scrap or a coin pile: free, outside locked zones, on the screen.
    std::vector<CellSnapper*> FreeVisibleTiles() const;

    // The object a tap at the screen point hits (the nearest collider under it), null when none.
    engine::GameObject* RaycastScreen(glm::vec2 screen) const;
    // The floor tile under the screen point, through anything standing on it.
    engine::GameObject* RaycastFloor(glm::vec2 screen) const;
    // What a tap on an object does; the floor's per-frame step calls it on each release.
    void HandleTap(engine::GameObject& hit);

    // Handlers of a tapped building, by its state.
    void TapBuilding(BeltHandler& b);
    // A tap on a selected suggested conveyor buys it, with no money check: unlike the build
    // menu, a belt may take the money below zero.
    void BuySuggestion(BeltHandler& b);

    static constexpr float kRayLength = 1000.0f;
    static constexpr float kLabelHeight = 7.0f;
    static constexpr int kMaxCoinPiles = 3;
    static constexpr int kCoinPileReward = 500;

protected:
    void onCreated() override;
    void start() override;
    void update() override;
    void onDestroyed() override;

private:
    void MoveGhostTo(engine::GameObject& tile);
    void Deselect();
    glm::vec2 screenSize() const;
    void requestPopup(const PopupRequest& request);
    void requestHudMode(HudMode mode);

    bool pressOnUi_ = false;
    int stateSection_ = 0;
    engine::Subscription scrapDrop_;
    engine::Subscription coinPile_;
};

// The floating money label of the templates "Flying Coin" and "Flying Coin Red".
class FlyingCoin : public VornBehavior {
public:
    int value = 0;
    engine::Ref<engine::WorldText> coinText;

    void RemoveCoin();
    static constexpr float kLifetime = 3.0f;
    static constexpr float kRiseSpeed = 2.0f;

protected:
    void start() override;
    void update() override;
};

// A floor tile of a locked zone: it takes the open floor's look once its zone is open.
class ChangeFloor : public VornBehavior {
public:
    int zoneID = -1;
    void ChangeMaterial();

protected:
    void start() override;
};

// The in-scene tutorial markers.
class TutorialGameplayController : public VornBehavior {
public:
    std::vector<engine::Ref<engine::GameObject>> steps;
    static inline int tutorialInGameStep = 0;

    static void ShowStep(int step);
    static void HideSteps();
};
