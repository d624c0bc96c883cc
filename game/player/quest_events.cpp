// The progress event of PlayerData and the counters that feed the quests.
#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Spreads one progress event over everything that counts it: newspapers, the three quest places,
// the legacy chain, yearly car statistics and the running challenge. questEvent calls them in that
// order, each guarded by consumer so that a failure in one leaves the others running. Progress is
// kept in the variables and tables of metricsDb(), and windows hear of changes through GameEvents.
// refreshQuestEvents works from the other end: it derives totals from the stored tables and sends
// them through questEvent, then replays won challenges through ChallengeCompletedEvent.
int currentFactory() {
    return G::O ? G::O->getFactoryNumber() : 0;
}
// With no calendar the year falls back to kFirstYear, so lookups by year still have a defined key.
int currentYear() {
    const ::Kronos* kronos = G::O ? G::O->Kronos.get() : nullptr;
    return kronos ? kronos->currentYear : Kronos::kFirstYear;
}

int readInt(const std::string& name, bool direct = false) {
    return variableInt(metricsDb().GetVariable(name, direct).number);
}
std::int64_t readInt64(const std::string& name, bool direct = false) {
    return variableInt64(metricsDb().GetVariable(name, direct).number);
}

// One consumer of an event: a failure is logged and ends only that consumer.
void consumer(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::logError("questEvent: {} failed: {}", what, e.what());
    } catch (...) {
        engine::logError("questEvent: {} failed", what);
    }
}

// Throws instead of returning null, so callers can use the result directly; inside questEvent the
// exception ends just the consumer that needed the text.
LocalizationManager& l10n() {
    LocalizationManager* manager = G::O ? G::O->L10n.get() : nullptr;
    if (!manager) throw LocalizationManagerException("No localization manager");
    return *manager;
}

// A quest row's kinds, each when not 0, must be the event's.
template <class QuestRow>
bool passesKindFilter(const QuestRow& q, int bodyType, int suspensionType, int engineType) {
    // For instance, a row with car 2, suspention 0 and motor 3 accepts body 2 with engine 3 and
    // whatever suspension the event carries.
    return (q.car == 0 || q.car == bodyType) && (q.suspention == 0 || q.suspention == suspensionType) &&
           (q.motor == 0 || q.motor == engineType);
}

// The loop has no break, so the last matching row wins. The result is null when no row matches,
// and callers must test it.
std::shared_ptr<DictTypes::Car_Parts> lastCarPart(int stage, int car) {
    std::shared_ptr<DictTypes::Car_Parts> found;
    for (const auto& part : dictionaryDb().GetTableData<DictTypes::Car_Parts>())
        if (part->Stage == stage && part->Car == car) found = part;
    return found;
}

std::string carPartName(int rowId) {
    return l10n().GetText<L10nTypes::Car_Parts>(rowId);
}

// Any place other than 1 or 2 ends up at the third counter, so the range must be checked first, as
// questEventNew does.
int& notifyCounter(PlayerData& p, int place) {
    return place == 1 ? p.notifyCounter1 : place == 2 ? p.notifyCounter2 : p.notifyCounter3;
}

} // namespace

namespace {

void logQuestEvent(int stageValue, int bodyType, int suspensionType, int engineType, std::int64_t numberValue,
                   int carID, int typeValue) {
    engine::logInfo("questEvent stageValue = {}", stageValue);
    engine::logInfo("questEvent bodyType = {}", bodyType);
    engine::logInfo("questEvent suspensionType = {}", suspensionType);
    engine::logInfo("questEvent engineType = {}", engineType);
    engine::logInfo("questEvent numberValue = {}", numberValue);
    engine::logInfo("questEvent carID = {}", carID);
    engine::logInfo("questEvent typeValue = {}", typeValue);
}

} // namespace

void PlayerData::questEvent(int stageValue, int bodyType, int suspensionType, int engineType,
                            std::int64_t numberValue, int carID, int typeValue) {
    // Events raised during a transition scene are dropped whole: they are neither logged nor
    // counted later.
    if (isTransitionScene()) return;
    logQuestEvent(stageValue, bodyType, suspensionType, engineType, numberValue, carID, typeValue);

    const bool stageEvent = typeValue == QuestEventType::StageReached;
    // The bounds also protect the newspaperStages index used in firstItemNewspaper. Stage 10, the
    // finished car, has its own handler because it also counts products.
    if (stageEvent && stageValue >= 1 && stageValue <= 9)
        consumer("first-item newspaper",
                 [&] { firstItemNewspaper(stageValue, bodyType, suspensionType, engineType); });
    if (stageEvent && stageValue == 10) consumer("first-car newspaper", [&] { firstCarNewspaper(carID); });

    // Each place reads its field now: an earlier place's win may have moved a later one.
    const int* activeFields[3] = {&newQuestsActiveID, &newQuestsActiveExtra1, &newQuestsActiveExtra2};
    for (int place = 1; place <= 3; ++place)
        if (*activeFields[place - 1] > 0)
            consumer("quest place", [&] {
                questEventNew(stageValue, bodyType, suspensionType, engineType, numberValue, carID, typeValue,
                              place);
            });

    consumer("legacy quest chain", [&] {
        legacyQuestChain(stageValue, bodyType, suspensionType, engineType, numberValue, typeValue);
    });
    // Runs apart from the newspaper, so every stage 10 event reaches the statistics, not just the
    // first car.
    if (stageEvent && stageValue == 10) consumer("yearly car count", [&] { yearlyCarCount(bodyType); });
    consumer("running challenge", [&] { runningChallenge(stageValue, numberValue, typeValue); });
}

// Looks for the row of the current year and factory with player_number 1. The last match wins, and
// 0 means there is none.
int PlayerData::yearBrandOfPlayer() const {
    const int year = currentYear();
    const int factory = currentFactory();
    int brand = 0;
    for (const auto& row : metricsDb().GetTableData<MetricsTypes::statistics>())
        if (row->year == year && row->player_number == 1 && row->factory == factory)
            brand = row->trademark_dict_id;
    return brand;
}

void PlayerData::firstItemNewspaper(int stageValue, int bodyType, int suspensionType, int engineType) {
    if (newspaperStages[stageValue] != 0) return;
    // The flag is stored even when no newspaper can be shown.
    newspaperStages[stageValue] = 1;
    metricsDb().SetVariable("newspaper_stage" + std::to_string(stageValue), 1);

    // The flag is already stored at this point, so a stage reached with no popup manager or no
    // brand gets no newspaper afterwards either.
    if (!GameEvents::popupManagerRuns() || player_brand <= 0) return;

    // The most specific kind present becomes the key for the part: engine, then suspension, then
    // body. Body 2 with suspension 0 and engine 3 looks up Car 3.
    const int car = engineType > 0 ? engineType : suspensionType > 0 ? suspensionType : bodyType;
    const auto part = lastCarPart(stageValue, car);
    int brand = player_brand;
    // A brand in this year's statistics takes precedence over player_brand; 0 from the lookup
    // keeps player_brand.
    if (const int yearBrand = yearBrandOfPlayer(); yearBrand >= 1) brand = yearBrand;

    std::string text;
    // Stage 8 is described by two kinds at once, so its text is composed and the part row found
    // above is not used.
    if (stageValue == 8) {
        LocalizationManager& l = l10n();
        // Suspension names are found in the Car_Parts texts 16 rows further on: type 2 reads row
        // 18. Type 0 means no particular suspension and takes the general wording.
        const std::string suspension =
            suspensionType > 0 ? carPartName(suspensionType + 16) : l.GetText("any_suspension2");
        const std::string engine = engineType > 0 ? l.GetText("quest10_engine" + std::to_string(engineType))
                                                  : l.GetText("any_engine");
        text = suspension + " " + l.GetText("with") + " " + engine;
    } else if (part) {
        text = carPartName(part->id);
    }
    GameEvents::newspaperRequested.invoke(&gameObject(),
                                          NewspaperRequest{4, 0, brandName(brand), text, brand});
}

void PlayerData::firstCarNewspaper(int carID) {
    // The first car sets the flag and returns without touching stage10_products; the counter grows
    // from the next car on. Starting with a clear flag, three cars raise it by 2.
    if (newspaperStages[10] != 0) {
        metricsDb().SetVariable("stage10_products", readInt("stage10_products") + 1);
        return;
    }
    newspaperStages[10] = 1;
    metricsDb().SetVariable("newspaper_stage10", 1);

    if (!GameEvents::popupManagerRuns()) return;
    const auto part = lastCarPart(10, carID);
    const int brand = yearBrandOfPlayer();
    const std::string carName = part ? carPartName(part->id) : std::string();
    GameEvents::newspaperRequested.invoke(&gameObject(),
                                          NewspaperRequest{5, 0, brandName(brand), carName, 0});
}

// Works in two independent steps: add the event to the active quest of this place if it fits, then
// announce the quest if it is complete. The second step also runs for events of another type, so a
// completion that could not be announced earlier gets another chance.
void PlayerData::questEventNew(int stageValue, int bodyType, int suspensionType, int engineType,
                               std::int64_t numberValue, int carID, int typeValue, int questNewType) {
    if (questNewType < 1 || questNewType > 3) return;
    const QuestPlaceVariables& vars = kQuestPlaces[questNewType - 1];
    // Every read and write of the quest variables below must pass this same flag, or progress
    // would be read from one store and written to the other.
    const bool shared = questVariablesShared();
    DataManager& m = metricsDb();

    // The active quest is read from its variable, not from the member that questEvent tested, and
    // then matched by place and sort id together. With several matches the last row counts.
    const int sortId = readInt(vars.idVariable, shared);
    std::shared_ptr<DictTypes::Quest_New> quest;
    for (const auto& q : qdData)
        if (q->place == questNewType && q->sort_id == sortId) quest = q;
    if (!quest) return;

    bool updatedWithWindowOpen = false;
    if (quest->type == typeValue) {
        if (typeValue == QuestEventType::BuildingCount) {
            logQuestEvent(stageValue, bodyType, suspensionType, engineType, numberValue, carID, typeValue);
            engine::logInfo("questEvent questNewType = {}", questNewType);
        }
        // Stage 0 accepts every event of the type and skips the kind filter as well. Otherwise
        // both the stage and the kinds have to match.
        const bool passes =
            quest->stage == 0 ||
            (stageValue == quest->stage && passesKindFilter(*quest, bodyType, suspensionType, engineType));
        if (passes) {
            const std::int64_t progress = readInt64(vars.progressVariable, shared);
            // Types that report a running total keep the larger value; adding would count the same
            // buildings again on each refresh. With progress 4, a report of 3 and a target of 10,
            // a maximum type stays at 4 and an adding type moves to 7. The cap stops progress at
            // the target.
            const std::int64_t next = QuestEventType::keepsMaximum(typeValue)
                                          ? std::max(progress, numberValue)
                                          : progress + numberValue;
            m.SetVariable(vars.progressVariable, std::min<std::int64_t>(next, quest->target_number), shared);
            // Read before the refresh below is sent, so the answer describes the window as it was
            // when the progress changed.
            updatedWithWindowOpen = GameEvents::isWindowOpen(WindowRole::NewQuests);
            refreshOpenQuestWindowsNew();
            updateHudQuestStatus();
        }
    }

    int& counter = notifyCounter(*this, questNewType);
    // The counter holds the sort id announced last, so each quest is announced once, which relies
    // on sort ids rising within a place. If the window was open during the update, the sound is
    // skipped, but the counter is not moved.
    if (counter >= quest->sort_id || updatedWithWindowOpen) return;
    // In a ChallengeWon row target_number names the challenge to win, not an amount.
    // markChallengeQuest writes 1 for a win, so 1 means complete.
    const std::int64_t target = quest->type == QuestEventType::ChallengeWon ? 1 : quest->target_number;
    if (readInt64(vars.progressVariable, shared) < target) return;
    // Leaving here keeps the counter unchanged, so the announcement stays pending until a later
    // event finds a popup manager and a closed window.
    if (!GameEvents::popupManagerRuns() || GameEvents::isWindowOpen(WindowRole::NewQuests)) return;
    if (SimpleAudioManager* audio = G::O->SimpleAudioManager.get()) audio->PlayOneShot("QuestCompleted");
    counter = quest->sort_id;
    // Completing the first quest of place 1 moves the tutorial on. The test for 0 keeps a step
    // that is already set from being overwritten.
    if (questNewType == 1 && quest->sort_id == 1 && readInt("tutorial_step3", shared) == 0)
        m.SetVariable("tutorial_step3", 1, shared);
}

// Handles the single quest named by active_quest_id, which has its own progress variable and is
// independent of the three places. Only Income and StageReached quests advance here, both by
// adding numberValue up to the target.
void PlayerData::legacyQuestChain(int stageValue, int bodyType, int suspensionType, int engineType,
                                  std::int64_t numberValue, int typeValue) {
    DataManager& m = metricsDb();
    const int questId = readInt("active_quest_id");
    if (questId <= 0) return;
    bool exists = false;
    const auto quest = dictionaryDb().GetRowData<DictTypes::Quest>(questId, exists);
    if (!exists || !quest) {
        engine::logWarning("active_quest_id {} names no Quest row", questId);
        return;
    }

    bool detailPopupOpen = false;
    if (quest->type == QuestEventType::Income && typeValue == QuestEventType::Income) {
        const std::int64_t progress = readInt64("active_quest_progress");
        m.SetVariable("active_quest_progress",
                      std::min<std::int64_t>(progress + numberValue, quest->target_number));
        updateHudQuestStatus();
    } else if (quest->type == QuestEventType::StageReached && typeValue == QuestEventType::StageReached &&
               stageValue == quest->stage && passesKindFilter(*quest, bodyType, suspensionType, engineType)) {
        const std::int64_t progress = readInt64("active_quest_progress");
        m.SetVariable("active_quest_progress",
                      std::min<std::int64_t>(progress + numberValue, quest->target_number));
        // Taken before legacyQuestsChanged is sent, because a listener could open or close the
        // window. If the player was looking at the quest, the completed popup is held back for
        // this event.
        detailPopupOpen = GameEvents::isWindowOpen(WindowRole::QuestDetail);
        GameEvents::legacyQuestsChanged.invoke(&gameObject());
        updateHudQuestStatus();
    }
    if (detailPopupOpen) return;

    // Reached by events of every type, so a completion that found no popup manager is picked up by
    // the next event that does.
    if (readInt64("active_quest_progress") < quest->target_number) return;
    if (!GameEvents::popupManagerRuns() || GameEvents::isWindowOpen(WindowRole::QuestDetail)) return;
    GameEvents::popupRequested.invoke(
        &gameObject(), popup_request::LegacyQuestCompleted{quest->id, quest->sort_id, quest->place});
}

void PlayerData::yearlyCarCount(int bodyType) {
    DataManager& m = metricsDb();
    const int year = currentYear();
    const int factory = currentFactory();
    for (const auto& row : m.GetTableData<MetricsTypes::statistics>()) {
        // A row has to match year, player and factory together. Every matching row is updated, not
        // just the first.
        if (row->year != year || row->player_number != 1 || row->factory != factory) continue;
        switch (bodyType) {
        case 1:
            row->car1 += 1;
            break;
        case 2:
            row->car2 += 1;
            break;
        case 3:
            row->car3 += 1;
            break;
        case 4:
            row->car4 += 1;
            break;
        default:
            // This continue belongs to the loop, not the switch: an unknown body type skips
            // UpdateRowData, while the breaks above fall through to it.
            continue;
        }
        m.UpdateRowData(row);
    }
    // Sent even when no row matched, so listeners must not take it as proof that a number changed.
    GameEvents::statisticsChanged.invoke(&gameObject());
}

// Advances the one unfinished row of the current challenge. The first event creates the row, later
// ones add to it, and a win closes it by setting is_processed.
void PlayerData::runningChallenge(int stageValue, std::int64_t numberValue, int typeValue) {
    const int challengeId = readInt("current_challenge", true);
    if (challengeId <= 0) return;
    // A map counts only while it is the current factory, not in the factory left behind.
    if (currentFactory() != challengeId + 2) return;

    DataManager& m = metricsDb();
    const auto map = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(challengeId);
    bool anyRow = false;
    std::shared_ptr<MetricsTypes::challenges> row;
    // The search stops at the first row that is not processed. anyRow separates a challenge that
    // is already finished from one that has not begun.
    for (const auto& r : m.GetTableData<MetricsTypes::challenges>()) {
        if (r->challenge_id != challengeId) continue;
        anyRow = true;
        if (r->is_processed == 0) {
            row = r;
            break;
        }
    }
    if (!row) {
        // The event that creates the row is not counted; a finished map gets no new row.
        if (anyRow) return;
        auto fresh = std::make_shared<MetricsTypes::challenges>();
        fresh->challenge_id = challengeId;
        fresh->starts_new = 1;
        fresh->is_processed = 0;
        fresh->month = 1;
        m.AddRowData(fresh);
        return;
    }

    bool won = false;
    switch (map->type) {
    case 1:
        // Only Income events add money, but the target is tested on every event, so a row that
        // already holds enough money is won by whatever event comes next.
        if (typeValue == QuestEventType::Income) row->current_value += numberValue;
        if (row->current_value >= map->target_money) {
            won = true;
            engine::logInfo("G.O.PlayerData.player_brand: {}", player_brand);
        }
        break;
    case 2:
    case 4:
        // Counts events, not numberValue: with stage_number 5, five events at target_stage win the
        // map however large each one was.
        if (typeValue == QuestEventType::StageReached && stageValue == map->target_stage) {
            row->current_value += 1;
            if (row->current_value >= map->stage_number) won = true;
        }
        break;
    default:
        break; // decided by the calendar
    }

    // Even when the event did not count for this map type the row is written back, so this path
    // has a single save.
    if (!won) {
        m.UpdateRowData(row);
        return;
    }
    // Kept aside because the reset below clears the month and ProcessWin still needs the old
    // value.
    const int months = row->month;
    row->coins = 0;
    row->keys = 0;
    row->month = 0;
    row->current_value = 0;
    // A win is recorded only against a recorded start. Setting is_processed then hides the row
    // from the search above, so later events cannot win the same challenge twice.
    if (row->starts_new > 0) row->wins_new += 1;
    row->is_processed = 1;
    // The won row is stored first: nothing that follows can lose the win.
    m.UpdateRowData(row);
    // Guarded on its own, so that a failure in the calendar does not also cost the player the
    // newspaper below.
    consumer("challenge win", [&] {
        if (::Kronos* kronos = G::O ? G::O->Kronos.get() : nullptr)
            kronos->ProcessWin(challengeId, months);
        else
            engine::logWarning("Challenge {} won without a calendar to record it", challengeId);
    });
    if (GameEvents::popupManagerRuns())
        GameEvents::newspaperRequested.invoke(
            &gameObject(), NewspaperRequest{19, 0, brandName(player_brand), std::string(), 0});
}

void PlayerData::refreshOpenQuestWindowsNew() {
    GameEvents::newQuestsChanged.invoke(&gameObject());
}

void PlayerData::updateHudQuestStatus() {
    GameEvents::questStatusChanged.invoke(&gameObject());
}

// ---- challenge quests ----

namespace {

// Completes the quest active at this place if it asks for exactly this challenge. The first row
// with the place and sort id decides; a different type or target ends the search with false.
// Writing 1 again for a quest already marked does no harm and still returns true.
bool markChallengeQuest(int challengeId, int place, const std::string& idVariable,
                        const std::string& progressVariable, bool shared) {
    const int sortId = readInt(idVariable, shared);
    // A sort id of 0 or below means that the place has no active quest.
    if (sortId <= 0) return false;
    for (const auto& q : dictionaryDb().GetTableData<DictTypes::Quest_New>()) {
        if (q->place != place || q->sort_id != sortId) continue;
        if (q->type == QuestEventType::ChallengeWon && q->target_number == challengeId) {
            metricsDb().SetVariable(progressVariable, 1, shared);
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

// This variant and the local one differ only in the flag handed to the variable store; the search
// and the result are the same.
bool PlayerData::MarkChallengeQuestComplete(int challengeId, int place, const std::string& idVariable,
                                            const std::string& progressVariable) {
    return markChallengeQuest(challengeId, place, idVariable, progressVariable, true);
}

bool PlayerData::MarkChallengeQuestCompleteLocal(int challengeId, int place, const std::string& idVariable,
                                                 const std::string& progressVariable) {
    return markChallengeQuest(challengeId, place, idVariable, progressVariable, false);
}

void PlayerData::ChallengeCompletedEvent(int challengeId) {
    bool marked = false;
    for (const auto& p : kQuestPlaces)
        marked = MarkChallengeQuestComplete(challengeId, p.place, p.idVariable, p.progressVariable) || marked;
    for (const auto& p : kQuestPlaces)
        marked =
            MarkChallengeQuestCompleteLocal(challengeId, p.place, p.idVariable, p.progressVariable) || marked;
    // Windows are told once after both passes, and not at all when no active quest asked for this
    // challenge.
    if (!marked) return;
    refreshOpenQuestWindowsNew();
    updateHudQuestStatus();
}

// ---- state counters ----

void PlayerData::refreshQuestEvents() {
    // Maps each type among the active quests to the stages they ask for. A WorkshopLevel quest on
    // stage 4 gives an entry 3 holding 4, and the table scans below run only for types found here.
    std::map<int, std::set<int>> stagesByType;
    const int activeIds[3] = {newQuestsActiveID, newQuestsActiveExtra1, newQuestsActiveExtra2};
    for (const auto& q : qdData)
        if (q->place >= 1 && q->place <= 3 && q->sort_id == activeIds[q->place - 1])
            stagesByType[q->type].insert(q->stage);
    // Uses count because operator[] would insert an empty entry for each type asked about.
    const auto has = [&](int type) { return stagesByType.count(type) != 0; };
    DataManager& m = metricsDb();
    const int factory = currentFactory();

    if (has(QuestEventType::BuildingCount)) {
        const auto& wanted = stagesByType[QuestEventType::BuildingCount];
        // Totals are gathered first and sent after the scan, so the handlers behind questEvent do
        // not run while the buildings table is being walked.
        std::vector<std::pair<int, std::int64_t>> counts; // in the order first met
        for (const auto& b : m.GetTableData<MetricsTypes::buildings>()) {
            // For this type the quest's stage holds a workshop_dict_id. A wanted workshop with no
            // building in this factory gets no entry, and so no event with count 0.
            if (b->factory != factory || !wanted.count(b->workshop_dict_id)) continue;
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [&](const auto& c) { return c.first == b->workshop_dict_id; });
            if (it == counts.end())
                counts.emplace_back(b->workshop_dict_id, 1);
            else
                ++it->second;
        }
        for (const auto& [workshop, count] : counts)
            questEvent(workshop, 0, 0, 0, count, 0, QuestEventType::BuildingCount);
    }

    if (has(QuestEventType::GateCount) || has(QuestEventType::GateLevel)) {
        std::int64_t count = 0;
        int maxLevel = -1;
        for (const auto& g : m.GetTableData<MetricsTypes::entrance_gates>()) {
            if (g->factory != factory) continue;
            ++count;
            // Integer division makes one step of every ten levels, and the 1 added below starts
            // the count at 1: a best gate of level 7 reports 1, level 25 reports 3. A factory
            // without gates reports 0.
            maxLevel = std::max(maxLevel, g->level / 10);
        }
        const int gateLevel = count > 0 ? maxLevel + 1 : 0;
        // Both events go out even if only one type is active; the other matches no quest type and
        // adds no progress. Stage -1 matches no real stage, so only quests with stage 0 accept
        // these.
        questEvent(-1, 0, 0, 0, count, 0, QuestEventType::GateCount);
        questEvent(-1, 0, 0, 0, gateLevel, 0, QuestEventType::GateLevel);
        engine::logInfo("budkaMaxLevel: {}", gateLevel);
    }

    if (has(QuestEventType::WorkshopLevel)) {
        const auto& wanted = stagesByType[QuestEventType::WorkshopLevel];
        std::vector<std::pair<int, std::int64_t>> levels;
        for (const auto& w : m.GetTableData<MetricsTypes::workshops>()) {
            if (w->factory != factory || !wanted.count(w->workshop_dict_id)) continue;
            // One level for every 30 slot levels taken together, starting at 1: slots 10, 10 and 9
            // give 1, slots 10, 10 and 10 give 2.
            const std::int64_t value = (w->slot1_level + w->slot2_level + w->slot3_level) / 30 + 1;
            auto it = std::find_if(levels.begin(), levels.end(),
                                   [&](const auto& l) { return l.first == w->workshop_dict_id; });
            if (it == levels.end())
                levels.emplace_back(w->workshop_dict_id, value);
            else
                it->second = value;
        }
        for (const auto& [workshop, value] : levels)
            questEvent(workshop, 0, 0, 0, value, 0, QuestEventType::WorkshopLevel);
    }

    if (has(QuestEventType::MonthProfit))
        questEvent(-1, 0, 0, 0, monthProfitStat, 0, QuestEventType::MonthProfit);

    // Challenges won earlier are replayed on every refresh, so a quest that became active after
    // its challenge was won is completed too. Repeats only write the same 1 again.
    for (const auto& best : m.GetTableData<MetricsTypes::challenges_best>())
        ChallengeCompletedEvent(best->challenge_id);
}
