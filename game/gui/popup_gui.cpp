/*
 * Opens the game's popup windows, reports them to the state dump and releases the floor lock once
 * they are gone. Requests reach the openers by direct call or through two event subscriptions; an
 * opener instantiates its template under a layout container, fills in the window's fields and then
 * starts it, so a window that fails its set-up can be destroyed before it takes the lock. Two
 * requests open no window and go to the HUD as alerts. A timer looks at the containers every
 * second and, when they are empty, unlocks the floor and lets the camera follow again. The timer
 * and the subscriptions start on the first frame and end when the manager is disabled.
 */
#include "game/gui/popup_gui.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/platform/device_id.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"
#include "game/gui/challenge_windows.hpp"
#include "game/gui/construction_window.hpp"
#include "game/gui/gate_popup.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/gui/main_gui.hpp"
#include "game/gui/newspaper_controller.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/rate_windows.hpp"
#include "game/gui/stats_window.hpp"
#include "game/gui/tutorial_controller.hpp"
#include "game/gui/window_style.hpp"
#include "game/gui/workshop_damaged.hpp"
#include "game/gui/workshop_gui.hpp"
#include "game/player/player_data.hpp"
#include "game/services/ads_agent.hpp"

namespace {

// Gives 15 when the global object or its Variables are not there, so the camera can still be set
// to follow again.
float camFollowFactor() {
    if (G::O)
        if (Variables* v = G::O->Variables.get()) return v->CamFollowFactor;
    return 15.0f;
}

// An object without a rectangle counts as 0 high. That keeps it below the 4000 unit scroll limit
// and, as the manager's height, leads the statistics window to its fixed insets.
float rectHeight(const engine::GameObject& o) {
    auto* r = o.getComponent<engine::RectTransform>();
    return r ? r->height() : 0.0f;
}

} // namespace

// The list is kept by hand: a new template member has to be added here too, or its name is absent
// from the result. The welcome-back and legacy quest templates belong to the player data and are
// not in it.
std::vector<std::string> PopupGUI::templateNames() const {
    std::vector<std::string> out;
    for (const engine::TemplateRef* t : {&workshopPrefab,
                                         &gatesPrefab,
                                         &gatesOpenPrefab,
                                         &zoneExpandPrefab,
                                         &workshopDamagedPrefab,
                                         &workshopWrongPartPrefab,
                                         &workshopOverloadedPrefab,
                                         &tutorialPrefab,
                                         &newCompanyPrefab,
                                         &noMoneyPrefab,
                                         &noKeysPrefab,
                                         &settingsPrefab,
                                         &ratePrefab,
                                         &rateGamePrefab,
                                         &storePrefab,
                                         &challengesPrefab,
                                         &storePrefabIpad,
                                         &constructionPrefab,
                                         &statsPrefab,
                                         &questsPrefab,
                                         &newQuestsPrefab,
                                         &newspaperPrefab,
                                         &newspaperPrefabChallengeFail,
                                         &newspaperPrefabChallengeWin,
                                         &managerPrefab,
                                         &showChallengeInfoPopupPrefab})
        out.push_back(t->name);
    return out;
}

// ---- lifecycle ----

void PopupGUI::start() {
    if (G::O) G::O->popupGUI = ref<PopupGUI>();
    // A camera assigned beforehand is kept. Otherwise the object that carries the touch controller
    // is preferred; the global camera is the second choice and may lack that controller, which
    // ScreenUnlocker checks for.
    if (!mainCamera) {
        if (auto* cam = world().findObjectOfType<engine::TouchCameraController>())
            mainCamera = &cam->gameObject();
        else if (G::O && G::O->camera)
            mainCamera = G::O->camera;
    }
    // The id is needed for the log only. An exception from the lookup is caught here so that the
    // timer, the subscriptions and the state section below are still set up.
    try {
        engine::logInfo("DeviceID: {}", engine::deviceId());
    } catch (const std::exception& e) {
        engine::logWarning("DeviceID: unavailable ({})", e.what());
    }
    // The first check comes after one second, then one each second, so a lock left behind by a
    // destroyed window can last about a second longer than the window.
    invokeRepeating("ScreenUnlocker", 1.0, 1.0, [this] { ScreenUnlocker(); });
    subscribe();
    // Zero means that no section is registered, so this manager never holds more than one at a
    // time.
    if (stateSection_ == 0) {
        // The callback holds a Ref instead of this: if it is called after the manager is gone, the
        // section becomes null and no dead object is touched.
        engine::Ref<PopupGUI> self = ref<PopupGUI>();
        stateSection_ = engine::addStateSection("ui", [self] { return self ? self->uiState() : nullptr; });
    }
}

// The section is removed here and not in onDisable, so a manager that is merely disabled still
// appears in the state dump.
void PopupGUI::onDestroyed() {
    if (stateSection_ != 0) engine::removeStateSection(stateSection_);
    stateSection_ = 0;
}

nlohmann::ordered_json PopupGUI::uiState() const {
    nlohmann::ordered_json windows = nlohmann::ordered_json::array();
    // Windows are listed by container, bottom, centre and top, and by child order within each,
    // which need not be the order in which they were opened.
    for (const auto* container : {&layoutBottom, &layoutCenter, &layoutTop}) {
        engine::GameObject* c = container->get();
        if (!c) continue;
        for (engine::GameObject* window : c->children()) {
            if (window->pendingDestroy() || !window->activeInHierarchy()) continue;
            // A window without a GuiWindow, itself or below it, is still listed; its placeholder
            // and closing flags are then false.
            const GuiWindow* w = window->getComponentInChildren<GuiWindow>(true);
            const std::string path = engine::uiPath(*window);
            nlohmann::ordered_json texts = nlohmann::ordered_json::array();
            for (engine::Text* t : engine::visibleTexts(*window))
                texts.push_back(t->shownText());
            nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
            for (engine::GameObject* o : window->descendants()) {
                bool takesTaps = false;
                // ButtonAdvanced is asked first. On an object that has both kinds of button it
                // decides alone, and the plain button's state is not looked at.
                if (auto* b = o->getComponent<ButtonAdvanced>())
                    takesTaps = b->isInteractable();
                else if (auto* plain = o->getComponent<engine::Button>())
                    takesTaps = plain->isInteractable();
                // Cuts the window's own path and the separator after it: for the window "A/B", the
                // button "A/B/Row/Close" is reported as "Row/Close".
                if (takesTaps) buttons.push_back(engine::uiPath(*o).substr(path.size() + 1));
            }
            windows.push_back({{"path", path},
                               {"placeholder", w && w->isPlaceholder()},
                               {"closing", w && w->isClosing()},
                               {"texts", std::move(texts)},
                               {"buttons", std::move(buttons)}});
        }
    }
    // What the tutorial points at now: the HUD's arrows (on their buttons), the build menu's hand
    // (on its entry) and the floor's markers (at their place).
    nlohmann::ordered_json pointers = nlohmann::ordered_json::array();
    if (auto* tutorial = world().findObjectOfType<TutorialGameplayController>(true))
        for (const auto& marker : tutorial->steps) {
            engine::GameObject* m = marker.get();
            if (!m || !m->activeInHierarchy()) continue;
            // A marker with a rectangle and a parent is part of the interface and is reported by
            // the element it sits on. Any other marker is reported by its floor position, x and z,
            // with the height left out.
            if (m->getComponent<engine::RectTransform>() && m->parent()) {
                pointers.push_back({{"on", engine::uiPath(*m->parent())}});
            } else {
                const glm::vec3 at = m->transform().position();
                pointers.push_back({{"at", {at.x, at.z}}});
            }
        }
    // The hand is recognised by its object name alone, so renaming it in a template would drop it
    // from the report. What is reported is its parent, the element it points at.
    for (const auto* container : {&layoutBottom, &layoutCenter, &layoutTop})
        if (engine::GameObject* c = container->get())
            for (engine::GameObject* o : c->descendants())
                if (o->name() == "HelperHand" && o->activeInHierarchy() && o->parent())
                    pointers.push_back({{"on", engine::uiPath(*o->parent())}});
    // The tutorial step is a static value, so it is reported even when the scene has no tutorial
    // controller and the pointers are empty.
    return {{"windows", std::move(windows)},
            {"tutorial",
             {{"step", TutorialGameplayController::tutorialInGameStep}, {"pointers", std::move(pointers)}}}};
}

// Joins several lambdas into one callable with an overload for each request type. It has no
// deduction guide and relies on C++20 to deduce the template arguments from the braces.
template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };

// Both handlers capture this, and the subscriptions are kept in members so that onDisable can end
// them before the manager goes away.
void PopupGUI::subscribe() {
    newspaperRequested_ = GameEvents::newspaperRequested.subscribe([this](const NewspaperRequest& r) {
        ShowNewspaper(r.type, r.id, r.companyName, r.value, r.companyDictID);
    });
    popupRequested_ = GameEvents::popupRequested.subscribe([this](const PopupRequest& request) {
        namespace pr = popup_request;
        // std::visit needs an overload for each alternative of the variant, so a new kind of
        // request without a lambda here does not compile instead of being silently dropped.
        std::visit(Overloaded{
                       [this](const pr::NoMoney&) { ShowNoMoney(); },
                       [this](const pr::NewCompany&) { ShowNewCompany(); },
                       [this](const pr::Tutorial& r) { ShowTutorial(r.step); },
                       [this](const pr::GateUpgrade& r) { ShowGateUpgrade(r.gateID, r.gateType); },
                       [this](const pr::ZoneUnlock& r) { ShowZoneUnlock(r.zoneID); },
                       [this](const pr::Workshop& r) { ShowWorkshopPopup(r.buildingID); },
                       [this](const pr::WorkshopOverloaded& r) { ShowWorkshopOverloaded(r.buildingID); },
                       [this](const pr::WorkshopWrongPart& r) {
                           ShowWorkshopWrongPart(r.buildingID, r.wrongPartName);
                       },
                       [this](const pr::DefectiveNotification&) { ShowDefectiveNotification(); },
                       [this](const pr::ParkingFull&) { ShowParkingFull(); },
                       [this](const pr::IdleBonus& r) { ShowIdleBonus(r.minutesAway); },
                       [this](const pr::LegacyQuestCompleted& r) {
                           ShowLegacyQuestCompleted(r.questID, r.sortID, r.place);
                       },
                   },
                   request);
    });
}

// The timer and both handlers hold a bare this pointer, so all three have to stop here. From then
// on this manager no longer releases the lock by itself.
void PopupGUI::onDisable() {
    cancelInvoke();
    newspaperRequested_.reset();
    popupRequested_.reset();
}

// ---- the lock ----

void PopupGUI::SetClickLock(bool isLock) {
    // The lock has two halves: the blocker object in the scene and a static flag for the floor.
    // The flag changes even when no blocker is set, and being static it outlives this manager.
    if (engine::GameObject* b = clickBlocker.get()) b->setActive(isLock);
    FactoryManager::areClicksLocked = isLock;
}

// Only the destruction waits for the delay; the ad agent is asked at once, while the window still
// exists. Without a global object or an agent the window closes all the same.
void PopupGUI::CloseWindow(engine::GameObject& window, bool showInterstitial, float delay) {
    window.world().destroy(window, delay);
    if (showInterstitial && G::O)
        if (AdsAgent* ads = G::O->AdsAgent.get()) ads->ShowInterstitial();
}

// Works by polling, so it also covers windows that were destroyed without going through Hide. It
// counts the direct children of the containers, whatever component they carry.
void PopupGUI::ScreenUnlocker() {
    int open = 0;
    for (const auto* c : {&layoutCenter, &layoutTop, &layoutBottom})
        if (engine::GameObject* o = c->get()) open += o->childCount();
    if (open != 0 || !mainCamera) return;
    // This runs on every tick without a window, not only after a close. A follow factor set
    // elsewhere is therefore overwritten within about a second unless a window is open.
    SetClickLock(false);
    if (auto* cam = mainCamera->getComponent<engine::TouchCameraController>())
        cam->followFactor = camFollowFactor();
}

// ---- helpers ----

PopupController* PopupGUI::open(const engine::TemplateRef& prefab, engine::GameObject* container) {
    // A null container means the centre one.
    if (!container) container = layoutCenter.get();
    engine::GameObject& window = world().instantiate(prefab, container);
    window.transform().localPosition = {0.0f, 0.0f, 0.0f};
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    // The component is looked for on the template's root object only; one placed on a child does
    // not count.
    PopupController* popup = window.getComponent<PopupController>();
    if (!popup) {
        // A template without a popup component is a template error; close it so the lock holds.
        engine::logError("Template '{}' has no popup component", prefab.name);
        world().destroy(window);
        // Null tells the opener that the window is already being destroyed and that there is
        // nothing left to clean up.
        return nullptr;
    }
    popup->popupGUI = ref<PopupGUI>();
    // Replaces whatever type the template carried. An opener that wants another animation has to
    // set it after open and before Show.
    popup->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreenCenter;
    return popup;
}

// The order is left, top, right, bottom. A negative value moves that edge beyond the container:
// (-50, 200, -50, 100) is 50 wider on each side and leaves 200 free above and 100 below.
void PopupGUI::inset(engine::GameObject& window, float l, float t, float r, float b) {
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    engine::ensureRect(window).setRect(l, t, r, b);
}

float PopupGUI::ownHeight() const {
    return rectHeight(gameObject());
}

// Returns 0 instead of dividing when there is no rectangle or no width. ShowStoreWindow then takes
// the iPad template, since 0 is under its limit of 1.6.
float PopupGUI::ownHeightToWidth() const {
    auto* r = gameObject().getComponent<engine::RectTransform>();
    if (!r || r->width() <= 0.0f) return 0.0f;
    return r->height() / r->width();
}

glm::vec2 PopupGUI::statisticsInsets(float managerHeight, float windowHeight) {
    // With more than 400 units to spare the window is centred and gets 300 more than its own
    // height: 1920 and 1200 give s = (1920 - 1200 - 300) / 2 = 210, leaving 1500. At a difference
    // of exactly 400 or less the fixed pair applies, which also takes 300 in total.
    if (managerHeight - 400.0f > windowHeight) {
        const float s = (managerHeight - windowHeight - 300.0f) * 0.5f;
        return {s, s};
    }
    return {200.0f, 100.0f};
}

// ---- openers ----

void PopupGUI::ShowNoMoney() {
    // When open fails it has already destroyed the window, so Show is not reached and no lock is
    // taken. The other short openers below follow the same pattern.
    if (PopupController* p = open(noMoneyPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowNoKeys() {
    if (PopupController* p = open(noKeysPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowConstruictionWindow() {
    engine::GameObject* container = layoutCenter.get();
    engine::GameObject& window = world().instantiate(constructionPrefab, container);
    window.transform().localPosition = {0.0f, 0.0f, 0.0f};
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    // The build menu is no PopupController: it locks the floor and animates itself.
    auto* menu = window.getComponent<ConstructionWindow>();
    // open would reject this window for lack of a PopupController, so its placing, check and
    // clean-up are repeated here for the other type.
    if (!menu) {
        engine::logError("Template '{}' has no build menu component", constructionPrefab.name);
        world().destroy(window);
        return;
    }
    menu->popupGUI = ref<PopupGUI>();
    inset(window, -window_style::kScreenOverhang, 200, -window_style::kScreenOverhang, 100);
    menu->Show();
    // Read after inset and Show, so that the height is the one the menu has on screen and not that
    // of the bare template.
    const float height = rectHeight(window);
    engine::logInfo("RECT HEIGHT: {}", height);
    // A build menu taller than 4000 units does not scroll.
    if (height > 4000.0f) menu->LockScroll();
}

void PopupGUI::ShowManager() {
    engine::logInfo("ShowManager");
    if (PopupController* p = open(managerPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowChallenges() {
    engine::logInfo("ShowChallenges");
    if (PopupController* p = open(challengesPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowNewQuestsWindow() {
    PopupController* p = open(newQuestsPrefab, layoutCenter.get());
    if (!p) return;
    // Zero insets make the window fill its container exactly, which goes with the full-screen
    // animation chosen next in place of the centred one that open set.
    inset(p->gameObject(), 0, 0, 0, 0);
    p->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreen;
    p->Show();
    if (auto* w = dynamic_cast<NewQuestsWindow*>(p)) w->RenderQuestsBlocks();
}

void PopupGUI::ShowQuestsWindow() {
    PopupController* p = open(questsPrefab, layoutCenter.get());
    if (!p) return;
    inset(p->gameObject(), -window_style::kScreenOverhang, 200, -window_style::kScreenOverhang, 100);
    auto* w = dynamic_cast<QuestsWindow*>(p);
    // The same class also serves as the detail popup in ShowLegacyQuestCompleted. Here it is the
    // full list, and the flag is cleared before Show and the rendering run.
    if (w) w->isPopup = false;
    p->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreen;
    p->Show();
    if (w) w->RenderQuestsBlock();
    const float height = rectHeight(p->gameObject());
    engine::logInfo("RECT HEIGHT: {}", height);
    if (height > 4000.0f && w) w->LockScroll();
}

void PopupGUI::ShowSettings() {
    if (PopupController* p = open(settingsPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowRate() {
    if (PopupController* p = open(ratePrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowRateGamePopup(int RateType) {
    PopupController* p = open(rateGamePrefab, layoutCenter.get());
    if (!p) return;
    p->Show();
    if (auto* rate = dynamic_cast<RateGameController*>(p)) rate->iOSRateWinType = RateType;
}

void PopupGUI::ShowStoreWindow() {
    // The shape of the manager's rectangle picks the template: 1920 by 1080 gives about 1.78 and
    // the normal store, 1024 by 768 gives about 1.33 and the iPad one.
    const float ratio = ownHeightToWidth();
    engine::logInfo("RATIO: {}", ratio);
    if (PopupController* p = open(storeTemplateFor(ratio), layoutCenter.get())) p->Show();
}

void PopupGUI::ShowStatisticsWindow() {
    engine::GameObject& window = world().instantiate(statsPrefab, layoutCenter.get());
    window.transform().localPosition = {0.0f, 0.0f, 0.0f};
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    // The statistics window is no PopupController: it locks the floor and animates itself.
    auto* stats = window.getComponent<StatsWindow>();
    if (!stats) {
        engine::logError("Template '{}' has no statistics window component", statsPrefab.name);
        world().destroy(window);
        return;
    }
    // The insets depend on the window's own height, so they can be worked out only once the
    // instance exists, and they are applied before it is shown.
    const glm::vec2 tb = statisticsInsets(ownHeight(), stats->windowHeight());
    engine::logInfo("bottomSpace: {}", tb.y);
    inset(window, -window_style::kScreenOverhang, tb.x, -window_style::kScreenOverhang, tb.y);
    stats->Show(*this);
}

void PopupGUI::ShowChallengeInfoPopup(int challengeId) {
    PopupController* p = open(showChallengeInfoPopupPrefab, layoutCenter.get());
    if (!p) return;
    // Init comes before Show so that the popup already has its challenge when it appears.
    if (auto* info = dynamic_cast<ChallengeInfoPopup*>(p)) info->Init(challengeId);
    p->Show();
}

void PopupGUI::ShowNewspaper(int newspaperType, int newspaperID, const std::string& companyName,
                             const std::string& value, int companyDictID) {
    engine::logInfo("ShowNewspaper: {}, ID: {}, companyName: {}, value: {}", newspaperType, newspaperID,
                    companyName, value);
    // Types 19 and 18 are the outcomes of a challenge, won and failed, and have their own
    // templates. Any other type uses the common paper, and Init receives the type in each case.
    const engine::TemplateRef& prefab = newspaperType == 19   ? newspaperPrefabChallengeWin
                                        : newspaperType == 18 ? newspaperPrefabChallengeFail
                                                              : newspaperPrefab;
    engine::GameObject& window = world().instantiate(prefab, layoutCenter.get());
    window.transform().localPosition = {0.0f, 0.0f, 0.0f};
    window.transform().localScale = {1.0f, 1.0f, 1.0f};
    auto* paper = window.getComponent<NewspaperController>();
    // Stays false on three paths: no newspaper component, Init returning false and Init throwing.
    // All of them end in the same clean-up below.
    bool shown = false;
    if (!paper) {
        engine::logError("Template '{}' has no newspaper component", prefab.name);
    } else {
        // The texts, the manager and the company id are set before Init, which does the rest;
        // there is no separate Show call for a newspaper.
        paper->companyName = companyName;
        paper->stringValue = value;
        paper->popupGUI = ref<PopupGUI>();
        paper->companyDictID = companyDictID;
        try {
            shown = paper->Init(newspaperType, newspaperID);
        } catch (const std::exception& e) {
            engine::logError("{}: {}", window.name(), e.what());
        }
    }
    if (!shown) {
        // Switched off first so that the unfinished paper is out of sight at once, whenever the
        // destruction itself takes effect.
        window.setActive(false);
        world().destroy(window);
    }
}

void PopupGUI::ShowTutorial(int stepID) {
    engine::logInfo("ShowTutorial: {}", stepID);
    // Factories other than number 0 have no tutorial pages, so the request ends here before
    // anything is instantiated.
    if (!G::O || G::O->getFactoryNumber() != 0) return;
    PopupController* p = open(tutorialPrefab, layoutCenter.get());
    if (!p) return;
    // The page is filled before Show, so a page that fails can be removed without having locked
    // the floor.
    if (auto* tutorial = dynamic_cast<TutorialController*>(p)) {
        try {
            tutorial->StartStep(stepID);
        } catch (const std::exception& e) {
            // A page without its text leaves no window behind that holds the lock.
            engine::logError("Tutorial page {}: {}", stepID, e.what());
            p->gameObject().setActive(false);
            world().destroy(p->gameObject());
            return;
        }
    }
    p->Show();
}

void PopupGUI::ShowNewCompany() {
    engine::logInfo("ShowNewCompany");
    if (PopupController* p = open(newCompanyPrefab, layoutCenter.get())) p->Show();
}

void PopupGUI::ShowGateUpgrade(int gateID, int gateType) {
    engine::logInfo("ShowGateUpgrade: {}", gateID);
    PlayerData* pd = G::playerData();
    // An open gate gets the upgrade window in the bottom container. A closed one, or a game
    // without player data, falls through to the unlock popup in the centre.
    if (pd && pd->GetGateOpen(gateID)) {
        WorkshopGUI* window = openWorkshopWindow(gatesPrefab);
        if (!window) return;
        window->workshopType = 0;
        window->gateID = gateID;
        // The cast does not check the number, so the caller has to pass a valid Spawner::ItemType
        // value.
        window->gateType = static_cast<Spawner::ItemType>(gateType);
        window->ShowGateUpgrade();
        return;
    }
    ShowGateUnlock(gateID);
}

void PopupGUI::ShowGateUnlock(int gateID) {
    engine::logInfo("ShowGateUnlock: {}", gateID);
    // The cast of a null pointer gives null, so the check below also covers a failed open.
    auto* popup = dynamic_cast<GatePopup*>(open(gatesOpenPrefab, layoutCenter.get()));
    if (!popup) return;
    popup->gateID = gateID;
    // The price is filled in before Show, so the popup never appears with the template's own text.
    popup->updatePriceGates();
    popup->Show();
}

void PopupGUI::ShowZoneUnlock(int zoneID) {
    engine::logInfo("ShowZoneUnlock: {}", zoneID);
    auto* popup = dynamic_cast<GatePopup*>(open(zoneExpandPrefab, layoutCenter.get()));
    if (!popup) return;
    // Zones use the same popup class as gates, so gateID carries the zone's id here.
    // updatePriceZones is called after it is set.
    popup->gateID = zoneID;
    // Unlike the gate's price update, this one can fail. The popup is then destroyed before Show,
    // so no lock is taken for it.
    if (!popup->updatePriceZones()) {
        world().destroy(popup->gameObject());
        return;
    }
    popup->Show();
}

WorkshopGUI* PopupGUI::openWorkshopWindow(const engine::TemplateRef& prefab) {
    engine::GameObject& object = world().instantiate(prefab, layoutBottom.get());
    object.transform().localPosition = {0.0f, 0.0f, 0.0f};
    object.transform().localScale = {1.0f, 1.0f, 1.0f};
    auto* window = object.getComponent<WorkshopGUI>();
    // WorkshopGUI windows have their own check here and do not go through open. The caller still
    // has to set the type and ids and to call the window's show method.
    if (!window) {
        engine::logError("Template '{}' has no workshop window component", prefab.name);
        world().destroy(object);
        return nullptr;
    }
    window->popupGUI = ref<PopupGUI>();
    return window;
}

void PopupGUI::ShowWorkshopPopup(int buildingID) {
    engine::logInfo("ShowWorkshopPopup{}", buildingID);
    // These values stand when there is no player data or no building with that id: kind 1 with
    // nothing produced yet.
    int kind = 1;
    int produced = 0;
    // The search does not stop at a match, so if two buildings had the same UID the last one would
    // count.
    if (PlayerData* pd = G::playerData())
        for (const auto& b : pd->buildingsData)
            if (b && b->UID == buildingID) {
                kind = b->workshop_dict_id;
                produced = b->produced;
            }
    // A station that has reached its durability gets the repair popup in place of its normal
    // window. With a durability of 100, 99 produced still opens the workshop and 100 opens the
    // repair.
    if (produced >= StationDurability(kind)) {
        ShowWorkshopRepair(buildingID);
        return;
    }
    WorkshopGUI* window = openWorkshopWindow(workshopPrefab);
    if (!window) return;
    window->workshopType = kind;
    window->buildingID = buildingID;
    window->Show();
}

namespace {

// Opens one of the breakdown popups of a station, set up by init; a set-up that fails closes it.
template <class Init>
void openDamaged(PopupGUI& manager, PopupController* opened, int buildingID, const std::string& wrongPart,
                 Init init) {
    // Null covers an open that failed, so the three breakdown openers can pass its result on
    // unchecked.
    auto* popup = dynamic_cast<WorkshopDamaged*>(opened);
    if (!popup) return;
    // Both fields are set before init runs, so that it can work with the station and part in
    // question.
    popup->buildingID = buildingID;
    popup->wrongPartName = wrongPart;
    // The set-up is a member function pointer, which lets the three breakdown popups share this
    // sequence. It has to take no arguments and return whether the popup can be shown; on false
    // the window goes before Show takes the lock.
    if (!(popup->*init)()) {
        manager.world().destroy(popup->gameObject());
        return;
    }
    popup->Show();
}

} // namespace

void PopupGUI::ShowWorkshopRepair(int buildingID) {
    engine::logInfo("ShowWorkshopRepair: {}", buildingID);
    openDamaged(*this, open(workshopDamagedPrefab, layoutCenter.get()), buildingID, "",
                &WorkshopDamaged::Init);
}

void PopupGUI::ShowWorkshopWrongPart(int buildingID, const std::string& wrongPartName) {
    engine::logInfo("ShowWorkshopWrongPart: {}", buildingID);
    engine::logInfo("wrongPartName: {}", wrongPartName);
    // The part is looked up by its object name in the scene. If it is no longer there, nothing is
    // opened; the check comes before open, so there is no window to remove.
    if (!world().find(wrongPartName)) return;
    openDamaged(*this, open(workshopWrongPartPrefab, layoutCenter.get()), buildingID, wrongPartName,
                &WorkshopDamaged::InitWrongPart);
}

void PopupGUI::ShowWorkshopOverloaded(int buildingID) {
    engine::logInfo("ShowWorkshopOverloaded: {}", buildingID);
    openDamaged(*this, open(workshopOverloadedPrefab, layoutCenter.get()), buildingID, "",
                &WorkshopDamaged::InitOverloaded);
}

// Opens no window and so does not touch the lock: the HUD shows the alert. Without a HUD the
// request is dropped, and ShowParkingFull works the same way.
void PopupGUI::ShowDefectiveNotification() {
    if (MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr) hud->ShowDefectiveAlert();
}

void PopupGUI::ShowParkingFull() {
    engine::logInfo("ShowParkingFull");
    if (MainGUI* hud = G::O ? G::O->mainGUI.get() : nullptr) hud->ShowParkingAlert();
}

void PopupGUI::ShowIdleBonus(int minutesAway) {
    PlayerData* pd = G::playerData();
    engine::GameObject* layout = layoutCenter.get();
    // All three are needed before anything is created: the template's name comes from the player
    // data, and the window needs the centre container as its parent.
    if (!pd || !layout || pd->idlePopup.name.empty()) {
        engine::logWarning("IdleDelay: no popup layout or welcome-back template; the offer waits");
        return;
    }
    engine::GameObject& object = world().instantiate(pd->idlePopup, layout);
    object.transform().localPosition = glm::vec3(0.0f);
    object.transform().localScale = glm::vec3(1.0f);
    // The controller may sit on a child of the template, whereas open accepts it on the root only.
    // That is why the placing and the fields are set here by hand.
    if (IdleBonusController* bonus = object.getComponentInChildren<IdleBonusController>(true)) {
        bonus->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreenCenter;
        bonus->popupGUI = this;
        // The fields above have to be set first, because Init is the last call made here and no
        // Show follows it.
        bonus->Init(minutesAway);
    } else {
        engine::logError("The welcome-back template \"{}\" has no IdleBonusController", pd->idlePopup.name);
    }
}

void PopupGUI::ShowLegacyQuestCompleted(int questID, int sortID, int place) {
    PlayerData* pd = G::playerData();
    engine::GameObject* layout = layoutCenter.get();
    if (!pd || !layout || pd->questPopup.name.empty()) {
        engine::logWarning("The completed quest {} cannot pop up: no quest popup template or layout",
                           questID);
        return;
    }
    engine::GameObject& object = world().instantiate(pd->questPopup, layout);
    object.transform().localPosition = glm::vec3(0.0f);
    object.transform().localScale = glm::vec3(1.0f);
    // Searches the children too, so the QuestsWindow need not be on the template's root.
    QuestsWindow* window = object.getComponentInChildren<QuestsWindow>(true);
    if (!window) {
        engine::logError("The quest popup template \"{}\" has no QuestsWindow", pd->questPopup.name);
        world().destroy(object);
        return;
    }
    window->popupAnimationType = PopupController::PopupAnimationType::WindowFullscreenCenter;
    window->popupGUI = this;
    // The quest's id, number and place are handed over before ShowPopup, which takes none of them
    // as an argument.
    window->QuestID = questID;
    window->QuestNumber = sortID;
    window->QuestPlace = place;
    // This popup is opened on its own and not from a quest list, so it has no main window to refer
    // to.
    window->questMainWindow = nullptr;
    window->ShowPopup(true);
}
