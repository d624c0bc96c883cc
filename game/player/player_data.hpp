#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/metrics_types.hpp"
#include "game/core/vorn_behavior.hpp"
#include "game/player/quest_events.hpp"
#include "game/services/http_client.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DataManager;

struct profitRecord {
    int timestamp = 0;
    int amount = 0;
};

// The in-memory mirror of the current factory's lasting player state. Every change is written
// through to the player database at once; the fields are a copy that the reloads refresh.
// Reached as G::O->PlayerData.
class PlayerData : public VornBehavior {
public:
    int level = 1;
    int exp = 0;
    int id = 0;
    int energy = 0;
    std::int64_t money = 0;
    int keys = 0;
    // Income of the running game month and of the last closed one; never stored.
    std::int64_t monthProfit = 0;
    std::int64_t monthProfitStat = 0;
    int steelPrice = 0;
    int player_brand = 0;
    // UTC Unix second until which the free temporary manager works.
    std::int64_t tempManagerTill = 0;
    std::string username;
    int maxQuest1 = 0;
    int maxQuest2 = 0;
    int maxQuest3 = 0;
    int notifyCounter1 = 0;
    int notifyCounter2 = 0;
    int notifyCounter3 = 0;
    int nicknameShowed = 0;
    int nicknameClosed = 0;
    int wipeChallengeMap = 0;
    int newQuestsActiveID = 0;
    int newQuestsActiveExtra1 = 0;
    int newQuestsActiveExtra2 = 0;
    std::vector<std::shared_ptr<DictTypes::Quest_New>> qdData;
    std::vector<std::shared_ptr<MetricsTypes::entrance_gates>> gatesData;
    std::vector<std::shared_ptr<MetricsTypes::opened_zones>> zonesData;
    std::vector<std::shared_ptr<MetricsTypes::buildings>> buildingsData;
    std::vector<std::shared_ptr<MetricsTypes::workshops>> workshopsData;
    std::map<int, int> newspaperStages;
    int syncDiff = 0;
    bool restoreZones = false;
    engine::TemplateRef questPopup;
    engine::TemplateRef idlePopup;
    std::vector<profitRecord> profitRecords;
    // The floor controller's object of the running factory scene.
    engine::Ref<engine::GameObject> factoryFloor;

    // ---- loading and caches ----
    void UpdateVariables();
    void UpdateMetrics();
    void UpdateGatesData();
    void UpdateZonesData();
    void UpdateBuildingsData();
    void UpdateWorkshopsData();
    // Clears the running month's income (a factory switch loses it).
    void clearRunningMonth() { monthProfit = 0; }

    // ---- lookups in the caches, current factory only; the first match wins ----
    std::shared_ptr<MetricsTypes::buildings> GetBuilding(int uid) const;
    bool CheckBuilding(int uid) const { return GetBuilding(uid) != nullptr; }
    std::shared_ptr<MetricsTypes::entrance_gates> GetGate(int gate_id) const;
    bool GetGateOpen(int gateID) const { return GetGate(gateID) != nullptr; }
    std::shared_ptr<MetricsTypes::opened_zones> GetZone(int zone_id) const;
    bool GetZoneOpen(int zoneID) const { return GetZone(zoneID) != nullptr; }
    std::shared_ptr<MetricsTypes::workshops> GetWorkshop(int workshop_dict_id) const;
    bool CheckWorkshop(int workshop_dict_id) const { return GetWorkshop(workshop_dict_id) != nullptr; }

    // ---- inserts and deletes (callers test for an existing row first) ----
    void InsertGateOpen(int gateID);
    void InsertZoneOpen(int zoneID);
    void AddBuilding(const std::shared_ptr<MetricsTypes::buildings>& buildingData);
    void DeleteBuilding(int uid);
    void AddWorkshop(const std::shared_ptr<MetricsTypes::workshops>& workshopData);

    // ---- counters ----
    // Adds to the stored money (negative to spend); refuses nothing.
    void changeMoney(std::int64_t moneyValue, bool isIncome);
    // The sale price raised by the manager's bonus (and the temporary manager's while he works).
    std::int64_t updateProfit(std::int64_t moneyValue) const;
    void changeKeys(int keysValue);
    void changeExp(int expValue);
    void changeEnergy(int energyValue);

    // ---- factory-scene start ----
    void FactorySceneStarted(engine::GameObject& floor);
    // The zones a progress reset keeps, to be opened again on the floor once (empty otherwise).
    std::vector<int> takeZonesToRestore();
    void FactoryStartDelay();
    void FactoryStartDelayAlways();

    // Stretches an interface rectangle into its container: lower-left (left, bottom), upper-right
    // (-right, -top). Does nothing until the UI layer installs its rectangle setter.
    static void SetRect(engine::GameObject& rect, float left, float top, float right, float bottom);
    using RectSetter = std::function<void(engine::GameObject&, float, float, float, float)>;
    static void setRectSetter(RectSetter setter);

    // ---- quest progress events ----
    void questEvent(int stageValue, int bodyType, int suspensionType, int engineType,
                    std::int64_t numberValue, int carID, int typeValue);
    void questEventNew(int stageValue, int bodyType, int suspensionType, int engineType,
                       std::int64_t numberValue, int carID, int typeValue, int questNewType);
    void refreshQuestEvents();
    void ChallengeCompletedEvent(int challengeId);
    bool MarkChallengeQuestComplete(int challengeId, int place, const std::string& idVariable,
                                    const std::string& progressVariable);
    bool MarkChallengeQuestCompleteLocal(int challengeId, int place, const std::string& idVariable,
                                         const std::string& progressVariable);

    // ---- market statistics (defined with the statistics) ----
    void FillStatistics();
    void RegenerateStatistics();

    // ---- account sync ----
    // Registers the current factory's player while it has no backend id, else uploads its progress.
    void UpdateServerData();
    // A gateway reply to a request that factory sentFactory sent.
    void netListener(const HTTPClient::ResponseData& response, int sentFactory);
    // Opens the welcome-back offer for the minutes away the backend reported, at most once a report.
    void IdleDelay();

    // The quest-place variables are the first factory's (bare names) while a challenge map is current.
    static bool questVariablesShared();

protected:
    void onCreated() override;
    void start() override;
    void onDestroyed() override;
    void onPause(bool paused) override;

private:
    // The steps of questEvent, each run on its own so that a failing one leaves the others running.
    void firstItemNewspaper(int stageValue, int bodyType, int suspensionType, int engineType);
    void firstCarNewspaper(int carID);
    void legacyQuestChain(int stageValue, int bodyType, int suspensionType, int engineType,
                          std::int64_t numberValue, int typeValue);
    void yearlyCarCount(int bodyType);
    void runningChallenge(int stageValue, std::int64_t numberValue, int typeValue);
    int yearBrandOfPlayer() const;
    void refreshOpenQuestWindowsNew();
    void updateHudQuestStatus();

    // Stores a registration's id into the factory that asked for it; the first id stays.
    void storeBackendId(std::int64_t value, int factory);

    // Whether a delayed start step still serves the scene of that floor.
    bool sceneStillServed(const engine::Ref<engine::GameObject>& floor) const;
    void scheduleIdleDelay(engine::Ref<engine::GameObject> floor);

    int stateSection_ = 0;
    engine::Subscription factoryChanged_;
    // Factories with a registration on its way: one at a time each.
    std::shared_ptr<std::set<int>> registering_ = std::make_shared<std::set<int>>();
    engine::Subscription accountSyncWanted_;
};

// The active scene's name, empty when none.
std::string activeSceneName();
// Whether progress events and zone reports are dropped in the active scene (start-up and switching).
bool isTransitionScene();

// A stored number truncated toward zero, kept inside the int range (NaN gives 0).
int variableInt(double number);
std::int64_t variableInt64(double number);

// The largest money value: the player database keeps money as a double, which holds every whole
// number up to 2^53 exactly. Money, prices and refunds stay within plus or minus this.
inline constexpr std::int64_t kMaxMoney = std::int64_t{1} << 53;
// A money value, or a sum of two, saturated at plus or minus kMaxMoney.
std::int64_t clampMoney(std::int64_t value);
std::int64_t addMoney(std::int64_t a, std::int64_t b);
// A decimal integer text (surrounding blanks and a sign allowed); none when it is not one.
std::optional<std::int64_t> parseDecimal(const std::optional<std::string>& text);

// The player database and design database of the registry; throw std::runtime_error when missing.
DataManager& metricsDb();
DataManager& dictionaryDb();

// ZoneRemover: the blocker of a closed floor zone; it goes once the zone is open.
class ZoneRemover : public VornBehavior {
public:
    int zoneID = 0;
    int keysToUnlock = 0;
    int NumberOfTiles = 0;

    void CheckZone();
    void OpenZone() { CheckZone(); }

protected:
    void start() override { CheckZone(); }
};
