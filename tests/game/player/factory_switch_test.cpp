// The factory switch ("Janus") and the resets of a factory ("Rebirth") and of a challenge map
// ("WipeChallenge"), run by their components in a world with the global object.
#include "player_fixture.hpp"

#include "game/player/factory_switch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Map rows 1 to 3 are design data for factory numbers 3 to 5, so a map's id is its factory number
// minus 2. Tests prepare rows and variables, run one transition component to its end and then read
// the scene, the current factory number and the saved data.
class FactorySwitchTest : public player_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        for (int id = 1; id <= 3; ++id) {
            auto m = std::make_shared<DictTypes::Quest_Maps>();
            m->id = id;
            m->type = 1;
            m->scene = "FChallenge" + std::to_string(id);
            m->target_year = 2;
            m->target_money = 1000;
            dict().AddRowData(m);
        }
        // Map 3 has a design row but no scene in this build.
        for (const char* scene : {"FChallenge1", "FChallenge2"})
            world->scenes().registerScene(scene, [](engine::Scene&) {});
    }

    // Gives an empty string while no scene is active, so a failed load shows up as a plain
    // mismatch of names instead of a null access.
    std::string activeScene() {
        engine::Scene* s = world->scenes().activeScene();
        return s ? s->name() : std::string();
    }

    // Puts a component of the transition scenes on an object and runs it to its end.
    template <class Worker> void runTransition() {
        // Each call makes a new object, so a test can run the same component twice and have it
        // start afresh both times.
        world->createObject("Transition").addComponent<Worker>();
        // Janus waits two seconds before the switch and two more before the scene, so 4.5 seconds
        // covers both with half a second to spare.
        run(4.5);
    }

    // Counts by scanning the whole table, whichever factory is current. A table name that is not
    // in the list below counts as 0, so a new table needs its own line here before a check for 0
    // rows means anything.
    int rows(const char* table, int factory) {
        int n = 0;
        // The row types share no base that is used here; the generic lambda needs only that each
        // row has a `factory` field.
        auto count = [&](const auto& list) {
            for (const auto& r : list)
                if (r->factory == factory) ++n;
        };
        const std::string t = table;
        if (t == "workshops") count(metrics().GetTableData<MetricsTypes::workshops>());
        if (t == "buildings") count(metrics().GetTableData<MetricsTypes::buildings>());
        if (t == "statistics") count(metrics().GetTableData<MetricsTypes::statistics>());
        if (t == "stat_prizes") count(metrics().GetTableData<MetricsTypes::stat_prizes>());
        if (t == "completed_quests") count(metrics().GetTableData<MetricsTypes::completed_quests>());
        if (t == "entrance_gates") count(metrics().GetTableData<MetricsTypes::entrance_gates>());
        if (t == "opened_zones") count(metrics().GetTableData<MetricsTypes::opened_zones>());
        return n;
    }

    // A factory that has been played: one row in each of its tables and some money.
    void playFactory(int factory, std::int64_t money) {
        auto w = std::make_shared<MetricsTypes::workshops>();
        w->factory = factory;
        w->workshop_dict_id = 1;
        metrics().AddRowData(w);
        auto b = std::make_shared<MetricsTypes::buildings>();
        b->factory = factory;
        metrics().AddRowData(b);
        auto prize = std::make_shared<MetricsTypes::stat_prizes>();
        prize->factory = factory;
        metrics().AddRowData(prize);
        auto quest = std::make_shared<MetricsTypes::completed_quests>();
        quest->factory = factory;
        metrics().AddRowData(quest);
        auto gate = std::make_shared<MetricsTypes::entrance_gates>();
        gate->factory = factory;
        gate->gate_id = 2;
        metrics().AddRowData(gate);
        auto zone = std::make_shared<MetricsTypes::opened_zones>();
        zone->factory = factory;
        zone->zone_id = 1;
        metrics().AddRowData(zone);
        // The variables are written with the direct flag, so the name must carry the factory's
        // suffix itself: "money" for factory 0 and "money_2" for factory 2. That lets a test fill
        // a factory that is not the current one.
        const std::string suffix = Global::postfixOf(factory);
        setVar("money" + suffix, money, true);
        setVar("new_quests_completed1" + suffix, 12, true);
        setVar("current_year" + suffix, 2025, true);
        // The id differs by factory, 77 for factory 0 and 79 for factory 2, so a check after a
        // reset also shows that the value was not taken from another factory.
        setVar("id" + suffix, 77 + factory, true);
    }

    // Takes the id of the row, not the factory number. The two agree for factory 2, but factory 0
    // has its row under id 1.
    void addFactoryRow(int id, int year, int best) {
        auto row = std::make_shared<MetricsTypes::factories>();
        row->id = id;
        row->year = year;
        row->best_year = best;
        metrics().AddRowData(row);
    }
};

TEST_F(FactorySwitchTest, ScenesOfFactoryNumbers) {
    start();
    // Number 5 has a scene name through its design row although that scene is not registered, so
    // this lookup does not tell whether the scene can be loaded. Number 6 would be map 4, which
    // has no design row, and so gives an empty name.
    struct Case {
        int number;
        const char* scene;
    } cases[] = {{0, "Factory2"}, {2, "Factory3"}, {3, "FChallenge1"}, {5, "FChallenge3"}, {1, ""}, {-1, ""},
                 {6, ""},         {11, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(factorySceneOf(c.number), c.scene) << c.number;
    EXPECT_EQ(factoriesRowOf(0), 1);
    EXPECT_EQ(factoriesRowOf(2), 2);
}

// The cases fix the order in which the target is chosen: a running challenge first, then the
// number asked for in nextFactoryNumber, then the stored factory_id. Whatever cannot be entered
// falls back to factory 0.
TEST_F(FactorySwitchTest, JanusPicksTheTargetAndLoadsItsScene) {
    struct Case {
        const char* what;
        int challenge;
        int chosen;
        int stored;
        int factory;
        const char* scene;
        // A map's factory number does not end up in factory_id: entering factory 3 through
        // challenge 1 leaves 0 there, and a stored 5 becomes 0. Only factory 2 is kept as 2 in
        // these cases.
        int storedAfter;
        int challengeAfter;
    } cases[] = {
        {"a running challenge wins over a card", 1, 2, 0, 3, "FChallenge1", 0, 1},
        {"a card's choice", 0, 2, 0, 2, "Factory3", 2, 0},
        {"the stored factory", 0, -1, 2, 2, "Factory3", 2, 0},
        {"a stored map number is repaired", 0, -1, 5, 0, "Factory2", 0, 0},
        {"factory 1 does not exist", 0, 1, 0, 0, "Factory2", 0, 0},
        {"a challenge without a design row is cleared", 9, -1, 2, 0, "Factory2", 0, 0},
        {"a challenge without a scene is cleared", 3, 2, 0, 0, "Factory2", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand so that no case sees the database, scene or factory of
        // the one before. TearDown comes first because the framework has already run SetUp, and
        // its own final TearDown then closes the last case.
        TearDown();
        SetUp();
        start();
        setVar("current_challenge", c.challenge, true);
        setVar("factory_id", c.stored, true);
        // A value of -1 means that no factory was asked for, which lets the stored number decide.
        global->nextFactoryNumber = c.chosen;
        runTransition<Janus>();
        EXPECT_EQ(global->getFactoryNumber(), c.factory);
        EXPECT_EQ(activeScene(), c.scene);
        EXPECT_EQ(var("factory_id", true), c.storedAfter);
        EXPECT_EQ(var("current_challenge", true), c.challengeAfter);
        // The request is used up by the switch even when a challenge overrode it; left standing,
        // it would steer the next transition too.
        EXPECT_EQ(global->nextFactoryNumber, -1);
    }
}

TEST_F(FactorySwitchTest, JanusWaitsTwoSecondsBeforeTheSwitchAndTwoMoreBeforeTheScene) {
    start();
    global->nextFactoryNumber = 2;
    world->createObject("Transition").addComponent<Janus>();
    // The steps stop just before and just after each wait: 1.9 seconds is short of the first, 2.1
    // is past it, and 4.1 is past the second.
    run(1.9);
    EXPECT_EQ(global->getFactoryNumber(), 0);
    run(0.2);
    EXPECT_EQ(global->getFactoryNumber(), 2);
    // Between the two waits the new factory is already current while the old scene still runs, so
    // code in the old scene can meet the new factory number.
    EXPECT_EQ(activeScene(), "Factory2");
    run(2.0);
    EXPECT_EQ(activeScene(), "Factory3");
}

TEST_F(FactorySwitchTest, EnteringAFactoryGivesItItsOwnMarket) {
    start();
    ASSERT_EQ(rows("statistics", 2), 0);
    global->nextFactoryNumber = 2;
    runTransition<Janus>();
    // The running year and the two after it, the player and four rivals each.
    EXPECT_EQ(rows("statistics", 2), 15);
    // Taken after the first entry, as the reference for showing that entering factory 2 again adds
    // nothing to the market of factory 0.
    const int first = rows("statistics", 0);
    // The second entry finds the market already filled. If it filled it again, the count would go
    // from 15 to 30.
    global->nextFactoryNumber = 2;
    runTransition<Janus>();
    EXPECT_EQ(rows("statistics", 2), 15);
    EXPECT_EQ(rows("statistics", 0), first);
}

TEST_F(FactorySwitchTest, ResettingTheSecondFactoryLeavesTheFirstAsItWas) {
    start();
    playFactory(0, 9000);
    playFactory(2, 5000);
    setVar("keys", 4, true);
    // The year lies below the best year, so the two can be told apart after the reset: the year
    // goes back to 2022 and the best year stays at 2026.
    addFactoryRow(2, 2025, 2026);
    setVar("factory_id", 2, true);
    enterFactory(2);
    runTransition<Adonis>();

    EXPECT_EQ(activeScene(), "Factory3");
    EXPECT_EQ(global->getFactoryNumber(), 2);
    EXPECT_EQ(var("money_2", true), 2000);
    EXPECT_EQ(var("new_quests_completed1_2", true), 0);
    EXPECT_EQ(var("current_year_2", true), 2022);
    EXPECT_EQ(var("id_2", true), 79); // the backend id stays
    // The counter of resets carries the suffix of the factory that was reset, and it goes up while
    // the other progress of that factory is put back.
    EXPECT_EQ(var("game_resets_2", true), 1);
    EXPECT_EQ(var("factory_id", true), 0); // the one shared variable of every reset
    for (const char* table : {"workshops", "buildings", "stat_prizes", "completed_quests", "entrance_gates"})
        EXPECT_EQ(rows(table, 2), 0) << table;
    // The zones are the exception among the tables: their row is still there after the reset, and
    // the player object is told to restore them, here zone 1.
    EXPECT_EQ(rows("opened_zones", 2), 1);
    EXPECT_TRUE(player->restoreZones);
    EXPECT_EQ(player->takeZonesToRestore(), std::vector<int>{1});
    auto row = metrics().GetRowData<MetricsTypes::factories>(2);
    EXPECT_EQ(row->year, 2022);
    EXPECT_EQ(row->best_year, 2026);
    // The running calendar must follow the database. With the old year left in memory, the next
    // month end would work from 2025 again.
    EXPECT_EQ(kronos->currentYear, 2022);

    // The first factory, its shared keys included, is untouched.
    EXPECT_EQ(var("money", true), 9000);
    EXPECT_EQ(var("keys", true), 4);
    EXPECT_EQ(var("new_quests_completed1", true), 12);
    for (const char* table : {"workshops", "buildings", "stat_prizes", "completed_quests", "entrance_gates"})
        EXPECT_EQ(rows(table, 0), 1) << table;
}

// Factory 0 has no suffix, so its variables have the same kind of name as those shared by all
// factories. Its reset therefore also puts back keys and last_unlocked_challenge, which the reset
// of factory 2 leaves alone.
TEST_F(FactorySwitchTest, ResettingTheFirstFactoryPutsTheSharedVariablesBackButKeepsTheBackendsOnes) {
    start();
    playFactory(0, 9000);
    playFactory(2, 5000);
    setVar("keys", 4, true);
    setVar("last_unlocked_challenge", 3, true);
    setVar("ads_income", 1.5, true);
    setVar("traffic_source", 2, true);
    setVar("traffic_source_resolved", 1, true);
    runTransition<Adonis>();

    EXPECT_EQ(activeScene(), "Factory2");
    EXPECT_EQ(var("money", true), 2000);
    EXPECT_EQ(var("keys", true), 0);
    EXPECT_EQ(var("last_unlocked_challenge", true), 1);
    // These values have to be left out of the reset one by one, because their names alone do not
    // set them apart from the variables that are put back.
    EXPECT_EQ(var("id", true), 77);
    EXPECT_EQ(var("ads_income", true), 1.5);
    EXPECT_EQ(var("traffic_source", true), 2);
    EXPECT_EQ(var("traffic_source_resolved", true), 1);
    EXPECT_EQ(var("game_resets", true), 1);
    EXPECT_EQ(rows("workshops", 0), 0);
    EXPECT_EQ(rows("opened_zones", 0), 1);
    EXPECT_EQ(var("money_2", true), 5000);
    EXPECT_EQ(rows("workshops", 2), 1);
}

// AdonisChallenge reads its destination from wipeChallengeMap: a map id to play next, or 0 to
// leave the challenges.
class ChallengeWipeTest : public FactorySwitchTest {
protected:
    // Map 1 being played and won: its row, its floor's rows and its first-win key.
    void playMapOne() {
        start();
        setVar("current_challenge", 1, true);
        enterFactory(3);
        playFactory(3, 30000);
        // The one row of the map, as a win leaves it.
        for (const auto& r : metrics().GetTableData<MetricsTypes::challenges>())
            metrics().DeleteRowData(r);
        auto row = std::make_shared<MetricsTypes::challenges>();
        row->challenge_id = 1;
        row->month = 14;
        row->current_value = 25000;
        row->is_started = 1;
        row->is_processed = 1;
        row->starts_new = 1;
        row->wins_new = 1;
        metrics().AddRowData(row);
        // The key is named after the factory number, so map 1 has the suffix 3.
        setVar("keys_received_3", 1, true);
    }
};

TEST_F(ChallengeWipeTest, GoingOnWipesTheMapAndEntersTheNext) {
    playMapOne();
    player->wipeChallengeMap = 2;
    runTransition<AdonisChallenge>();

    EXPECT_EQ(activeScene(), "FChallenge2");
    EXPECT_EQ(global->getFactoryNumber(), 4);
    EXPECT_EQ(var("current_challenge", true), 2);
    auto row = metrics().GetTableData<MetricsTypes::challenges>().front();
    EXPECT_EQ(row->month, 0);
    EXPECT_EQ(row->current_value, 0);
    EXPECT_EQ(row->is_processed, 0);
    EXPECT_EQ(row->is_started, 0);
    // The wipe clears the progress of the run but not its tallies: the starts go from 1 to 2
    // because a new run begins, and the wins stay at 1.
    EXPECT_EQ(row->starts_new, 2);
    EXPECT_EQ(row->wins_new, 1);
    EXPECT_EQ(var("money_3", true), 2000);
    // This variable has the same suffix as the money that was put back, yet it must outlive the
    // wipe, since it records the first win.
    EXPECT_EQ(var("keys_received_3", true), 1);
    // Unlike the reset of a factory, the wipe of a map removes the opened zones as well.
    for (const char* table :
         {"workshops", "buildings", "stat_prizes", "completed_quests", "entrance_gates", "opened_zones"})
        EXPECT_EQ(rows(table, 3), 0) << table;
}

// Map 4 has no design row and map 3 has no registered scene; both lead back to factory 0 with the
// challenge cleared, just as an explicit 0 does.
TEST_F(ChallengeWipeTest, WhereTheWipeLeadsTo) {
    struct Case {
        const char* what;
        int wipeTo;
        int factory;
        const char* scene;
    } cases[] = {
        {"restarting the map", 1, 3, "FChallenge1"},
        {"leaving the challenges", 0, 0, "Factory2"},
        {"going on after the last map", 4, 0, "Factory2"},
        {"a next map without a scene", 3, 0, "Factory2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        playMapOne();
        player->wipeChallengeMap = c.wipeTo;
        runTransition<AdonisChallenge>();
        EXPECT_EQ(global->getFactoryNumber(), c.factory);
        EXPECT_EQ(activeScene(), c.scene);
        // Turns the factory number back into a map id, so factory 3 expects challenge 1, and
        // factory 0 expects no challenge.
        EXPECT_EQ(var("current_challenge", true), c.factory > 2 ? c.factory - 2 : 0);
        // The wipe does not depend on where the player goes next: the 30000 is back at 2000 in
        // each case.
        EXPECT_EQ(var("money_3", true), 2000);
    }
}

TEST_F(ChallengeWipeTest, OutsideAMapNothingIsWiped) {
    start();
    playFactory(0, 9000);
    // A wipe is asked for while factory 0 is current and no challenge runs. The component must
    // still lead to a scene, but the money of factory 0 has to stay.
    player->wipeChallengeMap = 1;
    runTransition<AdonisChallenge>();
    EXPECT_EQ(activeScene(), "Factory2");
    EXPECT_EQ(var("money", true), 9000);
    EXPECT_EQ(var("current_challenge", true), 0);
}

} // namespace
