/*
 * Runs the game calendar of the current factory. Frame time gathers in timeCounter until a month
 * is full; endMonth then books the profit, closes the year after December, stores the date and
 * lets a running challenge judge its month. The year and month fields are working copies of stored
 * variables, loaded at the start and whenever the factory changes, and written back once a month.
 * Most of the work runs in separate steps that log their own exceptions, so one failure does not
 * stop the calendar. It also schedules reminders and announces HUD marks, newspapers and drops as
 * events.
 */
#include "game/player/kronos.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/clock.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/l10n_types.hpp"
#include "game/core/localization_manager.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/settings.hpp"
#include "game/player/player_data.hpp"
#include "game/player/quest_events.hpp"
#include "game/services/ads_agent.hpp"
#include "game/services/global_notifications.hpp"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

namespace {

int waitMinutes() {
    const Settings* s = G::O ? G::O->Settings.get() : nullptr;
    // Without a settings object the default-built Settings supplies the wait, so callers get a
    // number in either case.
    return s ? s->freeManagerWaitMinutes : Settings().freeManagerWaitMinutes;
}

// The free-coin claim second; a text that is not a number reads as 0 and is repaired to "0".
std::int64_t freeEnergyTime() {
    DataManager& metrics = metricsDb();
    const DataVariable v = metrics.GetVariable("free_energy_time");
    if (auto parsed = parseDecimal(v.text)) return *parsed;
    engine::logWarning("free_energy_time '{}' is not a number; reset to 0", v.text.value_or(""));
    metrics.SetVariable("free_energy_time", std::string("0"));
    return 0;
}

int currentFactory() {
    return G::O ? G::O->getFactoryNumber() : 0;
}

// The "factories" row of a factory number: the first factory keeps row 1.
int factoriesRowId(int factoryNumber) {
    // Gives the same row ids as factoriesRowOf: 0 becomes 1, 2 stays 2.
    return factoryNumber == 0 ? 1 : factoryNumber;
}

void showNewspaper(int type, int id, const std::string& companyName, const std::string& value,
                   int companyDictID) {
    GameEvents::newspaperRequested.invoke(NewspaperRequest{type, id, companyName, value, companyDictID});
}

bool sceneIsFactory(const engine::World& world) {
    const engine::Scene* scene = const_cast<engine::World&>(world).scenes().activeScene();
    // Only the first letter is tested, which "Factory2" and "Factory3" meet. A map's scene has to
    // start with F as well, or its floor gets neither scrap nor coin piles.
    return scene && !scene->name().empty() && scene->name().front() == 'F';
}

} // namespace

std::string brandName(int brandId) {
    // Ids from 0 down mean no brand. A missing text also ends as an empty name, so a newspaper can
    // still be shown without it.
    if (brandId <= 0) return {};
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    if (!l10n) return {};
    try {
        return l10n->GetText<L10nTypes::Trademarks>(brandId);
    } catch (const std::exception& e) {
        engine::logWarning("No brand name for Trademarks {}: {}", brandId, e.what());
        return {};
    }
}

std::string brandLogo(int brandId) {
    if (brandId <= 0 || !G::O || !G::O->Dictionary) return {};
    bool exists = false;
    auto row = G::O->Dictionary->GetRowData<DictTypes::Trademarks>(brandId, exists);
    if (!exists || !row || !row->pic || row->pic->empty()) return {};
    return "Trademarks/" + *row->pic;
}

std::string Kronos::monthName(int month) {
    if (month < 1 || month > 12) return {};
    // In the language of the game's texts, which may not be the device's.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale icuLocale = icu::Locale::forLanguageTag(LocalizationManager::currentCultureName(), status);
    // A language tag that ICU cannot use falls back to English month names.
    if (U_FAILURE(status) || icuLocale.isBogus()) icuLocale = icu::Locale::getEnglish();
    // ICU calls do nothing when handed a status that already holds an error, so a failure from the
    // locale lookup has to be cleared first.
    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale, status);
    std::string out;
    if (U_FAILURE(status)) return out;
    int32_t count = 0;
    // The standalone form is the month's name by itself; some languages use another form inside a
    // full date.
    const icu::UnicodeString* names =
        symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    // The names count from 0, so month 7 reads names[6]; the check keeps the index inside the
    // array.
    if (!names || month > count) return out;
    icu::UnicodeString name = names[month - 1];
    // Upper case depends on the language: Turkish turns i into a dotted capital.
    name.toUpper(icuLocale);
    name.toUTF8String(out);
    return out;
}

// Confines a standard exception to one piece of work: it is logged under the given name and the
// caller goes on with its next line.
void Kronos::step(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::logError("Kronos {} failed: {}", what, e.what());
    }
}

void Kronos::SafeSetActive(engine::GameObject* object, bool state, const std::string& objectName) {
    if (!object) {
        engine::logWarning("\u26A0\uFE0F SafeSetActive: object is NULL -> {}", objectName);
        return;
    }
    object->setActive(state);
}

void Kronos::UpdateData() {
    DataManager& metrics = metricsDb();
    currentYear = variableInt(metrics.GetVariable("current_year").number);
    currentMonth = variableInt(metrics.GetVariable("current_month").number);
}

void Kronos::clearRunningMonth() {
    timeCounter = 0.0f;
}

void Kronos::UpdateDate() {
    GameEvents::dateChanged.invoke(&gameObject(), currentMonth, currentYear);
}

std::int64_t Kronos::freeCoinsSecondsLeft() {
    // The claim opens again 3600 seconds after the last one: claimed at 1000 and asked at 2800,
    // 1800 seconds are left. Zero or less means the coins are ready, which also holds for a claim
    // time of 0.
    return freeEnergyTime() + 3600 - engine::Clock::unixSeconds();
}

std::int64_t Kronos::managerSecondsLeft() const {
    PlayerData* pd = G::playerData();
    // Negative once the manager's time is over, and the size then tells how long ago. Without
    // player data the end counts as 0, long past.
    return (pd ? pd->tempManagerTill : 0) - engine::Clock::unixSeconds();
}

void Kronos::onCreated() {
    // The new factory has its own date, and the part of a month spent in the old one must not
    // shorten its first month.
    factoryChanged_ = GameEvents::factoryChanged.subscribe([this] {
        UpdateData();
        clearRunningMonth();
    });
    engine::Ref<Kronos> self = ref<Kronos>();
    // The section holds a reference instead of this, and reports an empty object once the
    // component is gone.
    stateSection_ = engine::addStateSection("calendar", [self] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        Kronos* k = self.get();
        if (!k) return j;
        j["year"] = k->currentYear;
        j["month"] = k->currentMonth;
        j["timeCounter"] = k->timeCounter;
        j["stopGame"] = k->stopGame;
        if (PlayerData* pd = G::playerData()) j["monthProfitStat"] = pd->monthProfitStat;
        return j;
    });
}

void Kronos::onDestroyed() {
    if (stateSection_) engine::removeStateSection(stateSection_);
    stateSection_ = 0;
}

void Kronos::start() {
    step("start", [this] {
        UpdateData();
        UpdateDate();
    });
    // Outside the step, so the delayed part is scheduled even when the date could not be read.
    invoke("delayedStart", 1.0, [this] { delayedStart(); });
}

void Kronos::delayedStart() {
    step("delayedStart", [this] {
        secLeft = freeCoinsSecondsLeft();
        createNotifications(false);
        if (secLeft <= 0) GameEvents::hudMarkChanged.invoke(&gameObject(), HudMark::FreeCoins, true);
    });
}

// Every start cancels the scheduled notices; the free coins' and the free manager's are set again
// here while their moment still lies ahead.
void Kronos::createNotifications(bool /*bonusOnly*/) {
    // Refreshed before the early return, because delayedStart tests secLeft afterwards even when
    // there are no notifications.
    secLeft = freeCoinsSecondsLeft();
    GlobalNotifications* notifications = G::O ? G::O->globalNotifications.get() : nullptr;
    LocalizationManager* l10n = G::O ? G::O->L10n.get() : nullptr;
    if (!notifications || !l10n) return;
    auto schedule = [&](const char* id, const char* textKey, std::int64_t inSeconds) {
        // Caught for each reminder, so a missing text for one does not drop the other.
        try {
            notifications->CreateLocalizedNotification(id, std::chrono::seconds(inSeconds),
                                                       l10n->GetText(textKey));
        } catch (const std::exception& e) {
            engine::logWarning("No text for the {} reminder: {}", id, e.what());
        }
    };
    if (secLeft > 0) schedule("free_bonus_ready", "bonus_available", secLeft);
    // The manager can be hired again after his time plus the wait. With 600 seconds left and a
    // wait of 30 minutes that is 2400 seconds; 300 seconds after his end it is 1500.
    const std::int64_t untilHireAgain = managerSecondsLeft() + 60 * static_cast<std::int64_t>(waitMinutes());
    if (untilHireAgain > 0) schedule("manager_ready", "manager_ready_push", untilHireAgain);
}

void Kronos::update() {
    // While the game is stopped no time is gathered; the month later goes on from where it stood.
    if (stopGame) return;
    timeCounter += world().time().deltaTime;
    if (timeCounter >= kMonthSeconds) endMonth();
}

void Kronos::endMonth() {
    // May be null: the profit then counts as 0, and the calendar still moves on.
    PlayerData* pd = G::playerData();

    step("free coins mark", [this] {
        secLeft = freeCoinsSecondsLeft();
        if (secLeft < 0) GameEvents::hudMarkChanged.invoke(&gameObject(), HudMark::FreeCoins, true);
    });

    std::int64_t profit = 0;
    if (pd) {
        // The snapshot outlives the clearing of monthProfit below; a challenge month, run later
        // from WriteDate, compares this value with its goal.
        pd->monthProfitStat = pd->monthProfit;
        profit = pd->monthProfitStat;
        step("month profit event",
             [pd, profit] { pd->questEvent(-1, 0, 0, 0, profit, 0, QuestEventType::MonthProfit); });
    }

    step("statistics profit", [this, profit] {
        DataManager& metrics = metricsDb();
        const int factory = currentFactory();
        for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>()) {
            // Runs before the year changes, so December's profit is added to the year it was
            // earned in.
            if (row->year != currentYear || row->player_number != 1 || row->factory != factory) continue;
            row->profit += profit;
            metrics.UpdateRowData(row);
        }
    });

    // A profit of 1999 counts as 1900, and -50 as -100, since floor rounds away from zero below
    // it.
    step("income record", [pd, profit] {
        DataManager& metrics = metricsDb();
        // Rounded down to hundreds, the division in single precision.
        const std::int64_t v =
            static_cast<std::int64_t>(std::floor(static_cast<float>(profit) / 100.0f)) * 100;
        const std::int64_t best = variableInt64(metrics.GetVariable("income_highscore").number);
        // Only a strictly higher value is a record. Against a stored 0 a profit of 99 becomes 0
        // and changes nothing, while 100 sets a new record.
        if (best < v) {
            metrics.SetVariable("income_highscore", v);
            const int brand = pd ? pd->player_brand : 0;
            if (brand > 0) showNewspaper(6, 0, brandName(brand), std::to_string(v), 0);
            // The leaderboard "Top_min_income" exists on iOS only.
            metrics.SetVariable("score_uploaded", 1);
        } else if (variableInt(metrics.GetVariable("score_uploaded").number) == 0) {
            metrics.SetVariable("score_uploaded", 1);
        }
    });

    if (sceneIsFactory(world()))
        step("garbage", [this] { GameEvents::scrapDropRequested.invoke(&gameObject()); });

    // Cleared only after the steps above have used the profit, and outside any step, so a failure
    // among them cannot carry this month's money into the next.
    if (pd) pd->monthProfit = 0;
    currentMonth += 1;
    // After December the month stands at 13; closeYear turns it into 1 before WriteDate stores it.
    if (currentMonth > 12) closeYear();

    step("write date", [this] { WriteDate(); });
    // Time beyond the month is dropped: a long frame never closes two months.
    timeCounter = 0.0f;

    step("statistics window", [this] { GameEvents::statisticsChanged.invoke(&gameObject()); });
    // Checked after the month has moved on, so it fires on entering July, once a year.
    if (currentMonth == 7) step("steel price", [this] { checkNewspaperEvent(); });

    // Sent every month with true or false, so the mark can also go out. With a wait of 30 minutes
    // it lights when the manager's time ended more than 1800 seconds ago.
    step("manager mark", [this] {
        const std::int64_t d = managerSecondsLeft();
        GameEvents::hudMarkChanged.invoke(&gameObject(), HudMark::Manager,
                                          d < -60 * static_cast<std::int64_t>(waitMinutes()));
    });
}

void Kronos::closeYear() {
    // The pile pays only through a rewarded video: none is dropped while no video can be shown.
    if (sceneIsFactory(world()) && G::O && G::O->AdsAgent && G::O->AdsAgent->IsRewardedVideoAvailable())
        step("coin pile", [this] { GameEvents::coinPileRequested.invoke(&gameObject()); });
    // The fields change before the steps below, which therefore find the new year in this object,
    // while the stored variables follow only in WriteDate.
    currentYear += 1;
    currentMonth = 1;
    step("prizes", [this] { DetectPrizes(); });
    step("statistics", [] {
        if (PlayerData* pd = G::playerData()) pd->FillStatistics();
    });
    step("account sync", [] {
        if (PlayerData* pd = G::playerData()) pd->UpdateServerData();
    });
    step("results newspaper", [this] { showResultsNewspaper(); });
    step("factories row", [this] {
        DataManager& metrics = metricsDb();
        bool exists = false;
        auto row = metrics.GetRowData<MetricsTypes::factories>(factoriesRowId(currentFactory()), exists);
        if (!exists || !row) return;
        // best_year only grows here. A factory reset sets back year alone, so the best one
        // survives it.
        row->best_year = std::max(row->best_year, currentYear);
        row->year = currentYear;
        metrics.UpdateRowData(row);
    });
}

void Kronos::WriteDate() {
    DataManager& metrics = metricsDb();
    engine::logInfo("WriteDate");
    metrics.SetVariable("current_year", currentYear);
    metrics.SetVariable("current_month", currentMonth);
    // Read with the shared flag, since the running challenge belongs to no single factory.
    const int c = variableInt(metrics.GetVariable("current_challenge", true).number);
    engine::logInfo("currentChallenge:  {}", c);
    // The map's month runs only while the map itself is the current factory.
    if (c > 0 && currentFactory() == c + 2) step("challenge month", [this, c] { runChallengeMonth(c); });
    // Announced after the challenge month and outside its step, so listeners get the new date even
    // if that month failed.
    UpdateDate();
}

void Kronos::runChallengeMonth(int challengeId) {
    DataManager& metrics = metricsDb();
    bool mapExists = false;
    auto map = dictionaryDb().GetRowData<DictTypes::Quest_Maps>(challengeId, mapExists);
    if (!mapExists || !map) {
        engine::logWarning("No Quest_Maps row {} for the running challenge", challengeId);
        return;
    }
    std::shared_ptr<MetricsTypes::challenges> row;
    bool anyRow = false;
    // Takes the first row still open. Rows with is_processed 1 are finished attempts and only show
    // that the map has been played.
    for (const auto& r : metrics.GetTableData<MetricsTypes::challenges>()) {
        if (r->challenge_id != challengeId) continue;
        anyRow = true;
        if (r->is_processed == 0) {
            row = r;
            break;
        }
    }
    // With no row at all the first attempt is created at month 1, and its goal is first tested a
    // month later. When every row is finished nothing is added, so a won or lost map stays decided
    // until a wipe reopens it.
    if (!row) {
        if (!anyRow) {
            auto fresh = std::make_shared<MetricsTypes::challenges>();
            fresh->challenge_id = challengeId;
            fresh->month = 1;
            fresh->starts_new = 1;
            metrics.AddRowData(fresh);
        }
        return;
    }

    PlayerData* pd = G::playerData();
    row->month += 1;
    bool won = false;
    bool lost = false;
    // The goal is checked before the limit: a map reached in its last month is won, never lost.
    if (map->type == 3) {
        row->current_value = std::max(row->current_value, pd ? pd->monthProfitStat : 0);
        if (row->current_value >= map->target_money) won = true;
    }
    // For a target_year of 2 the limit falls at month 24, as 23 / 12 is still below 2. Reaching it
    // wins a type 5 map, whose goal is to last that long; any other type not yet won is lost.
    if (!won && static_cast<float>(row->month) / 12.0f >= static_cast<float>(map->target_year)) {
        if (map->type == 5)
            won = true;
        else
            lost = true;
    }
    if (won) {
        row->wins_new += row->starts_new > 0 ? 1 : 0;
        row->is_processed = 1;
    } else if (lost) {
        row->loses_new += row->starts_new > 0 ? 1 : 0;
        row->is_processed = 1;
    }
    // Saved before the rewards and the newspaper, so a failure there does not leave the attempt
    // open to be won again next month.
    metrics.UpdateRowData(row);
    if (won) {
        const int months = row->month;
        step("challenge win", [this, challengeId, months] { ProcessWin(challengeId, months); });
    }
    if (won || lost) showNewspaper(won ? 19 : 18, 0, brandName(pd ? pd->player_brand : 0), "", 0);
}

void Kronos::ProcessWin(int challengeId, int months) {
    DataManager& metrics = metricsDb();
    const int unlocked = variableInt(metrics.GetVariable("last_unlocked_challenge", true).number);
    // The higher value stays: winning map 1 again with 5 unlocked gives max(5, 2) = 5, so no map
    // is locked again.
    metrics.SetVariable("last_unlocked_challenge", std::max(unlocked, challengeId + 1), true);

    bool found = false;
    for (const auto& best : metrics.GetTableData<MetricsTypes::challenges_best>()) {
        if (best->challenge_id != challengeId) continue;
        found = true;
        best->months = months;
        metrics.UpdateRowData(best);
    }
    if (!found) {
        auto best = std::make_shared<MetricsTypes::challenges_best>();
        best->challenge_id = challengeId;
        best->months = months;
        metrics.AddRowData(best);
    }

    PlayerData* pd = G::playerData();
    // A challenge wipe keeps keys_received, so replaying the map brings no second key.
    if (variableInt(metrics.GetVariable("keys_received").number) == 0) {
        metrics.SetVariable("keys_received", 1);
        if (pd) pd->changeKeys(1);
    }
    if (pd) pd->ChallengeCompletedEvent(challengeId);
}

void Kronos::checkNewspaperEvent() {
    DataManager& metrics = metricsDb();
    const int factory = currentFactory();
    int brand = 0;
    for (const auto& row : metrics.GetTableData<MetricsTypes::statistics>())
        if (row->year == currentYear && row->player_number == 1 && row->factory == factory)
            brand = row->trademark_dict_id;
    // Without a brand in this year's statistics the whole event is skipped, the change of the
    // steel price included.
    if (brand <= 0) return;
    PlayerData* pd = G::playerData();
    for (const auto& paper : dictionaryDb().GetTableData<DictTypes::Newspaper>()) {
        // A paper's year is an offset from kFirstYear: 0 is that year itself, 3 the third year
        // after it.
        if (paper->type != 3 || paper->year + kFirstYear != currentYear) continue;
        // Set in the live player state and in storage, so the running game and a later load use
        // the same price.
        if (pd) pd->steelPrice = paper->steel_price;
        metrics.SetVariable("steel_price", paper->steel_price);
        showNewspaper(3, paper->id, brandName(brand), "", 0);
    }
}
