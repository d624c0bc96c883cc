/*
 * Keeps a factory scene's HUD in step with the game and runs the automatic repair of broken
 * stations. start() publishes the HUD, copies the quest rows and subscribes to the game events,
 * whose handlers refresh the labels, marks, buttons and alerts. A refresh reads the player data,
 * metrics and dictionary tables again, so the order of notices matters little. The repair alerts
 * form a chain of timed calls tied together by isAlertShowed, repairInProgress and repairing_. The
 * button handlers mostly pass the tap on to the popup layer.
 */
#include "game/gui/main_gui.hpp"
#include "game/gui/challenge_windows.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/clock.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/window_animator.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/scene_loader.hpp"
#include "game/core/settings.hpp"
#include "game/core/ui_text_target.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/gui/popup_gui.hpp"
#include "game/gui/window_style.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <glm/geometric.hpp>

#include <cmath>
#include <map>

namespace {

PopupGUI* popupGUI() {
    return G::O ? G::O->popupGUI.get() : nullptr;
}
Kronos* kronos() {
    return G::O ? G::O->Kronos.get() : nullptr;
}

// A per-factory (or, with direct, shared) variable as an integer.
int intVariable(const std::string& name, bool direct = false) {
    // With direct set the name is read as a variable shared by the factories, which is how
    // current_challenge is kept; the quest variables belong to one factory.
    return variableInt(metricsDb().GetVariable(name, direct).number);
}

std::string localized(const std::string& key) {
    // Without the globals or the localization manager the key itself is shown.
    if (G::O)
        if (LocalizationManager* l = G::O->L10n.get()) return l->GetText(key);
    return key;
}

// The last row of the new quest rows with that place and sort id.
std::shared_ptr<DictTypes::Quest_New>
lastQuestRow(const std::vector<std::shared_ptr<DictTypes::Quest_New>>& rows, int place, int sortId) {
    // The scan does not stop at the first match, so a later row overrides an earlier one. The
    // result is null when nothing matches.
    std::shared_ptr<DictTypes::Quest_New> found;
    for (const auto& r : rows)
        if (r && r->place == place && r->sort_id == sortId) found = r;
    return found;
}

int questTarget(const DictTypes::Quest_New& row) {
    // A quest of type 13 is complete at a progress of 1, whatever its target_number says; the bar
    // and the completion check both go through here so that they agree.
    return row.type == 13 ? 1 : row.target_number;
}

// progress / target, 0 when the target is not positive.
float fillOf(int progress, int target) {
    return target > 0 ? static_cast<float>(static_cast<double>(progress) / static_cast<double>(target))
                      : 0.0f;
}

void playAlert(engine::GameObject* alert, std::string_view state) {
    if (!alert) return;
    // An alert without an animator gets one on its first play, and later plays reuse it.
    auto* anim = alert->getComponent<engine::WindowAnimator>();
    if (!anim) anim = &alert->addComponent<engine::WindowAnimator>();
    anim->play(state);
}

} // namespace

void setLabel(engine::GameObject* label, const std::string& text) {
    if (!label) return;
    // UITextTarget takes precedence: when an object has both components, its engine::Text is not
    // written here. An object with neither is left alone.
    if (auto* t = label->getComponent<UITextTarget>()) {
        t->setText(text);
        return;
    }
    if (auto* t = label->getComponent<engine::Text>()) t->setText(text);
}

std::string labelText(const engine::GameObject* label) {
    if (!label) return {};
    if (auto* t = label->getComponent<engine::Text>()) return t->text;
    return {};
}

// ---- ChallengeInfoBlock ----

void ChallengeInfoBlock::Init(int challengeId) {
    auto m = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(challengeId);
    // A time map counts the months it has been played, out of all its years' months.
    const bool months = challenge_rules::countsMonths(*m);
    // Stays 0 when the challenge has no row yet; with several rows for it the last one counts.
    std::int64_t v = 0;
    for (const auto& row : metricsDb().GetTableData<MetricsTypes::challenges>())
        if (row->challenge_id == challengeId) v = months ? row->month : row->current_value;
    setLabel(yearNumber.get(), std::to_string(m->target_year + 2022));
    setLabel(currentNumber.get(), std::to_string(v));
    // Chooses the target in this order: months for a time map, then a stage count, then money. A
    // time map with a target_year of 2 gives 24 months, and its year label reads 2024.
    const std::int64_t target = months                ? 12 * static_cast<std::int64_t>(m->target_year)
                                : m->stage_number > 0 ? static_cast<std::int64_t>(m->stage_number)
                                                      : m->target_money;
    setLabel(targetNumber.get(), "/ " + std::to_string(target));
    if (m->target_stage > 0) {
        std::string pic;
        bool found = false;
        // The last part row of the target stage supplies the picture. With no such row the image
        // keeps the sprite it had.
        for (const auto& part : dictionaryDb().GetTableData<DictTypes::Car_Parts>())
            if (part->Stage == m->target_stage) {
                pic = part->Pic.value_or("");
                found = true;
            }
        if (found)
            if (engine::UiImage* img = challengeImage.get()) img->sprite = "WorkShops/Upgrade/" + pic;
    }
}

// ---- MainGUI: start and frame ----

const char* MainGUI::modeName(GUIMode mode) {
    switch (mode) {
    case GUIMode::Main:
        return "Main";
    case GUIMode::Construction:
        return "Construction";
    case GUIMode::Modification:
        return "Modification";
    case GUIMode::MassDelete:
        return "MassDelete";
    }
    return "Unknown";
}

// The order matters: qdData has to be filled before UpdateQuestStatus, which looks up the main
// quest in it, and the subscriptions come before UpdateDate so that a dateChanged raised from then
// on reaches the month and year labels.
void MainGUI::start() {
    if (G::O) G::O->mainGUI = ref<MainGUI>();
    if (PlayerData* pd = G::playerData()) qdData = pd->qdData;
    Kronos* k = kronos();
    subscribe();

    UpdateData();
    UpdateQuestStatus();
    if (k) k->UpdateDate();

    // A ratio of 2 is assumed until the rectangle has a width, which gives full scale. A HUD 1500
    // high and 1000 wide has a ratio of 1.5 and shrinks the column to 0.75.
    if (engine::GameObject* column = rightButtonsContainer.get()) {
        float ratio = 2.0f;
        if (auto* r = gameObject().getComponent<engine::RectTransform>())
            if (r->width() > 0.0f) ratio = r->height() / r->width();
        const float s = rightColumnScale(ratio);
        column->transform().localScale = {s, s, 1.0f};
    }
    window_style::setShown(fpsText, showFPS);
    UpdateButtons();

    if (PlayerData* pd = G::playerData()) {
        // d is the number of seconds left until tempManagerTill, negative once that moment has
        // passed. The mark waits for the pause to run out too: with 180 minutes, d must be below
        // -10800.
        const std::int64_t d = pd->tempManagerTill - engine::Clock::unixSeconds();
        const int wait = G::O && G::O->Settings ? G::O->Settings->freeManagerWaitMinutes : 180;
        window_style::setShown(managerNotification, d < 1 && d < -60 * static_cast<std::int64_t>(wait));
    }
}

void MainGUI::subscribe() {
    // The old handles are dropped before new ones are collected. The handlers capture this, so the
    // handles are kept in a member of the HUD they call into.
    subscriptions_.clear();
    auto add = [this](engine::Subscription s) { subscriptions_.push_back(std::move(s)); };
    add(GameEvents::moneyChanged.subscribe([this] { UpdateData(); }));
    add(GameEvents::keysChanged.subscribe([this] { UpdateData(); }));
    add(GameEvents::dateChanged.subscribe([this](int month, int year) {
        setLabel(monthValueText.get(), Kronos::monthName(month));
        setLabel(yearValueText.get(), std::to_string(year));
        UpdateButtons();
    }));
    add(GameEvents::hudMarkChanged.subscribe([this](HudMark mark, bool shown) {
        switch (mark) {
        case HudMark::FreeCoins:
            Kronos::SafeSetActive(freeCoinNotification.get(), shown, "freeCoinNotification");
            break;
        case HudMark::Manager:
            Kronos::SafeSetActive(managerNotification.get(), shown, "managerNotification");
            break;
        case HudMark::Prize:
            Kronos::SafeSetActive(exclBullet.get(), shown, "exclBullet");
            break;
        }
    }));
    add(GameEvents::questStatusChanged.subscribe([this] { UpdateQuestStatus(); }));
    add(GameEvents::hudModeRequested.subscribe([this](HudMode mode) { SetGUIMode(mode); }));
    add(GameEvents::workshopNameShown.subscribe([this](int dictID) { ShowWorkshopName(dictID); }));
    add(GameEvents::workshopNameHidden.subscribe([this] { HideWorkshopName(); }));
    add(GameEvents::selectionCountChanged.subscribe(
        [this](int count) { setLabel(objectsSelectedValue.get(), std::to_string(count)); }));
    add(GameEvents::constructionRequested.subscribe([this] { onConstructionClick(); }));
    add(GameEvents::stationDamaged.subscribe([this](int dictID) { ShowDamagedAlert(dictID); }));
    add(GameEvents::stationRepaired.subscribe([this] { HideDamagedAlert(); }));
}

void MainGUI::update() {
    if (!showFPS) return;
    // Moves a tenth of the way to the last frame's time, so one slow frame hardly shifts the
    // reading. A steady 0.016 seconds reads as 63, since 62.5 is rounded up. The test below keeps
    // a zero time out of the division.
    deltaTime += (world().time().deltaTime - deltaTime) * 0.1f;
    if (deltaTime > 0.0f)
        setLabel(fpsText.get(), std::to_string(static_cast<int>(std::ceil(1.0f / deltaTime))));
}

// ---- modes ----

void MainGUI::SetGUIMode(GUIMode mode) {
    engine::logInfo("SetGUIMode: {}", modeName(mode));
    currentMode = mode;
    std::vector<engine::Ref<engine::GameObject>>* sets[4] = {&GUIModeElements1, &GUIModeElements2,
                                                             &GUIModeElements3, &GUIModeElements4};
    // The mode's numeric value picks its set, so the values of HudMode must stay in the order of
    // GUIModeElements1 to 4. A value outside 0 to 3 is stored in currentMode but changes nothing
    // on screen.
    const int on = static_cast<int>(mode);
    if (on < 0 || on > 3) return;
    auto switchSet = [](std::vector<engine::Ref<engine::GameObject>>& set, bool shown) {
        for (auto& o : set)
            window_style::setShown(o, shown);
    };
    // Off first (set 4, 1, 2, 3 without the one going on), then the set going on.
    for (int i : {3, 0, 1, 2})
        if (i != on) switchSet(*sets[i], false);
    // Comes after the hiding, so an object listed in several sets ends up shown whenever the new
    // mode includes it.
    switchSet(*sets[on], true);
    engine::GameObject* broken = brokenAlert.get();
    switch (mode) {
    case GUIMode::Main:
        window_style::setShown(workshopName, false);
        // Brings back an alert that Construction or Modification hid while it was still due.
        if (isAlertShowed && broken) broken->setActive(true);
        window_style::setShown(objectsSelected, false);
        break;
    case GUIMode::Construction:
    case GUIMode::Modification:
        // Hides the object without touching isAlertShowed; that flag is how the Main case knows to
        // show the alert again.
        if (broken && broken->activeSelf()) broken->setActive(false);
        break;
    case GUIMode::MassDelete:
        window_style::setShown(objectsSelected, true);
        break;
    }
}

// ---- values ----

void MainGUI::UpdateData() {
    // Without player data these three labels keep their last text, while the marks and buttons
    // below are still refreshed.
    if (PlayerData* pd = G::playerData()) {
        setLabel(moneyValue.get(), std::to_string(pd->money));
        setLabel(keysValue.get(), std::to_string(pd->keys));
        setLabel(profitPerMinute.get(), std::to_string(pd->monthProfitStat) + "/" + localized("min"));
    }
    DataManager& metrics = metricsDb();
    const int factory = G::O ? G::O->getFactoryNumber() : 0;
    // A single stat_prizes row for the current factory is enough to light the mark. Without the
    // globals the factory number is taken as 0.
    bool prize = false;
    for (const auto& row : metrics.GetTableData<MetricsTypes::stat_prizes>())
        if (row->factory == factory) prize = true;
    window_style::setShown(exclBullet, prize);

    // A running challenge swaps the quests button for the exit button; at 0 it is the other way
    // round.
    const int c = intVariable("current_challenge", true);
    window_style::setShown(questsButton, c == 0);
    window_style::setShown(exitChallengeButton, c > 0);

    // Outside a challenge the type is 0, so the loop hides the blocks from index 1 on and none is
    // shown again. During one, the block at the map's type is shown and filled, provided the list
    // reaches that far.
    const int t = c > 0 ? dictionaryDb().GetRowData<DictTypes::Quest_Maps>(c)->type : 0;
    for (std::size_t i = 1; i < challengeInfoBlocks.size(); ++i)
        if (ChallengeInfoBlock* b = challengeInfoBlocks[i].get()) b->gameObject().setActive(false);
    if (t >= 1 && static_cast<std::size_t>(t) < challengeInfoBlocks.size())
        if (ChallengeInfoBlock* b = challengeInfoBlocks[static_cast<std::size_t>(t)].get()) {
            b->gameObject().setActive(true);
            b->Init(c);
        }
}

// ---- quests ----

void MainGUI::UpdateQuestStatus() {
    // Two kinds of quest share this bar. With no main quest id, the bar follows the single
    // active_quest_id from the Quest table, or hides when that is not set either. Otherwise the
    // row comes from qdData, and the mark also depends on the two extra quests.
    if (intVariable("active_main_quest_id") <= 0) {
        const int q = intVariable("active_quest_id");
        if (q <= 0) {
            window_style::setShown(questNotification, false);
            window_style::setShown(questProgress, false);
            return;
        }
        auto row = dictionaryDb().GetRowData<DictTypes::Quest>(q);
        const int progress = intVariable("active_quest_progress");
        window_style::setShown(questProgress, true);
        if (engine::UiImage* fill = questProgressFill.get())
            fill->fillAmount = fillOf(progress, row->target_number);
        window_style::setShown(questNotification, progress >= row->target_number);
        return;
    }
    const int id = intVariable("active_main_quest_id");
    auto row = lastQuestRow(qdData, 1, id);
    if (!row) {
        // The design data holds a row for every active quest; without one the bar says nothing.
        engine::logWarning("No main quest row with sort id {}", id);
        window_style::setShown(questProgress, false);
    } else {
        window_style::setShown(questProgress, true);
        if (engine::UiImage* fill = questProgressFill.get())
            fill->fillAmount = fillOf(intVariable("active_main_quest_progress"), questTarget(*row));
    }
    // Cleared first because CheckQuestComplete can only turn the mark on. After the three calls it
    // is lit if at least one of the main and extra quests has reached its target.
    window_style::setShown(questNotification, false);
    CheckQuestComplete(1);
    CheckQuestComplete(2);
    CheckQuestComplete(3);
}

void MainGUI::CheckQuestComplete(int questNewType) {
    // The main quest's variables are the default; types 2 and 3 replace them with those of the
    // first and second extra quest.
    std::string idVar = "active_main_quest_id", progressVar = "active_main_quest_progress";
    if (questNewType == 2) {
        idVar = "active_extra_quest1";
        progressVar = "active_extra_progress1";
    } else if (questNewType == 3) {
        idVar = "active_extra_quest2";
        progressVar = "active_extra_progress2";
    }
    // Types 1 to 3 read the id of their active quest. Another type takes id 1 and is measured with
    // the main quest's progress.
    const int id = (questNewType >= 1 && questNewType <= 3) ? intVariable(idVar) : 1;
    auto row = lastQuestRow(qdData, questNewType, id);
    engine::logInfo("activeQuestID: {}", id);
    engine::logInfo("newQuestDictID: {}", 1);
    engine::logInfo("questNewType: {}", questNewType);
    if (!row) return;
    const int progress = intVariable(progressVar);
    if (progress >= questTarget(*row)) {
        window_style::setShown(questNotification, true);
        // Finishing the first main quest opens tutorial step 5. The extra quests with id 1 do not,
        // hence the test of the type.
        if (id == 1 && questNewType == 1) TutorialGameplayController::ShowStep(5);
        return;
    }
    // The building hints below belong to the main quest, so the extra quests stop here.
    if (questNewType != 1) return;

    // Tutorial hints while the first stations are still to be built.
    auto hint = [this](int marker, int workshopDictID, int step, int setTo) {
        // marker picks the tutorial step whose object marks a spot on the floor. The hint appears
        // once a placed belt, or one with a UID, lies within 5 units of that spot, and only while
        // the workshops table has no row of the wanted kind.
        auto* tutorial = world().findObjectOfType<TutorialGameplayController>(true);
        if (!tutorial || marker >= static_cast<int>(tutorial->steps.size())) return;
        engine::GameObject* m = tutorial->steps[static_cast<std::size_t>(marker)].get();
        if (!m) return;
        const glm::vec3 at = m->transform().position();
        bool near = false;
        for (BeltHandler* b : world().findObjectsOfType<BeltHandler>())
            if ((b->isPlaced || b->UID != 0) && glm::distance(b->transform().position(), at) <= 5.0f)
                near = true;
        if (!near) return;
        for (const auto& w : metricsDb().GetTableData<MetricsTypes::workshops>())
            if (w->workshop_dict_id == workshopDictID) return;
        TutorialGameplayController::ShowStep(step);
        // Remembering the step is what stops repeats: the conditions under the lambda skip the
        // hint when the next quest update finds this value.
        TutorialGameplayController::tutorialInGameStep = setTo;
    };
    const int step = TutorialGameplayController::tutorialInGameStep;
    // For main quest 3, marker 8 and workshop kind 2 lead to tutorial step 6, and the in-game step
    // becomes 31. Both 31 and 32 count as already hinted; quest 8 uses 41 and 42 in the same way.
    if (id == 3 && step != 31 && step != 32) hint(8, 2, 6, 31);
    if (id == 8 && step != 41 && step != 42) hint(9, 3, 9, 41);
}

// ---- buttons by year ----

void MainGUI::UpdateButtons() {
    const int c = intVariable("current_challenge", true);
    const int year = kronos() ? kronos()->currentYear : Kronos::kFirstYear;
    // This button is only ever turned on here, so before 2023 it keeps the state the scene gave
    // it.
    if (year >= 2023) window_style::setShown(managerButton, true);
    if (c > 0) {
        DataManager& metrics = metricsDb();
        for (const auto& row : metrics.GetTableData<MetricsTypes::challenges>()) {
            if (row->challenge_id != c) continue;
            // The flag is written once. Since this method runs on each date change, the test saves
            // a table update for every month of a challenge already under way.
            if (row->is_started != 1) {
                row->is_started = 1;
                metrics.UpdateRowData(row);
            }
            break;
        }
    }
    // Shown from 2023 on, and in earlier years during a challenge: 2022 without a challenge hides
    // it, 2022 with one shows it.
    window_style::setShown(challengesButton, !(year < 2023 && c <= 0));
}

// ---- alerts ----

void MainGUI::ShowDefectiveAlert() {
    playAlert(defectiveAlert.get(), "DefectiveAlertShow");
    invoke("HideDefectiveAlert", 1.5, [this] { HideDefectiveAlert(); });
}

void MainGUI::HideDefectiveAlert() {
    playAlert(defectiveAlert.get(), "DefectiveAlertHide");
}

void MainGUI::ShowParkingAlert() {
    // Calls made while the alert is up are ignored, so they neither restart its 1.5 seconds nor
    // queue another hide. HideParkingAlert clears the flag and lets the next one through.
    if (isParkingAlertShowed) return;
    isParkingAlertShowed = true;
    window_style::setShown(parkingAlert, true);
    invoke("HideParkingAlert", 1.5, [this] { HideParkingAlert(); });
}

void MainGUI::HideParkingAlert() {
    window_style::setShown(parkingAlert, false);
    isParkingAlertShowed = false;
}

std::vector<engine::Ref<WorkshopHandler>> MainGUI::brokenStations(engine::World& world) {
    // A station with UID 0 is not counted as placed. The result holds refs rather than pointers,
    // because handling one station may remove another before its turn.
    std::vector<engine::Ref<WorkshopHandler>> out;
    for (WorkshopHandler* w : world.findObjectsOfType<WorkshopHandler>())
        if (w->isBroken && w->UID != 0) out.emplace_back(w);
    return out;
}

std::vector<engine::Ref<WorkshopHandler>> MainGUI::wornStations(engine::World& world) {
    std::vector<engine::Ref<WorkshopHandler>> out;
    PlayerData* pd = G::playerData();
    if (!pd) return out;
    // A station without a buildings row is left out, as its run count is unknown. With a
    // durability of 100, a count of 100 already qualifies.
    for (const auto& ref : brokenStations(world))
        if (WorkshopHandler* w = ref.get())
            if (auto row = pd->GetBuilding(w->UID); row && row->produced >= w->durability) out.push_back(ref);
    return out;
}

// Starts the repair cycle: the damage alert shows and the stations are repaired at once, after one
// second ShowRepairedAlert takes over, and one second later HideRepairedAlert ends the cycle and
// may begin another.
void MainGUI::ShowDamagedAlert(int workshopDictID) {
    window_style::setShown(brokenAlert, true);
    isAlertShowed = true;
    // An id of 0 or less keeps the picture of the previous alert.
    if (workshopDictID > 0) {
        auto row = dictionaryDb().GetRowData<DictTypes::Workshops>(workshopDictID);
        if (engine::UiImage* img = brokenAlertImage.get())
            img->sprite = "WorkShops/Damage/" + row->pic.value_or("");
    }
    // While a cycle is running, new damage only refreshes the alert. A second pass would charge
    // again and set off a second chain of timers; HideRepairedAlert picks up stations that wore
    // out meanwhile.
    if (repairInProgress) return;
    repairInProgress = true;
    invoke("ShowRepairedAlert", 1.0, [this] { ShowRepairedAlert(); });
    RepairBrokenStations();
}

void MainGUI::RepairBrokenStations() {
    PlayerData* pd = G::playerData();
    if (!pd) return;
    // The fee of a repair grows with the number of buildings of the station's kind. At a price of
    // 100 and three buildings of a kind, one broken station costs 300 and two cost 600. The counts
    // are taken once, before the first repair.
    std::map<int, int> rowsPerKind;
    for (const auto& b : pd->buildingsData)
        if (b) ++rowsPerKind[b->workshop_dict_id];
    const int price = G::O && G::O->Settings ? G::O->Settings->autoRepairPrice : 100;

    // A snapshot: each repair runs the station's own checks, which may change the lists.
    const auto stations = brokenStations(world());
    // Raised for the whole pass: a stationRepaired notice sent during it lands in
    // HideDamagedAlert, which would otherwise run its own round of checks on the stations this
    // loop is still working through.
    repairing_ = true;
    for (const auto& ref : stations) {
        WorkshopHandler* station = ref.get();
        // Tested again because an earlier repair in this pass may have removed, fixed or unplaced
        // the station since the snapshot.
        if (!station || !station->isBroken || station->UID == 0) continue;
        engine::World::guarded("technician repair", &station->gameObject(), [&] {
            if (auto row = pd->GetBuilding(station->UID)) {
                // The run count goes back to 0 before the durability check at the end. With the
                // old count, a station still marked broken would pass the test in wornStations and
                // start another paid cycle.
                row->produced = 0;
                metricsDb().UpdateRowData(row);
            } else {
                engine::logWarning("Repair: station {} has no buildings row", station->UID);
            }
            // The buildings row decides the kind, with the station's own dictID as the fallback. A
            // kind that was not counted above yields 0 from the map, so that repair costs nothing.
            int kind = station->dictID;
            if (auto row = pd->GetBuilding(station->UID)) kind = row->workshop_dict_id;
            // The price is widened before the multiplication, so a large fee is worked out in 64
            // bits.
            pd->changeMoney(-static_cast<std::int64_t>(price) * rowsPerKind[kind], false);
            pd->questEvent(-1, 0, 0, 0, 1, 0, QuestEventType::Repair);
            station->DurabilityCheck(0);
        });
    }
    repairing_ = false;
}

// By now repairing_ is down again, so HideDamagedAlert also runs a durability check on stations
// that are still broken, such as those that broke after the pass.
void MainGUI::ShowRepairedAlert() {
    HideDamagedAlert();
    window_style::setShown(repairedAlert, true);
    isAlertShowed = false;
    invoke("HideRepairedAlert", 1.0, [this] { HideRepairedAlert(); });
}

void MainGUI::HideRepairedAlert() {
    engine::logInfo("HideRepairedAlert");
    window_style::setShown(repairedAlert, false);
    isAlertShowed = false;
    // Has to be cleared before the call below, or ShowDamagedAlert would show its alert and return
    // without repairing.
    repairInProgress = false;
    // Stations that wore out during the repair's two seconds get their own repair now.
    const auto still = wornStations(world());
    // Only the first worn station gives the alert its picture; the new pass visits the broken
    // stations together. Stations broken by an overload alone do not start a cycle here, which
    // would otherwise repeat without end.
    if (!still.empty())
        if (WorkshopHandler* w = still.front().get()) ShowDamagedAlert(w->dictID);
}

void MainGUI::HideDamagedAlert() {
    engine::logInfo("HideDamagedAlert");
    window_style::setShown(brokenAlert, false);
    isAlertShowed = false;
    // During the technician's pass the pass itself visits every broken station.
    if (repairing_) return;
    // The list is a snapshot, so isBroken is read again in case the check of an earlier station
    // has cleared this one.
    for (const auto& ref : brokenStations(world()))
        if (WorkshopHandler* w = ref.get())
            if (w->isBroken) w->DurabilityCheck(0);
}

// ---- workshop name ----

void MainGUI::ShowWorkshopName(int workshopID) {
    // Ids outside 1 to 10 leave the label as it is, whether shown or hidden.
    if (workshopID < 1 || workshopID > 10) return;
    if (G::O)
        if (LocalizationManager* l = G::O->L10n.get())
            setLabel(workshopName.get(), l->GetText<L10nTypes::Workshops>(workshopID));
    window_style::setShown(workshopName, true);
}

void MainGUI::HideWorkshopName() {
    window_style::setShown(workshopName, false);
}

// ---- buttons ----

void MainGUI::onConstructionClick() {
    if (PopupGUI* p = popupGUI())
        if (!FactoryManager::inConstructionMode) p->ShowConstruictionWindow();
}
void MainGUI::onManagerClick() {
    if (PopupGUI* p = popupGUI()) p->ShowManager();
}
void MainGUI::onChallengesClick() {
    if (PopupGUI* p = popupGUI()) p->ShowChallenges();
}
void MainGUI::onQuestsClick() {
    PopupGUI* p = popupGUI();
    if (!p) return;
    // Opening the quests is the action in-game step 6 waits for, so the tap hides the hint and
    // moves the tutorial to 7. This happens only when the popup layer exists to show the window.
    if (TutorialGameplayController::tutorialInGameStep == 6) {
        TutorialGameplayController::HideSteps();
        TutorialGameplayController::tutorialInGameStep = 7;
    }
    p->ShowNewQuestsWindow();
}
void MainGUI::onSettingsClick() {
    if (PopupGUI* p = popupGUI()) p->ShowSettings();
}
void MainGUI::onStoreClick() {
    if (PopupGUI* p = popupGUI()) p->ShowStoreWindow();
}
void MainGUI::onStatsClick() {
    if (PopupGUI* p = popupGUI()) p->ShowStatisticsWindow();
}
void MainGUI::ShowCurrentChallegeInfo() {
    if (PopupGUI* p = popupGUI()) p->ShowChallengeInfoPopup(intVariable("current_challenge", true));
}
void MainGUI::ExitChallenge() {
    // The shared variable is reset before the scene changes, so whatever loads next already reads
    // that no challenge is running.
    metricsDb().SetVariable<int>("current_challenge", 0, true);
    if (G::O)
        if (SceneLoader* loader = G::O->SceneLoader.get()) loader->Load("Janus");
}
void MainGUI::onRotateButton(bool /*isCCW*/) {}
