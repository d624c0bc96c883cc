/*
 * Loads the current factory's player state out of the player database and writes changes back to
 * it. Single values go through the read helpers into fields in UpdateVariables, while table rows
 * go through rebuildCache into vectors that the lookups search. Inserts and deletes change the
 * database first and then rebuild the matching cache; the counters read the stored value again,
 * add to it and store the sum. A factory change runs the loading again, since the helpers ask for
 * the current factory on each call. A factory scene start queues delayed steps, which run only
 * while their floor is still the served one.
 */
#include "game/player/player_data.hpp"

#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/platform/clock.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/player/kronos.hpp"
#include "game/services/install_referrer_tracker.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Used by updateProfit when no Settings object exists: 100 percent doubles a price, and the free
// manager adds 15 points to that factor.
constexpr int kDefaultPaidManagerPercent = 100;
constexpr int kDefaultFreeManagerPercent = 15;

// The setter lives inside the function, so it is built on first use and is ready however early
// another static object installs or calls it.
PlayerData::RectSetter& rectSetter() {
    static PlayerData::RectSetter setter;
    return setter;
}

// Gives 0 while there is no registry, so callers can use it without testing G::O themselves.
int currentFactory() {
    return G::O ? G::O->getFactoryNumber() : 0;
}

// With direct set, the variable is looked up under its bare name instead of the current factory's
// own. A reader and a writer of the same variable must pass the same flag, or they work on two
// different values.
int readInt(const std::string& name, bool direct = false) {
    return variableInt(metricsDb().GetVariable(name, direct).number);
}

std::int64_t readInt64(const std::string& name, bool direct = false) {
    return variableInt64(metricsDb().GetVariable(name, direct).number);
}

// A stored money value beyond the range (a hand-edited file, a float overflow) reads as the limit.
std::int64_t readMoney() {
    // Two limits apply in turn: readInt64 makes the double fit 64 bits, then clampMoney cuts it to
    // the money range.
    return clampMoney(readInt64("money"));
}

// A deadline text ("temp_manager", "free_energy_time"): empty or not a number reads as 0 and is
// stored back as "0", so that every later reader finds a number.
std::int64_t repairedTimeText(const std::string& name) {
    DataManager& m = metricsDb();
    const DataVariable var = m.GetVariable(name);
    // A missing or empty text is the normal state of an unused deadline and is repaired silently;
    // only real text that fails to parse, such as "12x", is worth a warning. A valid text is left
    // in the database as it is.
    const bool empty = !var.text || var.text->empty();
    const auto parsed = parseDecimal(var.text);
    if (empty || !parsed) {
        if (!empty)
            engine::logWarning("\"{}\" held \"{}\", which is not a number; repaired to \"0\"", name,
                               *var.text);
        m.SetVariable(name, std::string("0"));
        return 0;
    }
    return *parsed;
}

} // namespace

// ---- free helpers ----

std::string activeSceneName() {
    if (!engine::World::hasCurrent()) return {};
    const engine::Scene* scene = engine::World::current().scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// With no active scene the name is empty and matches neither, so the answer is false and progress
// events are sent.
bool isTransitionScene() {
    const std::string name = activeSceneName();
    return name == "Main" || name == "Janus";
}

// The limits are tested before the cast because converting a double outside the int range is
// undefined in C++. So 3e9 gives 2147483647, and -2.7 gives -2.
int variableInt(double number) {
    if (std::isnan(number)) return 0;
    if (number <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (number >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(number);
}

std::int64_t variableInt64(double number) {
    if (std::isnan(number)) return 0;
    // Just below 2^63 (about 9.223e18). The largest int64 itself rounds up to 2^63 as a double, so
    // clamping to it would still let the cast overflow. Infinities end at this limit too.
    constexpr double kLimit = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(number, -kLimit, kLimit));
}

std::int64_t clampMoney(std::int64_t value) {
    return std::clamp(value, -kMaxMoney, kMaxMoney);
}

std::int64_t addMoney(std::int64_t a, std::int64_t b) {
    // Both within 2^53, so the sum cannot overflow before it is clamped.
    return clampMoney(clampMoney(a) + clampMoney(b));
}

// Trims blanks, skips a plus sign and parses the rest in base 10: " +42 " gives 42. Blank text, a
// lone "+" and a number too large for 64 bits all give none rather than 0, so the caller can tell
// them from a real zero.
std::optional<std::int64_t> parseDecimal(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string& s = *text;
    std::size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::nullopt;
    const std::size_t end = s.find_last_not_of(" \t\r\n") + 1;
    // from_chars accepts a minus sign but no plus sign, so the plus has to be stepped over here.
    if (s[begin] == '+') ++begin;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + end, value);
    // The parse must use up the whole trimmed text; without the pointer test "12x" would pass as
    // 12 and "3.5" as 3.
    if (ec != std::errc() || ptr != s.data() + end) return std::nullopt;
    return value;
}

// The reference is fetched from the registry on each call and not kept, so a database replaced
// there is picked up by the next call.
DataManager& metricsDb() {
    if (!G::O || !G::O->Metrics) throw std::runtime_error("The player database is not open");
    return *G::O->Metrics;
}

DataManager& dictionaryDb() {
    if (!G::O || !G::O->Dictionary) throw std::runtime_error("The design database is not open");
    return *G::O->Dictionary;
}

// Factories numbered 3 and up count as challenge maps here; 1 and 2 keep quest variables of their
// own.
bool PlayerData::questVariablesShared() {
    return currentFactory() > 2;
}

// ---- lifecycle ----

void PlayerData::onCreated() {
    factoryChanged_ = GameEvents::factoryChanged.subscribe([this] {
        UpdateVariables();
        UpdateMetrics();
        // UpdateVariables may store new quest ids after it has already filled the fields. This
        // second run reads those ids back, so the fields match the database after a switch.
        UpdateVariables();
        clearRunningMonth();
    });
    // The report callback holds a Ref instead of this, so it can find out that the component is
    // gone and return an empty object.
    engine::Ref<PlayerData> self = ref<PlayerData>();
    stateSection_ = engine::addStateSection("player", [self] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        PlayerData* p = self.get();
        if (!p) return j;
        j["factory"] = currentFactory();
        j["money"] = p->money;
        j["keys"] = p->keys;
        j["exp"] = p->exp;
        j["energy"] = p->energy;
        j["level"] = p->level;
        j["player_brand"] = p->player_brand;
        j["username"] = p->username;
        j["monthProfit"] = p->monthProfit;
        j["monthProfitStat"] = p->monthProfitStat;
        nlohmann::ordered_json quests = nlohmann::ordered_json::array();
        // Quest places are read from the database with the same flag that UpdateVariables uses, so
        // the report shows the stored values even where a field is older.
        const bool shared = questVariablesShared();
        for (const auto& place : kQuestPlaces) {
            nlohmann::ordered_json q;
            q["place"] = place.place;
            q["sort_id"] = readInt(place.idVariable, shared);
            q["progress"] = readInt64(place.progressVariable, shared);
            quests.push_back(std::move(q));
        }
        j["quests"] = std::move(quests);
        // The current factory's upgrade levels, open gates and open zones.
        nlohmann::ordered_json workshops = nlohmann::ordered_json::array();
        for (const auto& w : p->workshopsData)
            if (w)
                workshops.push_back({{"workshop_dict_id", w->workshop_dict_id},
                                     {"levels", {w->slot1_level, w->slot2_level, w->slot3_level}}});
        j["workshops"] = std::move(workshops);
        nlohmann::ordered_json gates = nlohmann::ordered_json::array();
        for (const auto& g : p->gatesData)
            if (g) gates.push_back({{"gate_id", g->gate_id}, {"level", g->level}});
        j["gates"] = std::move(gates);
        nlohmann::ordered_json zones = nlohmann::ordered_json::array();
        for (const auto& z : p->zonesData)
            if (z) zones.push_back(z->zone_id);
        j["zones"] = std::move(zones);
        return j;
    });
}

void PlayerData::onDestroyed() {
    // A section number of 0 means that nothing is registered.
    if (stateSection_) engine::removeStateSection(stateSection_);
    stateSection_ = 0;
}

void PlayerData::start() {
    if (!gameObject().getComponent<InstallReferrerTracker>())
        gameObject().addComponent<InstallReferrerTracker>();
    accountSyncWanted_ = GameEvents::accountSyncRequested.subscribe([this] { UpdateServerData(); });

    qdData = dictionaryDb().GetTableData<DictTypes::Quest_New>();
    // The highest sort_id of each place must be known before UpdateVariables runs below. With the
    // maxima still at 0 its comparisons would fail and no next quest would be activated.
    maxQuest1 = maxQuest2 = maxQuest3 = 0;
    for (const auto& q : qdData) {
        if (q->place == 1) maxQuest1 = std::max(maxQuest1, q->sort_id);
        if (q->place == 2) maxQuest2 = std::max(maxQuest2, q->sort_id);
        if (q->place == 3) maxQuest3 = std::max(maxQuest3, q->sort_id);
    }
    // emplace leaves an existing entry alone. Stage 0 gets its entry only here, as UpdateVariables
    // loads stages 1 to 10.
    for (int stage = 0; stage <= 10; ++stage)
        newspaperStages.emplace(stage, 0);

    UpdateVariables();
    UpdateMetrics();
    FillStatistics();
    UpdateServerData();
    UpdateZonesData();
}

// ---- loading ----

void PlayerData::UpdateVariables() {
    DataManager& m = metricsDb();
    id = readInt("id");
    level = readInt("level");
    exp = readInt("exp");
    energy = readInt("energy");
    money = readMoney();
    // Keys are read by their bare name, so all factories share one count; changeKeys writes it the
    // same way.
    keys = readInt("keys", true);
    steelPrice = readInt("steel_price");
    player_brand = readInt("player_brand");
    engine::logInfo("G.O.PlayerData.player_brand SET: {}", player_brand);

    username = m.GetVariable("username").text.value_or(std::string());

    // Called only for its repair, so the result is dropped.
    repairedTimeText("free_energy_time");
    tempManagerTill = repairedTimeText("temp_manager");

    for (int stage = 1; stage <= 10; ++stage)
        newspaperStages[stage] = readInt("newspaper_stage" + std::to_string(stage));

    const int questsCompleted1 = readInt("quests_completed1");
    const int questsCompleted2 = readInt("quests_completed2");
    const int questsCompleted3 = readInt("quests_completed3");
    const int newQuestsCompleted2 = readInt("new_quests_completed2");
    const int newQuestsCompleted3 = readInt("new_quests_completed3");
    // In a challenge map the quest places are the first factory's: they are read from there, and
    // the map's own counters never move them.
    const bool shared = questVariablesShared();
    newQuestsActiveID = readInt("active_main_quest_id", shared);
    newQuestsActiveExtra1 = readInt("active_extra_quest1", shared);
    newQuestsActiveExtra2 = readInt("active_extra_quest2", shared);
    const int activeQuestId = readInt("active_quest_id");

    if (!shared) {
        // No main quest is active, so one is derived from the three older counters. With 4, 3 and
        // 2 completed and a maxQuest1 of 20, n is 9 and quest 10 becomes active. With 25
        // completed, n stops at 20 and no quest is activated, as none is left.
        if (newQuestsActiveID == 0) {
            const int n = std::min(questsCompleted1 + questsCompleted2 + questsCompleted3, maxQuest1);
            m.SetVariable("new_quests_completed1", n);
            if (n < maxQuest1) m.SetVariable("active_main_quest_id", n + 1);
            m.SetVariable("active_quest_id", 0);
        }
        // An extra place without an active quest gets the one after its completed count: 2
        // completed of 5 activates quest 3, while 5 of 5 leaves the place empty.
        if (newQuestsActiveExtra1 == 0 && newQuestsCompleted2 < maxQuest2)
            m.SetVariable("active_extra_quest1", newQuestsCompleted2 + 1);
        if (newQuestsActiveExtra2 == 0 && newQuestsCompleted3 < maxQuest3)
            m.SetVariable("active_extra_quest2", newQuestsCompleted3 + 1);
    }

    UpdateZonesData();

    // Tests the value read before the block above and stands outside it, so the old quest id is
    // cleared on challenge maps as well.
    if (activeQuestId > 0) m.SetVariable("active_quest_id", 0);

    // Makes sure that the table has at least the row of factory 1. The calendar may not exist yet
    // at this point, in which case its first year is used.
    if (m.GetTableData<MetricsTypes::factories>().empty()) {
        auto row = std::make_shared<MetricsTypes::factories>();
        row->id = 1;
        const ::Kronos* kronos = G::O ? G::O->Kronos.get() : nullptr;
        row->year = kronos ? kronos->currentYear : Kronos::kFirstYear;
        m.AddRowData(row);
    }
}

void PlayerData::UpdateMetrics() {
    UpdateGatesData();
    UpdateZonesData();
    UpdateBuildingsData();
    UpdateWorkshopsData();
}

namespace {

// Rebuilds one cache with the current factory's rows. With a key column, a key of 0 is repaired to
// the row's id in every factory (rows of old saves).
template <class Row, class Key> std::vector<std::shared_ptr<Row>> rebuildCache(Key Row::*key) {
    // The caller assigns the result over the old cache, so a loop over a cache must not call
    // anything that rebuilds it.
    DataManager& m = metricsDb();
    const int factory = currentFactory();
    std::vector<std::shared_ptr<Row>> out;
    for (const auto& row : m.GetTableData<Row>()) {
        // The null test must come first: the workshops cache passes no key column, and reading
        // through a null member pointer is undefined. The repair comes before the factory filter
        // so that it reaches the rows of other factories too.
        if (key && (*row).*key == 0) {
            (*row).*key = row->id;
            m.UpdateRowData(row);
        }
        if (row->factory == factory) out.push_back(row);
    }
    return out;
}

} // namespace

void PlayerData::UpdateGatesData() {
    gatesData = rebuildCache<MetricsTypes::entrance_gates>(&MetricsTypes::entrance_gates::gate_id);
}

void PlayerData::UpdateZonesData() {
    zonesData = rebuildCache<MetricsTypes::opened_zones>(&MetricsTypes::opened_zones::zone_id);
    // Reports the total number of open zones, not the newly opened ones, so repeating it on each
    // rebuild carries the same number. UpdateVariables also ends up here, which makes a plain
    // reload send this event.
    if (!isTransitionScene())
        questEvent(-1, 0, 0, 0, static_cast<std::int64_t>(zonesData.size()), 0, QuestEventType::ZonesOpened);
}

void PlayerData::UpdateBuildingsData() {
    buildingsData = rebuildCache<MetricsTypes::buildings>(&MetricsTypes::buildings::UID);
}

void PlayerData::UpdateWorkshopsData() {
    // The row and key types are spelled out because a null pointer gives the compiler nothing to
    // deduce the key type from.
    workshopsData = rebuildCache<MetricsTypes::workshops, int>(nullptr);
}

// ---- lookups ----

namespace {

// The factory is compared again although the caches are already filtered: between a factory switch
// and the next rebuild they still hold the previous factory's rows, which must not match.
template <class Row, class Key>
std::shared_ptr<Row> findCurrent(const std::vector<std::shared_ptr<Row>>& rows, Key Row::*key, int value) {
    const int factory = currentFactory();
    for (const auto& row : rows)
        if (row && (*row).*key == value && row->factory == factory) return row;
    return nullptr;
}

} // namespace

std::shared_ptr<MetricsTypes::buildings> PlayerData::GetBuilding(int uid) const {
    return findCurrent(buildingsData, &MetricsTypes::buildings::UID, uid);
}

std::shared_ptr<MetricsTypes::entrance_gates> PlayerData::GetGate(int gate_id) const {
    return findCurrent(gatesData, &MetricsTypes::entrance_gates::gate_id, gate_id);
}

std::shared_ptr<MetricsTypes::opened_zones> PlayerData::GetZone(int zone_id) const {
    return findCurrent(zonesData, &MetricsTypes::opened_zones::zone_id, zone_id);
}

std::shared_ptr<MetricsTypes::workshops> PlayerData::GetWorkshop(int workshop_dict_id) const {
    return findCurrent(workshopsData, &MetricsTypes::workshops::workshop_dict_id, workshop_dict_id);
}

// ---- inserts and deletes ----

void PlayerData::InsertGateOpen(int gateID) {
    // No check for an existing row is made, so a second call for the same gate adds a second row.
    // The rebuild at the end makes GetGateOpen true as soon as this returns.
    auto row = std::make_shared<MetricsTypes::entrance_gates>();
    row->gate_id = gateID;
    row->level = 1;
    row->factory = currentFactory();
    metricsDb().AddRowData(row);
    UpdateGatesData();
}

void PlayerData::InsertZoneOpen(int zoneID) {
    auto row = std::make_shared<MetricsTypes::opened_zones>();
    row->zone_id = zoneID;
    row->factory = currentFactory();
    metricsDb().AddRowData(row);
    // Besides refreshing the cache, this sends the new zone count to the quests.
    UpdateZonesData();
}

void PlayerData::AddBuilding(const std::shared_ptr<MetricsTypes::buildings>& buildingData) {
    if (!buildingData) {
        engine::logError("AddBuilding: no building row given");
        return;
    }
    DataManager& m = metricsDb();
    // Whatever factory the caller put into the row is overwritten.
    buildingData->factory = currentFactory();
    m.AddRowData(buildingData);
    UpdateBuildingsData();

    struct FirstBuildFlag {
        const char* variable;
        int workshop;
    };
    // Pairs a flag with the workshop type whose first building sets it. Adding a building of
    // workshop 14 turns "tut_showed10" from 0 to 1; further ones find it set and write nothing.
    static constexpr FirstBuildFlag kFlags[] = {
        {"tut_showed9", 5},   {"tut_showed10", 14}, {"tut_showed11", 12},
        {"tut_showed14", 11}, {"tut_showed15", 15}, {"tut_showed7", 13},
    };
    for (const auto& flag : kFlags)
        if (readInt(flag.variable) == 0 && buildingData->workshop_dict_id == flag.workshop)
            m.SetVariable(flag.variable, 1);
    // The "Workshop_" achievement belongs to the iOS game center; this platform has none.
}

void PlayerData::DeleteBuilding(int uid) {
    // An unknown uid deletes nothing, and the cache is rebuilt either way.
    if (auto row = GetBuilding(uid)) metricsDb().DeleteRowData(row);
    UpdateBuildingsData();
}

void PlayerData::AddWorkshop(const std::shared_ptr<MetricsTypes::workshops>& workshopData) {
    if (!workshopData) {
        engine::logError("AddWorkshop: no workshop row given");
        return;
    }
    workshopData->factory = currentFactory();
    metricsDb().AddRowData(workshopData);
    UpdateWorkshopsData();
}

// ---- counters ----

void PlayerData::changeMoney(std::int64_t moneyValue, bool isIncome) {
    DataManager& m = metricsDb();
    // Starts from the stored amount and not from the field, which may be behind. With 500 stored,
    // a change of -700 leaves -200.
    money = addMoney(readMoney(), moneyValue);
    // Stored before the event goes out, so that a money change made while the event runs reads
    // this one and neither is lost.
    m.SetVariable("money", money);
    // Only a positive amount marked as income counts toward the quests and the month's profit; any
    // other change just moves the balance. The moneyChanged event goes out last, when both totals
    // are up to date.
    if (moneyValue > 0 && isIncome) {
        questEvent(-1, 0, 0, 0, moneyValue, 0, QuestEventType::Income);
        monthProfit = addMoney(monthProfit, moneyValue);
    }
    GameEvents::moneyChanged.invoke(&gameObject());
}

std::int64_t PlayerData::updateProfit(std::int64_t moneyValue) const {
    const std::int64_t now = engine::Clock::unixSeconds();
    const ::Settings* settings = G::O ? G::O->Settings.get() : nullptr;
    const int paid = settings ? settings->paidManagerPercent : kDefaultPaidManagerPercent;
    const int free = settings ? settings->freeManagerPercent : kDefaultFreeManagerPercent;
    // Single precision on purpose: prices are tuned against it (2.15 x 7 gives 15).
    float factor = 1.0f + static_cast<float>(paid) / 100.0f;
    // The two percentages are added, not multiplied: 100 and 15 give a factor of 2.15, so a price
    // of 10 becomes 21.5 and is floored to 21. In the very second of tempManagerTill the extra
    // part is already gone.
    if (now < tempManagerTill) factor += static_cast<float>(free) / 100.0f;
    const float raised = factor * static_cast<float>(moneyValue);
    return static_cast<std::int64_t>(std::floor(raised));
}

void PlayerData::changeKeys(int keysValue) {
    keys = readInt("keys", true) + keysValue;
    metricsDb().SetVariable("keys", keys, true);
    GameEvents::keysChanged.invoke(&gameObject());
}

void PlayerData::changeExp(int expValue) {
    exp = readInt("exp") + expValue;
    metricsDb().SetVariable("exp", exp);
}

void PlayerData::changeEnergy(int energyValue) {
    energy = readInt("energy") + energyValue;
    metricsDb().SetVariable("energy", energy);
}

// ---- factory-scene start ----

void PlayerData::FactorySceneStarted(engine::GameObject& floorObject) {
    // The delayed steps capture this Ref, not the plain reference, because the floor may be
    // destroyed before they run.
    engine::Ref<engine::GameObject> floor(floorObject);
    factoryFloor = floor;
    UpdateVariables();

    // A scene that starts again before the last one's steps ran replaces them.
    cancelInvoke("FactoryStartDelay");
    // Cancelling goes by name, so these names must stay equal to those given to invoke, here and
    // in scheduleIdleDelay.
    cancelInvoke("FactoryStartDelayAlways");
    cancelInvoke("IdleDelay");
    // Relies on UpdateVariables above having just loaded the brand. Only a player whose brand is
    // still 0 is asked to create a company.
    if (player_brand == 0)
        invoke("FactoryStartDelay", 0.5, [this, floor] {
            if (sceneStillServed(floor)) FactoryStartDelay();
        });
    invoke("FactoryStartDelayAlways", 2.0, [this, floor] {
        if (sceneStillServed(floor)) FactoryStartDelayAlways();
    });
}

std::vector<int> PlayerData::takeZonesToRestore() {
    std::vector<int> zones;
    if (!restoreZones) return zones;
    // Cleared before the list is built, so a second call returns an empty list and the zones are
    // restored once.
    restoreZones = false;
    for (const auto& zone : zonesData)
        zones.push_back(zone->zone_id);
    return zones;
}

void PlayerData::FactoryStartDelay() {
    // Without a popup manager the request is dropped and not tried again until the next scene
    // start.
    if (!GameEvents::popupManagerRuns()) {
        engine::logWarning("FactoryStartDelay: the factory scene has no popup manager");
        return;
    }
    GameEvents::popupRequested.invoke(&gameObject(), popup_request::NewCompany{});
}

void PlayerData::FactoryStartDelayAlways() {
    // Game-center sign-in is iOS only.
    refreshQuestEvents();
    // The idle step waits another 2 seconds, so it comes about 4 seconds after the scene started.
    scheduleIdleDelay(factoryFloor);
}

void PlayerData::scheduleIdleDelay(engine::Ref<engine::GameObject> floor) {
    invoke("IdleDelay", 2.0, [this, floor] {
        if (sceneStillServed(floor)) IdleDelay();
    });
}

// Fails when the floor is gone or about to be destroyed, when a newer scene start has put another
// floor into factoryFloor, or when the floor's scene is no longer the active one.
bool PlayerData::sceneStillServed(const engine::Ref<engine::GameObject>& floor) const {
    engine::GameObject* f = floor.get();
    if (!f || f->pendingDestroy() || factoryFloor.get() != f) return false;
    const engine::Scene* active = world().scenes().activeScene();
    return active && f->scene() == active;
}

void PlayerData::SetRect(engine::GameObject& rect, float left, float top, float right, float bottom) {
    if (rectSetter()) rectSetter()(rect, left, top, right, bottom);
}

void PlayerData::setRectSetter(RectSetter setter) {
    rectSetter() = std::move(setter);
}

// ---- ZoneRemover ----

void ZoneRemover::CheckZone() {
    ::PlayerData* player = G::playerData();
    // Looks in the zone cache, so InsertZoneOpen has to run before OpenZone for the blocker to go.
    // As start makes the same check, zones opened earlier lose their blocker when the scene loads.
    // Without a player the blocker stays.
    if (player && player->GetZoneOpen(zoneID)) world().destroy(gameObject());
}
