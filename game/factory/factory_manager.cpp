/*
 * Turns pointer input on the factory floor into collecting, selecting and buying, and keeps
 * overload marks, zones, brand signs and random drops up to date. onCreated clears the shared
 * floor state and gathers tiles and camera; start then loads the layout and restores what depends
 * on it. Each tick, update filters out presses that belong to the HUD or to a camera drag, a ray
 * finds the object under the pointer, and HandleTap branches on its tag. Item and station lists
 * are walked through copies where a step may change them. Popups and HUD modes are requested
 * through GameEvents.
 */
#include "game/factory/factory_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/random.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/core/station_ids.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/layout_save.hpp"
#include "game/factory/spacing.hpp"
#include "game/factory/spawner.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>

namespace {

void playSound(const std::string& name) {
    if (G::O)
        if (auto* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot(name);
}

// The tagged object a hit belongs to: the hit object or its nearest tagged ancestor.
engine::GameObject* taggedOwner(engine::GameObject* o) {
    // The ray may hit an untagged child, so the walk climbs until a tag turns up; null means
    // nothing in the chain has one.
    for (; o; o = o->parent())
        if (o->tag() != "Untagged") return o;
    return nullptr;
}

bool anyMode() {
    return FactoryManager::inMovingMode || FactoryManager::inConstructionMode ||
           FactoryManager::inDeconstructionMode;
}

template <class F> void forEachStation(F&& f) {
    auto list = FactoryManager::workshopHandlers; // a step may change the list
    // Refs whose object is gone and stations already queued for destruction are skipped, so f gets
    // a live station.
    for (auto& w : list)
        if (WorkshopHandler* s = w.get())
            if (!s->gameObject().pendingDestroy()) f(*s);
}

void clearOverload(BeltHandler& b) {
    if (auto* w = b.AsWorkshop()) w->SetIsOverloaded(false);
}

void setOverload(BeltHandler& b) {
    if (auto* w = b.AsWorkshop()) w->SetIsOverloaded(true);
}

// Takes an item off its building and the floor list, then destroys it.
void removeItem(BeltItem& item) {
    // This edits beltItems, so callers loop over a copy of that list.
    item.RemoveFromLists();
    item.world().destroy(item.gameObject());
}

} // namespace

// ---------------------------------------------------------------- creation

void FactoryManager::requestPopup(const PopupRequest& request) {
    GameEvents::popupRequested.invoke(&gameObject(), request);
}

void FactoryManager::requestHudMode(HudMode mode) {
    GameEvents::hudModeRequested.invoke(&gameObject(), mode);
}

FactoryManager* FactoryManager::Find(engine::World& world) {
    return world.findObjectOfType<FactoryManager>();
}

// The modes, lists and spacing grid are shared beyond one manager object, so a new floor has to
// empty them before anything registers.
void FactoryManager::ResetFloorState() {
    inConstructionMode = false;
    inMovingMode = false;
    inDeconstructionMode = false;
    areClicksLocked = false;
    beltItems.clear();
    workshopHandlers.clear();
    SpacingGrid::instance().clear();
    isGameStarted = false;
}

void FactoryManager::onCreated() {
    // A scene change in build or mass-delete mode must not lock the next scene.
    ResetFloorState();

    if (G::O && G::O->Metrics) {
        try {
            DataManager& m = *G::O->Metrics;
            // The flag is set before the layout is considered, so this branch is taken once. The
            // default layout is stored only while current_challenge is 0, and it must be in place
            // before start() calls LoadGame.
            if (m.GetVariable("not_first_run").number == 0) {
                m.SetVariable("not_first_run", 1);
                if (m.GetVariable("current_challenge", true).number == 0)
                    m.SetVariable("factory_save_data", SaveGameStruct::DefaultLayout().ToJson());
            }
        } catch (const std::exception& e) {
            engine::logWarning("FactoryManager: first-run check failed: {}", e.what());
        }
    }
    // Filled once per floor; FreeVisibleTiles checks each tile's activity and marker at the time
    // of use.
    cellSnappers.clear();
    for (CellSnapper* c : world().findObjectsOfType<CellSnapper>(true))
        cellSnappers.emplace_back(c);
    touchCamera = world().findObjectOfType<engine::TouchCameraController>(true);
    touchInput = touchCamera;
    if (auto* tc = touchCamera.get()) camera = tc->gameObject().ref();
    // ChangeFloor reads this shared copy and does nothing while it is empty, so it has to be set
    // before zones are reopened.
    regularFloor = regularFloorMaterial;
}

void FactoryManager::start() {
    scrapDrop_ = GameEvents::scrapDropRequested.subscribe([this] { GenerateGarbage(); });
    coinPile_ = GameEvents::coinPileRequested.subscribe([this] { GenerateRewardedPileOfCoins(); });
    // Loading comes after the drop subscriptions and before the zones, brand and parking steps,
    // which work on objects found in the world.
    LoadGame();
    if (PlayerData* p = G::playerData()) {
        p->FactorySceneStarted(gameObject());
        for (int zone : p->takeZonesToRestore())
            OpenZone(zone);
    }
    UpdateBrand();
    if (G::O && G::O->Metrics) {
        try {
            tutorialStep2 = variableInt(G::O->Metrics->GetVariable("tutorial_step2").number);
            tutorialStep3 = variableInt(G::O->Metrics->GetVariable("tutorial_step3").number);
        } catch (const std::exception& e) {
            engine::logWarning("FactoryManager: tutorial steps unreadable: {}", e.what());
        }
    }
    UpdateParkingLevel();
    // Each factory keeps its own sound settings.
    if (G::O)
        if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->ApplySoundMode();
    // 0 means no section is registered, so a section is added at most once at a time. The callback
    // holds a Ref instead of this, and reports null once the manager is gone.
    if (stateSection_ == 0) {
        engine::Ref<FactoryManager> self = ref<FactoryManager>();
        stateSection_ =
            engine::addStateSection("factory", [self] { return self ? self->StateDump() : nullptr; });
    }
}

void FactoryManager::onDestroyed() {
    if (stateSection_ != 0) engine::removeStateSection(stateSection_);
    stateSection_ = 0;
    // No save may happen between this floor and the next floor's load.
    isGameStarted = false;
}

nlohmann::ordered_json FactoryManager::StateDump() const {
    nlohmann::ordered_json out;
    auto& buildings = out["buildings"] = nlohmann::ordered_json::array();
    // The cast is needed because the search is not const; the loop itself only reads. Ghosts and
    // belt suggestions are left out by the isPlaced test.
    for (BeltHandler* b : const_cast<engine::World&>(world()).findObjectsOfType<BeltHandler>()) {
        if (!b->isPlaced) continue;
        glm::vec3 p = b->transform().position();
        nlohmann::ordered_json entry = {{"kind", static_cast<int>(b->beltType)},
                                        {"dictID", b->dictID},
                                        {"position", {p.x, p.y, p.z}},
                                        {"yaw", b->transform().eulerAngles().y},
                                        {"UID", b->UID}};
        // What the upgrades change: a station's process times (ms), its durability and product, its
        // state; an entrance's lock, level and the seconds between two parts.
        if (b->dictID != 0) {
            entry["productionDelay"] = b->productionDelay;
            entry["productionDelay2"] = b->productionDelay2;
            entry["durability"] = b->durability;
            entry["productID"] = b->productID;
            entry["isBroken"] = b->isBroken;
            entry["isOverloaded"] = b->isOverloaded;
            entry["isWrongPart"] = b->isWrongPart;
        }
        if (b->entranceID != -1) {
            entry["entranceID"] = b->entranceID;
            entry["entranceIsLocked"] = b->entranceIsLocked;
            entry["entranceLevel"] = b->entranceLevel;
            entry["entranceDelay"] = b->entranceDelay;
        }
        buildings.push_back(std::move(entry));
    }
    auto& items = out["items"] = nlohmann::ordered_json::array();
    for (auto& r : beltItems)
        if (BeltItem* i = r.get()) {
            glm::vec3 p = i->transform().position();
            items.push_back({{"stage", i->stage}, {"price", i->price}, {"position", {p.x, p.y, p.z}}});
        }
    if (PlayerData* p = G::playerData()) out["money"] = p->money;
    // What the brand signs show.
    auto& signs = out["signs"] = nlohmann::ordered_json::array();
    // Reading the "Logo" child is enough for the report, since UpdateBrand gives "Logo Back" the
    // same sprite.
    for (engine::GameObject* holder : const_cast<engine::World&>(world()).findObjectsWithTag("Logo"))
        if (engine::GameObject* logo = holder->findChild("Logo"))
            if (auto* s = logo->getComponent<engine::SpriteRenderer>()) signs.push_back(s->sprite);
    return out;
}

// ---------------------------------------------------------------- taps

glm::vec2 FactoryManager::screenSize() const {
    return engine::Input::instance().screenSize();
}

// Returns the raw object hit, which may be an untagged child; HandleTap resolves it to its tagged
// owner. Null means no camera or no hit.
engine::GameObject* FactoryManager::RaycastScreen(glm::vec2 screen) const {
    engine::TouchCameraController* tc = touchCamera.get();
    if (!tc) return nullptr;
    engine::Ray ray = engine::Physics::screenPointToRay(tc->screenToWorld(screen));
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(const_cast<engine::World&>(world()), ray, kRayLength + 1.0f,
                                  engine::kAllLayers, hit))
        return nullptr;
    return hit.object;
}

void FactoryManager::update() {
    float dt = world().time().deltaTime;
    // Input is ignored on the tick that uses up the delay too: with 0.05 left and ticks of 0.02,
    // three ticks are skipped and the fourth is handled.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    if (areClicksLocked) return;
    MultipleSelectionCheck();
    // A one-shot flag: it uses up this tick and drops the pending press, so the same touch doesn't
    // also tap the floor.
    if (externalButtonWasPressed) {
        externalButtonWasPressed = false;
        isClicked = false;
        return;
    }
    auto* tc = touchCamera.get();
    // Dropping the press here keeps the release that ends a camera drag from counting as a tap.
    if ((tc && tc->isDragging()) || inDeconstructionMode) {
        isClicked = false;
        return;
    }
    const engine::Pointer& pointer = engine::Input::instance().pointer();
    if (pointer.held()) {
        // A press that begins on the HUD belongs to the HUD. Each press decides afresh: the
        // release of a guarded HUD press never reaches the end of this step to clear it.
        if (pointer.pressedThisTick()) pressOnUi_ = false;
        if (pointer.pressedThisTick() && isPointerOverUi && isPointerOverUi()) {
            isClicked = false;
            pressOnUi_ = true;
            return;
        }
        // Holding only arms the tap; the action waits for the release, which leaves time for a
        // drag to cancel it.
        if (!pressOnUi_) isClicked = true;
        return;
    }
    // Must be worked out before the next line clears pressOnUi_, or a release that began on the
    // HUD would count as a floor tap.
    bool tapped = pointer.releasedThisTick() && isClicked && !pressOnUi_;
    if (pointer.releasedThisTick()) pressOnUi_ = false;
    if (!tapped) return;
    isClicked = false;
    // The press was checked when it began; this covers a pointer that slid onto the HUD before
    // letting go.
    if (isPointerOverUi && isPointerOverUi()) return;
    if (currentBelt) {
        // The ghost itself stands over its tile: look through it for the floor.
        if (engine::GameObject* tile = RaycastFloor(pointer.position())) HandleTap(*tile);
        return;
    }
    if (engine::GameObject* hit = RaycastScreen(pointer.position())) HandleTap(*hit);
}

// Goes through the hits along the ray instead of stopping at the first, and returns the tagged
// owner of the first one that belongs to a floor tile. Null means the ghost stays where it is.
engine::GameObject* FactoryManager::RaycastFloor(glm::vec2 screen) const {
    engine::TouchCameraController* tc = touchCamera.get();
    if (!tc) return nullptr;
    engine::Ray ray = engine::Physics::screenPointToRay(tc->screenToWorld(screen));
    for (auto& hit : engine::Physics::raycastAll(const_cast<engine::World&>(world()), ray.origin,
                                                 ray.direction, kRayLength + 1.0f, engine::kAllLayers))
        if (engine::GameObject* owner = taggedOwner(hit.object); owner && owner->compareTag("Floor"))
            return owner;
    return nullptr;
}

void FactoryManager::HandleTap(engine::GameObject& hitObject) {
    engine::GameObject* hit = taggedOwner(&hitObject);
    if (!hit) return;
    // While a ghost is being placed, a tap can only move it: scrap, coins and buildings don't
    // react until currentBelt is empty.
    if (engine::GameObject* ghost = currentBelt.get()) {
        (void)ghost;
        if (hit->compareTag("Floor")) MoveGhostTo(*hit);
        return;
    }
    if (hit->compareTag("Scrap")) {
        playSound("Demolition");
        // The position is read first because the effect and the label both need it; the scrap
        // itself is destroyed last.
        glm::vec3 at = hit->transform().position();
        if (world().hasTemplate("Demolition")) world().instantiate("Demolition").transform().setPosition(at);
        // Without settings a piece of scrap pays 1.
        int price = G::O && G::O->Settings ? G::O->Settings->garbagePrice : 1;
        ShowFlyingCoin(world(), at + glm::vec3(0, kLabelHeight, 0), price, false);
        if (PlayerData* p = G::playerData()) {
            p->changeMoney(price, true);
            p->questEvent(-1, 0, 0, 0, 1, 0, QuestEventType::ScrapCollected);
        }
        world().destroy(*hit);
        return;
    }
    if (hit->compareTag("Coins Pile")) {
        playSound("Demolition");
        if (world().hasTemplate("Demolition"))
            world().instantiate("Demolition").transform().setPosition(hit->transform().position());
        // The pile goes before the video starts, so it is spent even if the video is closed early
        // and pays nothing.
        world().destroy(*hit);
        InitiateAdsWithReward(kCoinPileReward);
        return;
    }
    if (hit->compareTag("ZoneLocker")) {
        // Locked zones can't be bought while building, moving or demolishing.
        if (anyMode()) return;
        if (auto* zr = hit->getComponentInChildren<ZoneRemover>(true))
            requestPopup(popup_request::ZoneUnlock{zr->zoneID});
        return;
    }
    if (hit->compareTag("Floor")) {
        if (anyMode()) return;
        RemoveBudkaSelection();
        return;
    }
    if (!hit->compareTag("Building")) return;
    BeltHandler* b = hit->getComponent<BeltHandler>();
    // The tag and the handler may sit on different objects, so the parents are searched when the
    // tagged one has no handler. Exits don't react to taps.
    if (!b) b = hit->getComponentInParent<BeltHandler>();
    if (!b || b->isExit) return;
    // A sub-module stands for its station.
    if (BeltHandler::IsSubmodule(b->beltType))
        if (BeltHandler* parent = BeltHandler::AsBelt(b->parentModule)) b = parent;
    TapBuilding(*b);
}

void FactoryManager::Deselect() {
    // The ref is cleared even if its building no longer exists, so no stale selection remains.
    if (BeltHandler* s = selectedObject.get()) s->SetSelectedOnOff(false);
    selectedObject.reset();
}

// A tap has three outcomes. A selected building that isn't placed is a suggestion and gets bought;
// a selected placed one is deselected; one that isn't selected becomes the selection and opens its
// window. An entrance may open its gate window first, and a locked entrance stops there.
void FactoryManager::TapBuilding(BeltHandler& b) {
    if (b.isSelected) {
        if (!b.isPlaced) {
            engine::GameObject* tapped = &b.gameObject();
            // Compares object identity, so an unplaced building that isn't among the current
            // suggestions is ignored and not charged for.
            if (std::any_of(beltsToBuild.begin(), beltsToBuild.end(),
                            [tapped](const engine::Ref<engine::GameObject>& o) { return o.get() == tapped; }))
                BuySuggestion(b);
            return;
        }
        Deselect();
        // Deselect acts on selectedObject, which need not be b, so b's own mark is cleared as
        // well.
        b.SetSelectedOnOff(false);
        RemoveBeltsToBuild();
        requestHudMode(HudMode::Main);
        return;
    }
    if (b.entranceID != -1) {
        // ShowStep(1) stores 2 in tutorialInGameStep, the value BuySuggestion checks for next.
        if (TutorialGameplayController::tutorialInGameStep == 1) {
            TutorialGameplayController::HideSteps();
            TutorialGameplayController::ShowStep(1);
        }
        Spawner* spawner = b.cellSnapper ? b.cellSnapper->gameObject().getComponent<Spawner>() : nullptr;
        int gateType = spawner ? static_cast<int>(spawner->itemType) : 0;
        bool connected = std::any_of(b.adjacentInput.begin(), b.adjacentInput.end(),
                                     [](const engine::Ref<BeltHandler>& n) { return static_cast<bool>(n); });
        // An open gate with no neighbour shows no upgrade window; the tap still selects it, so its
        // belt suggestions can be drawn.
        if (b.entranceIsLocked || connected) requestPopup(popup_request::GateUpgrade{b.entranceID, gateType});
    }
    playSound("Button");
    if (b.entranceID != -1 && b.entranceIsLocked) return;
    // Taken before the deselect and the HUD requests, so that a building destroyed along the way
    // is noticed below and never stored as the selection.
    engine::Ref<BeltHandler> self(&b);
    Deselect();
    requestHudMode(HudMode::Modification);
    // Follows the Modification request on purpose of order: for an entrance the last mode
    // requested is Main.
    if (b.entranceID != -1) requestHudMode(HudMode::Main);
    if (!self) return;
    selectedObject = self;
    b.SetSelectedOnOff(true);
    DrawBeltsToBuild(b, false);

    int step = TutorialGameplayController::tutorialInGameStep;
    if (step == 31 || step == 41) {
        // The tutorial advances only if a pointer stands within 5 units of this building, half a
        // tile, and the player doesn't have the station in question yet.
        bool pointerNear = false;
        for (engine::GameObject* p : world().findObjectsWithTag("Pointer"))
            if (glm::distance(p->transform().position(), b.transform().position()) < 5.0f) pointerNear = true;
        PlayerData* pd = G::playerData();
        int station = step == 31 ? StationID::Welding : StationID::Assembly;
        if (pointerNear && pd && !pd->CheckWorkshop(station)) {
            TutorialGameplayController::HideSteps();
            TutorialGameplayController::ShowStep(7);
            // Must follow ShowStep(7), which sets the counter to 8; this puts 32 or 42 in its
            // place.
            TutorialGameplayController::tutorialInGameStep = step + 1;
        }
    }
    // For these three stations suggestions are also drawn from each submodule that exists, not
    // just from the main body.
    if (b.dictID == StationID::BodyAndMotor || b.dictID == StationID::SeatInstallation ||
        b.dictID == StationID::DashboardInstalling) {
        if (BeltHandler* s1 = BeltHandler::AsBelt(b.submodule1)) DrawBeltsToBuild(*s1, true);
        if (BeltHandler* s2 = BeltHandler::AsBelt(b.submodule2)) DrawBeltsToBuild(*s2, true);
    }
    if (b.dictID != 0) {
        // One window at most opens: overload comes before a wrong part, and the plain station
        // window is the fallback.
        if (b.isOverloaded)
            requestPopup(popup_request::WorkshopOverloaded{b.UID});
        else if (b.isWrongPart)
            requestPopup(popup_request::WorkshopWrongPart{b.UID, b.wrongPartName});
        else
            requestPopup(popup_request::Workshop{b.UID});
    }
    // Comes last so that Main replaces the Modification mode requested earlier for a broken
    // building.
    if (b.isBroken) requestHudMode(HudMode::Main);
}

// Turns a suggested belt into a real one: charge, number, activate, check the crossings, then
// clear the selection and the other suggestions. The price is 15 when there are no settings.
void FactoryManager::BuySuggestion(BeltHandler& b) {
    const int price = G::O && G::O->Settings ? G::O->Settings->simpleBeltPrice : 15;
    PlayerData* p = G::playerData();
    if (TutorialGameplayController::tutorialInGameStep == 2) {
        TutorialGameplayController::HideSteps();
        // HideSteps leaves the counter alone, so it is moved from 2 to 3 here.
        ++TutorialGameplayController::tutorialInGameStep;
    }
    if (p) p->changeMoney(-price, false);
    SetMaxItemID(b);
    b.SetSelectedOnOff(false);
    b.CheckPositionAndActivateBeltPublic();
    CheckForTCrossSection(b);
    CheckForBasicTurnPlatform(b);
    inConstructionMode = false;
    currentBelt.reset();
    playSound("Build");
    // The entry animation plays on the first live animator only.
    for (auto& a : b.animators)
        if (a) {
            a->crossFade("ComeIn", 0.0f);
            break;
        }
    Deselect();
    // The bought belt must leave beltsToBuild before RemoveBeltsToBuild runs, or it would be
    // cleared away with the suggestions nobody chose.
    engine::GameObject* bought = &b.gameObject();
    std::erase_if(beltsToBuild,
                  [bought](const engine::Ref<engine::GameObject>& o) { return o.get() == bought; });
    RemoveBeltsToBuild();
    requestHudMode(HudMode::Main);
    // Saving waits until the new belt is active and the unused suggestions have been dealt with.
    SaveGame();
}

// ---------------------------------------------------------------- rewarded pile

void FactoryManager::InitiateAdsWithReward(int amount) {
    // The amount is kept in the manager until the video reports its status, because the listener
    // receives only that status.
    adsRewardValue = amount;
    engine::Ref<FactoryManager> self = ref<FactoryManager>();
    // Holds a Ref because the video may outlast this floor; a late report then finds no manager
    // and pays nothing.
    auto listener = [self](int status) {
        if (FactoryManager* fm = self.get()) fm->OnAsdShown(status);
    };
    if (showRewardedVideo)
        showRewardedVideo(listener);
    else
        listener(RewardVideoClosed);
}

void FactoryManager::OnAsdShown(int status) {
    if (status == InterstitialShowed) return;
    // Closing the video early or merely showing an ad pays nothing.
    if (status == RewardVideoFinished)
        if (PlayerData* p = G::playerData()) p->changeMoney(adsRewardValue, false);
}

// ---------------------------------------------------------------- labels

engine::GameObject* FactoryManager::ShowFlyingCoin(engine::World& world, glm::vec3 position,
                                                   std::int64_t value, bool red) {
    const char* name = red ? "Flying Coin Red" : "Flying Coin";
    engine::GameObject* obj = nullptr;
    // Uses the template if the world has one; otherwise an equivalent label is built in code, so a
    // label appears either way.
    if (world.hasTemplate(name)) {
        obj = &world.instantiate(name);
    } else {
        obj = &world.createObject(name);
        BuildFlyingCoin(*obj, red);
    }
    obj->transform().setPosition(position);
    // The number has to be set before the coin's start() runs, since that is where it becomes
    // text.
    if (auto* coin = obj->getComponent<FlyingCoin>()) coin->value = static_cast<int>(value);
    return obj;
}

void FactoryManager::BuildFlyingCoin(engine::GameObject& root, bool red) {
    auto& text = root.addComponent<engine::WorldText>();
    text.size = 4.0f;
    text.colour = red ? engine::Rgba{230, 60, 50, 255} : engine::Rgba{250, 205, 40, 255};
    text.sortingOrder = 100;
    auto& coin = root.addComponent<FlyingCoin>();
    // The text is a component of the same object, so the coin and its label live and die together.
    coin.coinText = &text;
}

// The text is written once, so a later change to value won't show. The coin then removes itself
// after kLifetime, with no help from its creator.
void FlyingCoin::start() {
    if (auto* t = coinText.get()) t->text = std::to_string(value);
    invoke("RemoveCoin", kLifetime, [this] { RemoveCoin(); });
}

void FlyingCoin::update() {
    // Rises towards the viewer; seen from above it drifts up the screen.
    transform().translate(
        {0.0f, kRiseSpeed * world().time().deltaTime, kRiseSpeed * world().time().deltaTime});
}

void FlyingCoin::RemoveCoin() {
    world().destroy(gameObject());
}

// ---------------------------------------------------------------- overload

int FactoryManager::OverloadStation(int stage) {
    // Maps an item's stage to the dictID of the station it piles up for, for example stage 7 to
    // station 5. 0 means that no station is watched for that stage.
    switch (stage) {
    case 4:
        return 4;
    case 7:
        return 5;
    case 8:
        return 7;
    case 102:
        return 11;
    default:
        return 0;
    }
}

namespace {
// The reverse of OverloadStation, found by trying its stages: station 7 gives 8, station 6 gives
// -1. A stage added to the switch must be added to this list too.
int stageOfStation(int dictID) {
    for (int stage : {4, 7, 8, 102})
        if (FactoryManager::OverloadStation(stage) == dictID) return stage;
    return -1;
}
} // namespace

void FactoryManager::CheckForOverload(int stage) {
    int station = OverloadStation(stage);
    if (station == 0 || !G::O || !G::O->Dictionary) return;
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<DictTypes::Workshops>(station, exists);
    if (!exists || !row) {
        engine::logWarning("CheckForOverload: no Workshops row {}", station);
        return;
    }
    // Items already queued for destruction don't count, so a check made right after a removal sees
    // the new total.
    long count = std::count_if(beltItems.begin(), beltItems.end(), [stage](const engine::Ref<BeltItem>& i) {
        return i && !i->gameObject().pendingDestroy() && i->stage == stage;
    });
    // The limit itself is still allowed: with overload_num 5, five items are fine and the sixth
    // overloads the station.
    bool overloaded = count > row->overload_num;
    // The count covers the whole floor, so all stations of this kind are marked or cleared
    // together.
    forEachStation([&](BeltHandler& s) {
        if (s.dictID != station) return;
        if (overloaded)
            setOverload(s);
        else if (s.isOverloaded)
            clearOverload(s);
    });
}

// Clears the marks and then the cause. Of the matching items, those lying on a building with
// dictID 0 are destroyed; items inside a station or without a building stay.
void FactoryManager::FixOverloadedWorkshops(int dictID) {
    int stage = stageOfStation(dictID);
    if (stage < 0) return;
    forEachStation([&](BeltHandler& s) {
        if (s.dictID == dictID) clearOverload(s);
    });
    // A copy, because removeItem takes entries out of beltItems during the loop.
    auto items = beltItems;
    for (auto& r : items) {
        BeltItem* i = r.get();
        if (!i || i->stage != stage) continue;
        BeltHandler* on = i->currentBeltHandler.get();
        if (on && on->dictID == 0) removeItem(*i);
    }
}

// Destroys each listed item with this object name, then lifts the wrong-part mark from every
// marked building, whatever part caused it. A failed removal is logged and the marks are still
// lifted.
void FactoryManager::RemovePart(const std::string& name) {
    engine::logInfo("RemovePart: {}", name);
    try {
        auto items = beltItems;
        for (auto& r : items)
            if (BeltItem* i = r.get(); i && i->gameObject().name() == name) removeItem(*i);
    } catch (const std::exception& e) {
        engine::logError("REMOVE PART FAILED: {}", e.what());
    }
    if (!engine::World::hasCurrent()) return;
    for (BeltHandler* b : engine::World::current().findObjectsOfType<BeltHandler>())
        if (b->isWrongPart) b->SetIsWrongPart(false, "", true);
}

void FactoryManager::UpdateWorkshopDurability(int UID) {
    forEachStation([&](BeltHandler& s) {
        // Ghosts are passed over, so only the placed station with this UID is checked again.
        if (s.UID == UID && s.isPlaced)
            if (auto* w = s.AsWorkshop()) w->DurabilityCheck(0);
    });
}

// The level argument is not used: InitEntranceGate reads the level from player data, which must
// therefore be updated before this call.
void FactoryManager::UpdateEntranceGateLevel(int id, int /*level*/) {
    if (!engine::World::hasCurrent()) return;
    for (BeltHandler* b : engine::World::current().findObjectsOfType<BeltHandler>(true))
        if (b->entranceID == id) b->InitEntranceGate();
}

// ---------------------------------------------------------------- floor events

std::vector<CellSnapper*> FactoryManager::FreeVisibleTiles() const {
    std::vector<CellSnapper*> out;
    engine::TouchCameraController* tc = touchCamera.get();
    glm::vec2 screen = screenSize();
    for (auto& t : cellSnappers) {
        CellSnapper* c = t.get();
        // isRendered doubles as the free flag, so occupied tiles drop out here along with inactive
        // ones.
        if (!c || !c->isRendered || !c->gameObject().activeInHierarchy()) continue;
        // Tiles that carry a ChangeFloor belong to a zone and never receive drops, even after the
        // zone opens.
        if (c->gameObject().getComponent<ChangeFloor>()) continue;
        // Without a camera the screen test is skipped and each free tile counts as visible. Tiles
        // exactly on the screen edge are kept.
        if (tc) {
            glm::vec2 s = tc->worldToScreen(c->transform().position());
            if (s.x < 0 || s.y < 0 || s.x > screen.x || s.y > screen.y) continue;
        }
        out.push_back(c);
    }
    return out;
}

void FactoryManager::GenerateGarbage() {
    engine::logInfo("GenerateGarbage");
    float draw = engine::Random::rangeFloat(0.0f, 100.0f);
    float probability = G::O && G::O->Settings ? G::O->Settings->garbageProbability : 10.0f;
    // The probability is a percentage: with the fallback of 10, a draw of 7 goes on and a draw of
    // 40 stops, so about one request in ten leaves scrap.
    if (draw > probability) return;
    engine::logInfo("1");
    auto tiles = FreeVisibleTiles();
    engine::logInfo("2");
    if (tiles.empty() || !world().hasTemplate("Scrap")) return;
    engine::logInfo("3");
    // Relies on rangeInt leaving out its upper bound, and on the check above for an empty list.
    CellSnapper* tile =
        tiles[static_cast<std::size_t>(engine::Random::rangeInt(0, static_cast<int>(tiles.size())))];
    world().instantiate("Scrap").transform().setPosition(tile->transform().position());
    engine::logInfo("4");
}

void FactoryManager::GenerateRewardedPileOfCoins() {
    // Piles still lying on the floor count towards the limit, so ignored ones hold back new ones.
    // Unlike scrap, there is no random draw.
    if (static_cast<int>(world().findObjectsWithTag("Coins Pile").size()) >= kMaxCoinPiles) return;
    auto tiles = FreeVisibleTiles();
    if (tiles.empty() || !world().hasTemplate("CoinsPile")) return;
    CellSnapper* tile =
        tiles[static_cast<std::size_t>(engine::Random::rangeInt(0, static_cast<int>(tiles.size())))];
    world().instantiate("CoinsPile").transform().setPosition(tile->transform().position());
}

void FactoryManager::OpenZone(int zoneID) {
    engine::logInfo("OpenZone: {}", zoneID);
    // 0 stands for no zone, so objects left at that id are not opened by accident.
    if (zoneID == 0) return;
    // Removers go first, then the floor tiles of the same zone get their regular picture. Player
    // data isn't touched, so whoever opens a zone for good must record it separately.
    for (ZoneRemover* z : world().findObjectsOfType<ZoneRemover>(true))
        if (z->zoneID == zoneID) z->OpenZone();
    for (ChangeFloor* f : world().findObjectsOfType<ChangeFloor>(true))
        if (f->zoneID == zoneID) f->ChangeMaterial();
}

void FactoryManager::TestZoneRemover(int zoneID) {
    // Records the zone once, so repeated calls add no second entry, and then opens it in the
    // scene.
    if (PlayerData* p = G::playerData(); p && !p->GetZoneOpen(zoneID)) p->InsertZoneOpen(zoneID);
    OpenZone(zoneID);
}

void FactoryManager::UpdateBrand() {
    PlayerData* p = G::playerData();
    if (!p) return;
    const std::string sprite = brandLogo(p->player_brand);
    // A brand without a logo leaves the signs as they are instead of blanking them.
    if (sprite.empty()) return;
    for (engine::GameObject* holder : world().findObjectsWithTag("Logo"))
        for (const char* child : {"Logo", "Logo Back"})
            if (engine::GameObject* c = holder->findChild(child))
                if (auto* s = c->getComponent<engine::SpriteRenderer>()) s->sprite = sprite;
}

void FactoryManager::UpdateParkingLevel() {
    if (!parking1 || !parking2 || !parking3) return;
    parking1->setActive(false);
    parking2->setActive(false);
    parking3->setActive(false);
    parking3->setActive(true);
}

// ---------------------------------------------------------------- zone tiles and tutorial

void ChangeFloor::start() {
    // Covers tiles that start after their zone was opened; OpenZone handles those already present
    // at that moment.
    if (PlayerData* p = G::playerData(); p && p->GetZoneOpen(zoneID)) ChangeMaterial();
}

void ChangeFloor::ChangeMaterial() {
    if (FactoryManager::regularFloor.empty()) return;
    // The floor picture is the tile's "Ground"; the tile's own renderer is its free-cell marker.
    engine::GameObject* ground = gameObject().findChild("Ground");
    // A tile without a "Ground" child falls back to its own renderer.
    if (auto* s = (ground ? *ground : gameObject()).getComponent<engine::SpriteRenderer>())
        s->sprite = FactoryManager::regularFloor;
}

void TutorialGameplayController::ShowStep(int step) {
    // The counter runs one ahead of the index shown: ShowStep(1) stores 2. It is set even when
    // there is no world, controller or such step. Earlier steps stay visible, so callers run
    // HideSteps first.
    tutorialInGameStep = step + 1;
    if (!engine::World::hasCurrent()) return;
    auto* c = engine::World::current().findObjectOfType<TutorialGameplayController>(true);
    if (c && step >= 0 && step < static_cast<int>(c->steps.size()))
        if (auto* m = c->steps[static_cast<std::size_t>(step)].get()) m->setActive(true);
}

// Hides the pictures only; tutorialInGameStep keeps its value for the caller to advance.
void TutorialGameplayController::HideSteps() {
    if (!engine::World::hasCurrent()) return;
    if (auto* c = engine::World::current().findObjectOfType<TutorialGameplayController>(true))
        for (auto& s : c->steps)
            if (auto* m = s.get()) m->setActive(false);
}
