/*
 * Checks how a player's money, managers, quests, opened zones, buildings and account id behave,
 * and that they stay in step with the stored metrics. A typical test brings the player up with
 * start(), or with makeGlobal() and a tick, writes stored values with setVar, calls a player
 * method and then compares the field with the stored variable. Values written with setVar go to
 * the store, so UpdateVariables has to run before a field is expected to show them. Two further
 * fixtures build on this one: the first steps time forward to reach the delayed steps of a factory
 * scene's start, the second puts a recording HTTP client in place and plays the server by calling
 * the recorded listeners by hand.
 */
#include "player_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/core/state_report.hpp"
#include "game/player/player_sync.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace player_test {
namespace {

using PlayerDataTest = PlayerFixture;

// The bonuses add up before they multiply: 1 + 1.00 for the permanent manager at 100 percent +
// 0.15 for the temporary one gives 2.15, so a price of 100 yields 215. The last row depends on the
// precision: 1.15 x 100 is 115 in single precision, but 114.99999999999999 in double, which would
// floor to 114.
TEST_F(PlayerDataTest, UpdateProfitRaisesByTheManagersInSinglePrecision) {
    struct Case {
        std::int64_t price;
        std::int64_t tempManagerOffset; // seconds from now; 0: none hired
        int paidPercent;
        std::int64_t expected;
    };
    const Case cases[] = {
        {100, 0, 100, 200},                       // the permanent manager alone doubles
        {100, 60, 100, 215},                      // with the temporary manager at work
        {7, 60, 100, 15},                         // floor of 2.15 x 7 = 15.05
        {7, 0, 100, 14},     {100, -1, 100, 200}, // his time is over
        {0, 60, 100, 0},     {100, 0, 0, 100},    // no permanent bonus configured
        {100, 60, 0, 115},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "price " << c.price << " offset " << c.tempManagerOffset);
        settings->paidManagerPercent = c.paidPercent;
        // Offset 0 stores a plain 0 and not kNow, so the row tests a player with no deadline at
        // all; offset -1 covers the deadline that has passed.
        player->tempManagerTill = c.tempManagerOffset == 0 ? 0 : kNow + c.tempManagerOffset;
        EXPECT_EQ(player->updateProfit(c.price), c.expected);
    }
    // The manager's deadline is compared with the present: at the deadline second he has stopped.
    player->tempManagerTill = kNow;
    // The last row left the permanent bonus at 0. With it back at 100, the result of 200 shows
    // that the temporary share is gone, as it would be 215 if he still worked at the deadline
    // second.
    settings->paidManagerPercent = 100;
    EXPECT_EQ(player->updateProfit(100), 200);
}

// The flag and the sign must both agree before the month's profit and the income quest move: 50 as
// income counts 50, while 50 without the flag and -50 with it count 0. The money itself changes by
// the value in all the rows.
TEST_F(PlayerDataTest, ChangeMoneyCountsOnlyPositiveIncome) {
    struct Case {
        std::int64_t value;
        bool isIncome;
        std::int64_t monthProfit;
        std::int64_t questProgress;
    };
    const Case cases[] = {
        {50, true, 50, 50}, {50, false, 0, 0}, {-50, true, 0, 0}, {-50, false, 0, 0}, {0, true, 0, 0},
    };
    addQuest(1, 1, QuestEventType::Income, 10000);
    start();
    // Without an active income quest the progress would stay 0 in all rows, and the zero
    // expectations would pass for the wrong reason.
    ASSERT_EQ(var("active_main_quest_id"), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.isIncome ? " income" : " not income"));
        // Money, progress and month profit are set back for each row, so a row's expectations hold
        // regardless of the rows before it.
        setVar("money", 1000);
        setVar("active_main_quest_progress", 0);
        player->monthProfit = 0;
        // The stored money counts, not the field.
        player->money = 123456;
        player->changeMoney(c.value, c.isIncome);
        EXPECT_EQ(player->money, 1000 + c.value);
        EXPECT_EQ(var("money"), 1000 + c.value);
        EXPECT_EQ(player->monthProfit, c.monthProfit);
        EXPECT_EQ(var("active_main_quest_progress"), c.questProgress);
    }
}

TEST_F(PlayerDataTest, MoneyAndKeyChangesAreAnnouncedOnceEach) {
    start();
    // The counts are taken after start(), so announcements made while the game comes up do not
    // matter and the checks look at the difference alone.
    const int moneyBefore = notices->moneyChanged;
    const int keysBefore = notices->keysChanged;
    player->changeMoney(-10, false);
    EXPECT_EQ(notices->moneyChanged, moneyBefore + 1);
    EXPECT_EQ(notices->keysChanged, keysBefore);
    player->changeKeys(2);
    EXPECT_EQ(notices->keysChanged, keysBefore + 1);
    EXPECT_EQ(notices->moneyChanged, moneyBefore + 1);
}

TEST_F(PlayerDataTest, MoneyBeyondSinglePrecisionKeepsItsUnits) {
    start();
    setVar("money", 0);
    // 16'777'217 is 2^24 + 1, the first whole number a float cannot hold. Near 500 billion floats
    // lie 32768 apart, so the sum 500'016'777'218 would lose its last digits if any step went
    // through single precision.
    player->changeMoney(16'777'217, false);
    player->changeMoney(500'000'000'001LL, false);
    EXPECT_EQ(player->money, 500'016'777'218LL);
    // The reload reads the money back from the store, which shows that the stored value kept its
    // units too and not just the field.
    player->UpdateVariables();
    EXPECT_EQ(player->money, 500'016'777'218LL);
}

// Clamping happens on reading and again after the change, and the change applies to the clamped
// value: a stored infinity reads as kMaxMoney, and -1 then gives kMaxMoney - 1. Without the first
// clamp, two amounts of 9.2e18 would make 1.84e19, past the 64-bit limit of about 9.22e18.
TEST_F(PlayerDataTest, MoneySaturatesAtTheLargestMoneyValueAndAStoredValueBeyondReadsAsIt) {
    struct Case {
        const char* name;
        double stored;
        std::int64_t read; // what a reload makes of it
        std::int64_t change;
        std::int64_t money;
    };
    // The rows compare kMax - 5 with kMaxMoney - 5 as exact values, so the limit has to stay in
    // the range where a double still holds every whole number, up to 2^53.
    constexpr double kMax = static_cast<double>(kMaxMoney);
    const Case cases[] = {
        {"income up to the limit", kMax - 5, kMaxMoney - 5, 10, kMaxMoney},
        {"the limit twice", kMax, kMaxMoney, kMaxMoney, kMaxMoney},
        {"beyond 64 bits together", 9.2e18, kMaxMoney, 9'200'000'000'000'000'000LL, kMaxMoney},
        {"a stored value beyond the range", 1e300, kMaxMoney, -15, kMaxMoney - 15},
        {"a stored infinity", std::numeric_limits<double>::infinity(), kMaxMoney, -1, kMaxMoney - 1},
        {"debt down to the limit", -1e300, -kMaxMoney, -1, -kMaxMoney},
        {"spending back from the limit", kMax, kMaxMoney, -kMaxMoney, 0},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setVar("money", c.stored);
        player->UpdateVariables();
        EXPECT_EQ(player->money, c.read);
        player->changeMoney(c.change, c.change > 0);
        EXPECT_EQ(player->money, c.money);
        EXPECT_EQ(var("money"), static_cast<double>(c.money));
    }
}

// Per-factory values carry the factory number in their stored name, here exp_2 and energy_2, while
// keys have one name for all. Passing true to setVar or var uses the name as written, without the
// suffix of the current factory.
TEST_F(PlayerDataTest, KeysAreSharedExpAndEnergyPerFactory) {
    start(2);
    setVar("keys", 4, true);
    player->changeKeys(3);
    EXPECT_EQ(player->keys, 7);
    EXPECT_EQ(var("keys", true), 7);
    player->changeExp(5);
    player->changeEnergy(-2);
    EXPECT_EQ(var("exp_2", true), 5);
    // Energy is not held at zero: taking 2 from nothing stores -2.
    EXPECT_EQ(var("energy_2", true), -2);
    // The bare name belongs to the first factory, so it must stay untouched by a change made in
    // factory 2.
    EXPECT_EQ(var("exp", true), 0);
}

// A text counts as a number only if all of it, apart from surrounding blanks, is one that fits 64
// bits. "12x" is rejected whole and not read as 12, and the 23-digit text overflows; both read as
// 0 and are rewritten to "0". A readable text is left as it was, blanks included.
TEST_F(PlayerDataTest, DeadlineTextsThatAreNoNumberReadAsZeroAndAreRepaired) {
    struct Case {
        std::optional<std::string> stored;
        std::int64_t till;
        std::string afterwards;
    };
    const Case cases[] = {
        {"1700000100", 1'700'000'100, "1700000100"},
        {"", 0, "0"},
        {std::nullopt, 0, "0"},
        {"soon", 0, "0"},
        {"12x", 0, "0"},
        {"99999999999999999999999", 0, "0"},
        {" 42 ", 42, " 42 "},
    };
    start();
    for (const auto& c : cases) {
        // A null text has nothing to print, so the trace shows a placeholder for it.
        SCOPED_TRACE(c.stored.value_or("<null>"));
        DataVariable v;
        v.name = "temp_manager";
        v.text = c.stored;
        metrics().SetVariable(v);
        // The same text goes in under a second name, because both deadlines have to follow the
        // same repair rule.
        v.name = "free_energy_time";
        metrics().SetVariable(v);
        player->UpdateVariables();
        EXPECT_EQ(player->tempManagerTill, c.till);
        EXPECT_EQ(text("temp_manager"), c.afterwards);
        EXPECT_EQ(text("free_energy_time"), c.afterwards);
    }
}

TEST_F(PlayerDataTest, QuestPlacesStartOnceTheLimitsAreKnown) {
    addQuest(1, 1, QuestEventType::Income, 100);
    addQuest(1, 2, QuestEventType::Income, 200);
    addQuest(2, 1, QuestEventType::Repair, 1);
    makeGlobal();
    // The reload at SetFactoryNumber runs before the first frame, with every limit still 0.
    EXPECT_EQ(var("active_main_quest_id"), 0);
    EXPECT_EQ(var("new_quests_completed1"), 0);
    // This first frame makes the limits known: two quests in chain 1 and one in chain 2. Places
    // with a quest to offer start at quest 1, and the second extra place stays at 0 because
    // nothing was added for it.
    world->tick();
    EXPECT_EQ(player->maxQuest1, 2);
    EXPECT_EQ(player->maxQuest2, 1);
    EXPECT_EQ(var("active_main_quest_id"), 1);
    EXPECT_EQ(var("active_extra_quest1"), 1);
    EXPECT_EQ(var("active_extra_quest2"), 0);
    // The active quest is checked in the store first and in the player's field after a reload, so
    // both sides are covered.
    player->UpdateVariables();
    EXPECT_EQ(player->newQuestsActiveID, 1);
}

TEST_F(PlayerDataTest, LegacyChainMovesIntoTheMainPlaceAndIsSwitchedOff) {
    // Five quests are needed because four will count as completed below, and the main place must
    // still have a fifth to go on with.
    for (int i = 1; i <= 5; ++i)
        addQuest(1, i, QuestEventType::Income, 100);
    makeGlobal();
    setVar("quests_completed1", 2);
    setVar("quests_completed2", 1);
    setVar("quests_completed3", 1);
    setVar("active_quest_id", 3);
    world->tick();
    // The three old counters add up, 2 + 1 + 1 = 4, so the main place continues with quest 5. The
    // old active quest is set to 0, which marks that chain as switched off.
    EXPECT_EQ(var("new_quests_completed1"), 4);
    EXPECT_EQ(var("active_main_quest_id"), 5);
    EXPECT_EQ(var("active_quest_id"), 0);

    // A player who finished every main quest keeps the last one: the place is not restarted.
    setVar("active_main_quest_id", 5);
    setVar("new_quests_completed1", 5);
    setVar("quests_completed1", 0);
    player->UpdateVariables();
    EXPECT_EQ(var("active_main_quest_id"), 5);
    EXPECT_EQ(var("new_quests_completed1"), 5);
}

// Repair and caching have different scope: a row whose zone_id is 0 takes its own row id as the
// key even if it belongs to another factory, but the cache holds rows of the current factory
// alone.
TEST_F(PlayerDataTest, CachesHoldTheCurrentFactoryAndRepairZeroKeys) {
    makeGlobal(2);
    auto other = std::make_shared<MetricsTypes::opened_zones>();
    other->factory = 0;
    other->zone_id = 0; // a row of an old save
    metrics().AddRowData(other);
    auto own = std::make_shared<MetricsTypes::opened_zones>();
    own->factory = 2;
    own->zone_id = 7;
    metrics().AddRowData(own);
    player->UpdateZonesData();
    // The test's own pointer sees the repaired key, so the row was changed in place and not
    // replaced by a new one.
    EXPECT_EQ(other->zone_id, other->id);
    // The query reads the database file, so the tick's changes have to be committed before it.
    metrics().commitTick();
    EXPECT_EQ(queryText(dir / "metrics.bytes", "SELECT zone_id FROM opened_zones WHERE factory = 0"),
              std::to_string(other->id));
    ASSERT_EQ(player->zonesData.size(), 1u);
    EXPECT_TRUE(player->GetZoneOpen(7));
    EXPECT_FALSE(player->GetZoneOpen(other->id)) << "opened only in another factory";

    player->InsertGateOpen(4);
    ASSERT_NE(player->GetGate(4), nullptr);
    // A newly opened gate starts at level 1 and belongs to the factory that is current at that
    // moment.
    EXPECT_EQ(player->GetGate(4)->level, 1);
    EXPECT_EQ(player->GetGate(4)->factory, 2);
    // Changing the factory must swap the cached rows as well; otherwise gate 4 of factory 2 would
    // look open in factory 0.
    global->SetFactoryNumber(0);
    EXPECT_FALSE(player->GetGateOpen(4));
}

TEST_F(PlayerDataTest, BuildingsSetFirstBuildFlagsAndGoAgain) {
    start();
    auto press = std::make_shared<MetricsTypes::buildings>();
    press->workshop_dict_id = 5;
    press->UID = 77;
    player->AddBuilding(press);
    EXPECT_EQ(press->factory, 0);
    EXPECT_TRUE(player->CheckBuilding(77));
    // The flag depends on the kind of building: workshop_dict_id 5 sets tut_showed9 and must leave
    // tut_showed10 alone.
    EXPECT_EQ(var("tut_showed9"), 1);
    EXPECT_EQ(var("tut_showed10"), 0);
    player->DeleteBuilding(77);
    EXPECT_FALSE(player->CheckBuilding(77));
    // Deleting has to remove the table row along with the cached entry, or the building would
    // return with the next load.
    EXPECT_TRUE(metrics().GetTableData<MetricsTypes::buildings>().empty());
}

TEST_F(PlayerDataTest, ZonesReportNoEventDuringStartUpScenes) {
    addQuest(1, 1, QuestEventType::ZonesOpened, 5);
    start();
    world->scenes().loadScene("Main");
    player->InsertZoneOpen(1);
    EXPECT_EQ(var("active_main_quest_progress"), 0);
    world->scenes().loadScene("Factory2");
    player->InsertZoneOpen(2);
    // One reported event moves the progress from 0 to 2, because the quest takes the number of
    // opened zones. The zone opened in "Main" reported nothing at the time, yet it is not lost.
    EXPECT_EQ(var("active_main_quest_progress"), 2);
}

TEST_F(PlayerDataTest, ZoneRemoverGoesOnceItsZoneIsOpen) {
    start();
    auto& blocker = world->createObject("Blocker");
    auto& remover = blocker.addComponent<ZoneRemover>();
    remover.zoneID = 3;
    // The handle outlives the object it refers to. The references blocker and remover must not be
    // used once the object is destroyed, so the last check goes through the handle.
    engine::Ref<engine::GameObject> handle(&blocker);
    world->tick();
    EXPECT_TRUE(handle);
    player->InsertZoneOpen(3);
    remover.OpenZone();
    world->tick();
    EXPECT_FALSE(handle);
}

// ---- factory-scene start ----

class FactoryStartTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The quest concerns buildings of kind 3, the kind added below. Its progress still stands
        // at 0 when the tests begin, so a later 1 comes from the delayed refresh.
        addQuest(1, 1, QuestEventType::BuildingCount, 5, 3);
        start();
        floor = &world->createObject("Floor");
        auto b = std::make_shared<MetricsTypes::buildings>();
        b->workshop_dict_id = 3;
        b->UID = 1;
        player->AddBuilding(b);
    }
    // Owned by the scene, so the pointer is no longer valid after another scene has been loaded.
    engine::GameObject* floor = nullptr;
};

TEST_F(FactoryStartTest, WithoutABrandTheFoundingWindowOpensAndTheQuestsRefresh) {
    player->FactorySceneStarted(*floor);
    // The runs add up: nothing at 0.4 s, the window by 0.6 s, and the quest refresh somewhere
    // between 0.6 s and 2.1 s. Changing one of the delays means changing these steps with it.
    run(0.4);
    EXPECT_EQ(notices->countOf<popup_request::NewCompany>(), 0);
    run(0.2);
    EXPECT_EQ(notices->countOf<popup_request::NewCompany>(), 1);
    EXPECT_EQ(var("active_main_quest_progress"), 0);
    run(1.5);
    EXPECT_EQ(var("active_main_quest_progress"), 1) << "the refresh counted the building";
}

TEST_F(FactoryStartTest, WithABrandNoFoundingWindow) {
    setVar("player_brand", 2);
    player->FactorySceneStarted(*floor);
    // Three seconds reach past both the window's and the refresh's delay, so the missing window is
    // not merely late, and the progress of 1 shows that the other steps still ran.
    run(3);
    EXPECT_EQ(notices->countOf<popup_request::NewCompany>(), 0);
    EXPECT_EQ(var("active_main_quest_progress"), 1);
}

TEST_F(FactoryStartTest, DelayedStepsDoNothingOnceTheirSceneIsGone) {
    player->syncDiff = 120;
    player->idlePopup = engine::TemplateRef{"IdlePopup"};
    player->FactorySceneStarted(*floor);
    world->scenes().loadScene("Factory3"); // the floor goes with the old scene
    // Five seconds go beyond the longest delay, the offer's four, so each pending step has had its
    // chance to run. Keeping syncDiff matters because clearing it would lose the offer for good.
    run(5);
    EXPECT_EQ(var("active_main_quest_progress"), 0);
    EXPECT_EQ(player->syncDiff, 120) << "the offer waits for the next factory scene";
    EXPECT_EQ(notices->countOf<popup_request::IdleBonus>(), 0);
}

TEST_F(FactoryStartTest, TheWelcomeBackOfferOpensFourSecondsAfterTheStart) {
    player->syncDiff = 120;
    player->idlePopup = engine::TemplateRef{"IdlePopup"};
    player->FactorySceneStarted(*floor);
    // 3.9 s and then 4.1 s in total bracket the four-second delay without landing exactly on it,
    // where rounding of the frame times could decide the result.
    run(3.9);
    EXPECT_EQ(notices->countOf<popup_request::IdleBonus>(), 0);
    run(0.2);
    const auto offers = notices->requests<popup_request::IdleBonus>();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].minutesAway, 120);
    // The minutes are handed to the request and then cleared, so the same absence is not offered
    // twice.
    EXPECT_EQ(player->syncDiff, 0);
}

TEST_F(FactoryStartTest, TheOfferWaitsWhileTheSceneHasNoPopupManager) {
    player->syncDiff = 120;
    player->idlePopup = engine::TemplateRef{"IdlePopup"};
    player->FactorySceneStarted(*floor);
    notices.reset(); // the scene's popup manager is gone
    // Called directly, which skips the four-second wait and tests just the decision. The minutes
    // may be cleared only once a popup manager has taken the offer.
    player->IdleDelay();
    EXPECT_EQ(player->syncDiff, 120);

    makeSceneUi(); // the scene's popup manager is back
    player->IdleDelay();
    EXPECT_EQ(notices->countOf<popup_request::IdleBonus>(), 1);
    EXPECT_EQ(player->syncDiff, 0);
}

TEST_F(FactoryStartTest, AResetReopensTheKeptZones) {
    player->InsertZoneOpen(4);
    player->InsertZoneOpen(9);
    player->restoreZones = true;
    player->FactorySceneStarted(*floor);
    // Taking the list also empties it, so the second call below returns nothing and the zones
    // cannot be restored twice.
    EXPECT_EQ(player->takeZonesToRestore(), (std::vector<int>{4, 9}));
    EXPECT_FALSE(player->restoreZones);
    EXPECT_TRUE(player->takeZonesToRestore().empty()) << "once";
}

// ---- account sync ----

class AccountSyncTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        makeGlobal();
        http = &globalObject->addComponent<RecordingHttp>();
        // The client has to be in place before the tick, since the player may send its
        // registration as soon as the game runs; the tests expect that request as sent[0].
        global->HTTPClient = http;
        makeSceneUi();
        world->tick();
    }
    // Builds a reply that leaves the status at its default, so a test that needs a failed request
    // has to set the status itself.
    static HTTPClient::ResponseData reply(const std::string& data) {
        HTTPClient::ResponseData r;
        r.data = data;
        return r;
    }
    RecordingHttp* http = nullptr;
};

TEST_F(AccountSyncTest, AFreshFactoryRegistersAndStoresItsId) {
    ASSERT_EQ(http->sent.size(), 1u);
    const auto& form = http->sent[0].form.fields();
    EXPECT_EQ(http->sent[0].method, "gateway");
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(form[0].first, "action");
    EXPECT_EQ(form[0].second, "registerUser");
    EXPECT_EQ(form[1].first, "init_version");
    // Calling the recorded listener stands for the server's answer. The new id has to reach the
    // field and the store together.
    http->sent[0].listener(reply(R"({"action":"registerUser","id":4711})"));
    EXPECT_EQ(player->id, 4711);
    EXPECT_EQ(var("id"), 4711);
}

// Both the order and the names of the fields are fixed here: the form opens with action, id, money
// and ads_income and closes with challenge_stats_10. A challenge's text is starts, wins and
// losses, so 3, 1 and 2 give "3,1,2", and a challenge without a row sends an empty text.
TEST_F(AccountSyncTest, TheProgressFormCarriesTheCountersInOrder) {
    setVar("id", 9);
    setVar("ads_income", 0.25, true);
    setVar("income_highscore", 12300);
    auto c = std::make_shared<MetricsTypes::challenges>();
    c->challenge_id = 3;
    c->starts_new = 3;
    c->wins_new = 1;
    c->loses_new = 2;
    metrics().AddRowData(c);
    player->UpdateVariables();
    // Drops the request from the start, so that sent[0] is the progress form.
    http->sent.clear();
    player->UpdateServerData();
    ASSERT_EQ(http->sent.size(), 1u);
    const auto& form = http->sent[0].form;
    std::vector<std::string> names;
    for (const auto& f : form.fields())
        names.push_back(f.first);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "action");
    EXPECT_EQ(names[1], "id");
    EXPECT_EQ(names[2], "money");
    EXPECT_EQ(names[3], "ads_income");
    EXPECT_EQ(names.back(), "challenge_stats_10");
    EXPECT_EQ(*form.find("id"), "9");
    EXPECT_EQ(*form.find("money"), "2000");
    EXPECT_EQ(*form.find("ads_income"), "0.25");
    EXPECT_EQ(*form.find("platform"), "Kardo");
    EXPECT_EQ(*form.find("income_highscore"), "12300");
    EXPECT_EQ(*form.find("game_year"), "2022");
    EXPECT_EQ(*form.find("challenge_stats_3"), "3,1,2");
    EXPECT_EQ(*form.find("challenge_stats_1"), "");
}

TEST_F(AccountSyncTest, SyncDiffOfAnHourOrMoreIsKeptAndStaleRepliesAreDropped) {
    setVar("id", 9);
    player->UpdateVariables();
    http->sent.clear();
    player->UpdateServerData();
    player->UpdateServerData();
    ASSERT_EQ(http->sent.size(), 2u);
    // 45 minutes lie below the hour from which an absence counts, so nothing is kept; the 120
    // further down is.
    http->sent[0].listener(reply(R"({"action":"getUserData","sync_diff":45})"));
    EXPECT_EQ(player->syncDiff, 0);
    http->sent[0].listener(reply(R"({"action":"getUserData","sync_diff":99999999999})"));
    EXPECT_EQ(player->syncDiff, 0) << "not a count of minutes";
    http->sent[1].listener(reply(R"({"action":"getUserData","sync_diff":120})"));
    EXPECT_EQ(player->syncDiff, 120);

    player->syncDiff = 0;
    player->UpdateServerData();
    // 300 would be long enough to keep, but the answer belongs to the player who asked. Storing it
    // now would credit the absence to another factory.
    global->SetFactoryNumber(2); // another player (id 0) is current now
    http->sent.back().listener(reply(R"({"action":"getUserData","sync_diff":300})"));
    EXPECT_EQ(player->syncDiff, 0);
}

TEST_F(AccountSyncTest, BadRepliesAreIgnoredAndOnlyAPositiveIdIsStored) {
    auto& listener = http->sent[0].listener;
    HTTPClient::ResponseData failed;
    failed.status = HTTPClient::RequestStatus::NoConnection;
    // The body alone would be a valid registration, so this shows that the request's status
    // decides before the data is looked at.
    failed.data = R"({"action":"registerUser","id":5})";
    listener(failed);
    // The ids fail for different reasons: "x" is no number, 0 and -3 are not positive, 1.5 is not
    // whole, and 3000000000 exceeds the 32-bit limit of 2147483647. The last entry has a usable id
    // but the wrong action.
    for (const char* data :
         {"", "not json", "[1]", R"({"action":"registerUser","id":"x"})",
          R"({"action":"registerUser","id":0})", R"({"action":"registerUser","id":-3})",
          R"({"action":"registerUser","id":1.5})", R"({"action":"registerUser","id":3000000000})",
          R"({"action":"registerUser","id":1e300})", R"({"action":"getUserData","id":5})"})
        listener(reply(data));
    EXPECT_EQ(player->id, 0);
    EXPECT_EQ(var("id"), 0);
    // The same listener still accepts a proper answer, so bad replies do not use up the
    // registration. A number sent as text counts, blanks around it included.
    listener(reply(R"({"action":"registerUser","id":" 42 "})"));
    EXPECT_EQ(player->id, 42);
}

// A pending registration belongs to a factory and not to the player as a whole: factory 2 may ask
// while the first is waiting, and a late answer goes to the factory that asked, whichever is
// current.
TEST_F(AccountSyncTest, ARegistrationIsOneAtATimeAndLandsInTheFactoryThatAsked) {
    ASSERT_EQ(http->sent.size(), 1u); // the first factory's, from the start
    player->UpdateServerData();
    EXPECT_EQ(http->sent.size(), 1u) << "its registration is still on its way";

    global->SetFactoryNumber(2);
    player->UpdateServerData();
    player->UpdateServerData();
    ASSERT_EQ(http->sent.size(), 2u) << "the second factory registers on its own, once";

    http->sent[0].listener(reply(R"({"action":"registerUser","id":4711})"));
    EXPECT_EQ(var("id", true), 4711) << "stored into the first factory";
    EXPECT_EQ(var("id"), 0);
    EXPECT_EQ(player->id, 0) << "the current player is the second factory's";
    http->sent[0].listener(reply(R"({"action":"registerUser","id":5})"));
    EXPECT_EQ(var("id", true), 4711) << "the first id stays";

    // A request that ends without a reply (aborted) lets the client drop its listener.
    http->sent.pop_back();
    // Removing the recorded request destroyed its listener, which is what frees the factory to
    // register again. Two requests less the dropped one plus this new one make two; if the pending
    // mark stayed, the count would be one.
    player->UpdateServerData();
    ASSERT_EQ(http->sent.size(), 2u);
    http->sent[1].listener(reply(R"({"action":"registerUser","id":99})"));
    EXPECT_EQ(player->id, 99);
    EXPECT_EQ(var("id"), 99);
}

TEST_F(AccountSyncTest, ARegisteredPlayerSyncsWhenTheGameIsRestored) {
    http->sent.clear();
    world->setPaused(true);
    world->setPaused(false);
    EXPECT_TRUE(http->sent.empty()) << "not registered yet";

    setVar("id", 9);
    // The player decides by its id field, so the stored 9 has to be loaded before the pause.
    player->UpdateVariables();
    engine::LogCapture log;
    world->setPaused(true);
    // Going into the pause sends nothing; the sync belongs to the return.
    EXPECT_TRUE(http->sent.empty());
    world->setPaused(false);
    ASSERT_EQ(http->sent.size(), 1u);
    EXPECT_EQ(*http->sent[0].form.find("action"), "getUserData");
    EXPECT_TRUE(log.contains("UNPAUSED"));
}

TEST_F(AccountSyncTest, TheServicesAskForASyncThroughTheRegistry) {
    // Clearing the list also drops the listener of the start's registration. While that one was
    // pending, the event below would send nothing.
    http->sent.clear();
    GameEvents::accountSyncRequested.invoke();
    ASSERT_EQ(http->sent.size(), 1u);
    EXPECT_EQ(*http->sent[0].form.find("action"), "registerUser");
}

// The result is empty unless the text is a JSON object. Inside an object a bad field is dropped on
// its own: an action that is not text reads as "", and a number that is fractional or beyond 64
// bits, such as 18446744073709551615 (2^64 - 1), is left out. Whole values pass as 120.0 or "120"
// too.
TEST(SyncReply, TheGatewaysAnswerIsReadWithoutThrowing) {
    struct Case {
        const char* data;
        bool object;
        const char* action;
        std::optional<std::int64_t> id, syncDiff;
    };
    const Case cases[] = {
        {R"({"action":"registerUser","id":4711})", true, "registerUser", 4711, std::nullopt},
        {R"({"action":"getUserData","sync_diff":"120"})", true, "getUserData", std::nullopt, 120},
        {R"({"action":"getUserData","sync_diff":120.0})", true, "getUserData", std::nullopt, 120},
        {R"({"action":7,"sync_diff":1.5})", true, "", std::nullopt, std::nullopt},
        {R"({"sync_diff":1e300,"id":18446744073709551615})", true, "", std::nullopt, std::nullopt},
        {R"({"sync_diff":[1],"id":{"a":1}})", true, "", std::nullopt, std::nullopt},
        {R"("text")", false, "", std::nullopt, std::nullopt},
        {"{", false, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = parseSyncReply(c.data);
        ASSERT_EQ(r.has_value(), c.object) << c.data;
        // The check above has already confirmed that a missing result was expected, and there are
        // no fields to compare.
        if (!r) continue;
        EXPECT_EQ(r->action, c.action) << c.data;
        EXPECT_EQ(r->id, c.id) << c.data;
        EXPECT_EQ(r->syncDiff, c.syncDiff) << c.data;
    }
}

TEST_F(AccountSyncTest, TheStateDumpShowsThePlayer) {
    // The dump is collected without passing the player in, so the section appears only if the
    // player has registered itself while the game came up.
    const auto state = engine::collectState();
    ASSERT_TRUE(state.contains("player"));
    EXPECT_EQ(state["player"]["money"], 2000);
    EXPECT_EQ(state["player"]["quests"].size(), 3u);
}

} // namespace
} // namespace player_test
