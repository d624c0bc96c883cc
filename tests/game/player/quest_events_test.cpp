/*
 * Checks how one game event, passed to player->questEvent, reaches the quest places, the older
 * quest chain, the running challenge, the newspapers and the market statistics. A test adds its
 * quest rows before the start-up, which picks the active quests from them, and then sends events.
 * Results are read back from stored variables, metrics rows and the notices recorder. Quest
 * variables without a suffix belong to the first factory, those with _2 or _3 to another, and
 * passing true to var or setVar takes the name as written. refreshQuestEvents is the second way
 * in: it derives progress from the current state instead of from an event.
 */
#include "player_fixture.hpp"

#include <gtest/gtest.h>

namespace player_test {
namespace {

using QuestEventsTest = PlayerFixture;
using T = QuestEventType;

// Income and Repair add the event's number to the progress, while readings of a present state,
// such as BuildingCount or GateCount, keep the larger of old and new, so a lower reading takes
// nothing back. Both are capped at the target: 9800 + 500 gives 10000, not 10300, and a
// BuildingCount of 9 against a target of 4 gives 4.
TEST_F(QuestEventsTest, ProgressAddsOrKeepsTheMaximumAndStopsAtTheTarget) {
    struct Case {
        int type;
        int target;
        std::int64_t progress;
        std::int64_t number;
        std::int64_t expected;
    };
    const Case cases[] = {
        {T::Income, 10000, 9800, 500, 10000},
        {T::Income, 10000, 100, 500, 600},
        {T::BuildingCount, 10, 3, 2, 3},
        {T::BuildingCount, 10, 3, 5, 5},
        {T::BuildingCount, 4, 3, 9, 4},
        {T::Repair, 5, 2, 1, 3},
        {T::MonthProfit, 1000, 200, 150, 200},
        {T::ZonesOpened, 6, 1, 2, 2},
        {T::GateCount, 6, 4, 3, 4},
        {T::ScrapCollected, 3, 3, 1, 3},
    };
    addQuest(1, 1, T::Income, 1); // replaced per case below
    start();
    // The cases rewrite this row in place without a reload, so qdData has to hold the same object
    // that questEvent reads.
    auto quest = player->qdData.front();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " progress " << c.progress << " + " << c.number);
        quest->type = c.type;
        quest->target_number = c.target;
        // Progress is overwritten for each case; otherwise a sum or maximum would build on the
        // case before.
        setVar("active_main_quest_progress", c.progress);
        player->questEvent(-1, 0, 0, 0, c.number, 0, c.type);
        EXPECT_EQ(var("active_main_quest_progress"), c.expected);
    }
}

// A row with a stage needs the same stage in the event, and each non-zero car, suspention or motor
// must equal the event's kind, while zero accepts any kind. For the row {5, 1, 0, 3}, suspension 9
// passes because suspention is 0, but engine 2 fails against motor 3.
TEST_F(QuestEventsTest, StageQuestsFilterByStageAndKinds) {
    struct Case {
        int questStage, car, suspention, motor;
        int eventType, stage, body, suspension, engine;
        bool counts;
    };
    const Case cases[] = {
        {0, 0, 0, 0, T::StageReached, 0, 1, 0, 0, true}, // stage 0 counts raw items too
        {0, 0, 0, 0, T::StageReached, 7, 2, 1, 3, true},
        {0, 2, 0, 0, T::StageReached, 7, 1, 1, 3, true}, // a stage-0 row takes no kind filter
        {5, 0, 2, 0, T::StageReached, 5, 3, 2, 4, true},
        {5, 0, 2, 0, T::StageReached, 5, 3, 1, 4, false},
        {5, 0, 2, 0, T::StageReached, 4, 3, 2, 4, false},
        {5, 1, 0, 3, T::StageReached, 5, 1, 9, 3, true},
        {5, 1, 0, 3, T::StageReached, 5, 1, 9, 2, false},
        {5, 0, 0, 0, T::Painting, 5, 0, 0, 0, false}, // another type
    };
    addQuest(2, 1, T::StageReached, 100);
    start();
    auto quest = player->qdData.front();
    // Stops here if the place is empty, because the cases that expect 0 would then pass without
    // testing a filter.
    ASSERT_EQ(player->newQuestsActiveExtra1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest stage " << c.questStage << " event stage " << c.stage);
        quest->stage = c.questStage;
        quest->car = c.car;
        quest->suspention = c.suspention;
        quest->motor = c.motor;
        setVar("active_extra_progress1", 0);
        player->questEvent(c.stage, c.body, c.suspension, c.engine, 1, 0, c.eventType);
        EXPECT_EQ(var("active_extra_progress1"), c.counts ? 1 : 0);
    }
}

// The map asks for stage 3 and the Painting event carries stage 3 too, so its type is what keeps
// it from counting. The Repair event has to come first: the event that creates the challenge row
// is not counted, so without it a current_value of 0 would prove nothing about painting.
TEST_F(QuestEventsTest, PaintingIsNoStageEvent) {
    addMap(1, 2, 0, 3, 10);
    start(3);
    setVar("current_challenge", 1, true);
    player->player_brand = 1;
    player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair); // creates the challenge row, not counted
    player->questEvent(3, 0, 0, 0, 1, 0, T::Painting);
    EXPECT_EQ(var("newspaper_stage3"), 0);
    auto rows = metrics().GetTableData<MetricsTypes::challenges>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->current_value, 0);
    player->questEvent(3, 1, 0, 0, 1, 0, T::StageReached);
    EXPECT_EQ(var("newspaper_stage3"), 1);
    EXPECT_EQ(rows[0]->current_value, 1);
}

TEST_F(QuestEventsTest, ChallengeMapsAdvanceTheFirstFactorysQuests) {
    addQuest(1, 1, T::Income, 10000);
    addMap(1, 3, 1'000'000);
    makeGlobal(0);
    makeSceneUi();
    world->tick();
    ASSERT_EQ(var("active_main_quest_id", true), 1);
    global->SetFactoryNumber(3);
    EXPECT_EQ(player->newQuestsActiveID, 1) << "read from the first factory's copy";
    EXPECT_EQ(var("active_main_quest_id_3", true), 0) << "the map's own copy is left alone";
    // The gain reaches the Income quest through changeMoney itself, with no questEvent call here.
    // Factory 3 is a challenge map, so the 300 lands in the unsuffixed progress.
    player->changeMoney(300, true);
    EXPECT_EQ(var("active_main_quest_progress", true), 300);
    EXPECT_EQ(var("active_main_quest_progress_3", true), 0);

    // The second factory has its own quests.
    global->SetFactoryNumber(2);
    // Back on an ordinary factory the same call writes to the _2 copy, and the first factory's 300
    // must stay as it was.
    player->changeMoney(50, true);
    EXPECT_EQ(var("active_main_quest_progress", true), 300);
    EXPECT_EQ(var("active_main_quest_progress_2", true), 50);
}

TEST_F(QuestEventsTest, CompletionSoundsOncePerQuestAndMarksTheTutorialStep) {
    addQuest(1, 1, T::Repair, 2);
    start();
    // With a target of 2, this event leaves the progress at 1 and nothing sounds; the next one
    // reaches 2, which raises the counter and sets the tutorial variable.
    player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair);
    EXPECT_EQ(player->notifyCounter1, 0);
    player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair);
    EXPECT_EQ(player->notifyCounter1, 1);
    EXPECT_EQ(var("tutorial_step3"), 1);

    // With the quest window open the window shows it; no sound.
    player->notifyCounter1 = 0;
    notices->newQuestsWindowOpen = true;
    player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair);
    EXPECT_EQ(player->notifyCounter1, 0);
}

// The quest stays active with a target of 5, so an event that slipped through would show as
// progress 1. The progress is not reset between the two scenes, so it must still be 0 after both.
TEST_F(QuestEventsTest, EventsInStartUpScenesAreDropped) {
    addQuest(1, 1, T::Repair, 5);
    start();
    for (const char* scene : {"Main", "Janus"}) {
        world->scenes().loadScene(scene);
        player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair);
        EXPECT_EQ(var("active_main_quest_progress"), 0) << scene;
    }
}

TEST_F(QuestEventsTest, FirstItemOfAStageIsAnnouncedOnce) {
    start();
    // The brand is set after start, so the market rows written by the first tick still carry brand
    // 1. That is why the newspaper below names 1 and not 2.
    player->player_brand = 2;
    player->questEvent(1, 1, 0, 0, 1, 0, T::StageReached);
    player->questEvent(1, 1, 0, 0, 1, 0, T::StageReached);
    EXPECT_EQ(notices->count(4), 1);
    EXPECT_EQ(notices->papers[0].companyDictID, 1)
        << "this year's market row names the brand (1 at start-up)";
    EXPECT_EQ(var("newspaper_stage1"), 1);

    // Without a brand no newspaper, but the stage counts as announced.
    player->player_brand = 0;
    player->questEvent(2, 1, 0, 0, 1, 0, T::StageReached);
    EXPECT_EQ(notices->count(4), 1);
    EXPECT_EQ(var("newspaper_stage2"), 1);
}

// The first stage-10 item is announced and left out of stage10_products, which therefore reads 2
// after three cars. The market row does count the first car: the two cars of body type 2 bring
// car2 to 2. No brand is set here, yet the announcement is still made.
TEST_F(QuestEventsTest, TheFirstCarIsAnnouncedAndLaterOnesCounted) {
    start();
    auto stat = std::make_shared<MetricsTypes::statistics>();
    stat->year = 2022;
    stat->player_number = 1;
    stat->trademark_dict_id = 3;
    metrics().AddRowData(stat);
    auto other = std::make_shared<MetricsTypes::statistics>();
    other->year = 2022;
    other->player_number = 1;
    // This row has the same year and player number as the first one, so the market update must
    // also compare the factory.
    other->factory = 2;
    metrics().AddRowData(other);

    player->questEvent(10, 2, 0, 0, 1, 5, T::StageReached);
    EXPECT_EQ(notices->count(5), 1);
    EXPECT_EQ(var("stage10_products"), 0);
    player->questEvent(10, 2, 0, 0, 1, 5, T::StageReached);
    player->questEvent(10, 7, 0, 0, 1, 5, T::StageReached); // body type 7 adds to no category
    EXPECT_EQ(notices->count(5), 1);
    EXPECT_EQ(var("stage10_products"), 2);
    EXPECT_EQ(stat->car2, 2);
    EXPECT_EQ(stat->car1 + stat->car3 + stat->car4, 0);
    EXPECT_EQ(other->car2, 0) << "another factory's market";
}

// The first event only opens the challenge row, so the 5000 has to come from the events after it:
// 4000, then 1000.
TEST_F(QuestEventsTest, AnIncomeChallengeIsWonByTheEventThatReachesItsTarget) {
    addMap(1, 1, 5000);
    start(3);
    setVar("current_challenge", 1, true);
    player->questEvent(-1, 0, 0, 0, 4000, 0, T::Income); // creates the row; not counted
    auto rows = metrics().GetTableData<MetricsTypes::challenges>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->current_value, 0);
    EXPECT_EQ(rows[0]->starts_new, 1);
    EXPECT_EQ(rows[0]->month, 1);

    player->questEvent(-1, 0, 0, 0, 4000, 0, T::Income);
    EXPECT_EQ(rows[0]->current_value, 4000);
    EXPECT_EQ(notices->count(19), 0);
    // 4000 + 1000 equals the target exactly, and that is enough to win. Winning sets current_value
    // back to 0, so afterwards the win shows in is_processed and wins_new, not in the value.
    player->questEvent(-1, 0, 0, 0, 1000, 0, T::Income);
    EXPECT_EQ(rows[0]->current_value, 0);
    EXPECT_EQ(rows[0]->is_processed, 1);
    EXPECT_EQ(rows[0]->wins_new, 1);
    EXPECT_EQ(notices->count(19), 1);
    EXPECT_EQ(notices->papers.back().companyName, "") << "no brand: an empty name";
    EXPECT_EQ(var("last_unlocked_challenge", true), 2);
    ASSERT_EQ(metrics().GetTableData<MetricsTypes::challenges_best>().size(), 1u);

    // A won map counts no more and gets no second row.
    player->questEvent(-1, 0, 0, 0, 9000, 0, T::Income);
    EXPECT_EQ(metrics().GetTableData<MetricsTypes::challenges>().size(), 1u);
    EXPECT_EQ(rows[0]->wins_new, 1);
    EXPECT_EQ(notices->count(19), 1);
}

// The map and the current_challenge value are those of the income test above, but the factory is 0
// instead of 3, so not even the challenge row may be created.
TEST_F(QuestEventsTest, AChallengeCountsOnlyInsideItsMap) {
    addMap(1, 1, 5000);
    start(0);
    setVar("current_challenge", 1, true);
    player->questEvent(-1, 0, 0, 0, 100, 0, T::Income);
    EXPECT_TRUE(metrics().GetTableData<MetricsTypes::challenges>().empty());
}

// One event is handed to several consumers, and a failure in one is logged while the others still
// run. The quest has stage 0, so the stage-8 item counts for it and shows that the quest place was
// reached.
TEST_F(QuestEventsTest, AFailingConsumerStopsNoOther) {
    addQuest(1, 1, T::StageReached, 10, 0);
    start(3);
    // On a challenge map the first factory's quests advance, so its copy is set by name, and the
    // reload after it makes the quest active.
    setVar("active_main_quest_id", 1, true);
    player->UpdateVariables();
    setVar("current_challenge", 1, true); // names no Quest_Maps row: that consumer fails
    // The design database has no Car_Parts name for the stage-8 text: no localization at all.
    player->player_brand = 2;
    // The capture must exist before the event is sent, or the two error lines would be missed.
    engine::LogCapture log;
    player->questEvent(8, 1, 2, 3, 1, 0, T::StageReached);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "running challenge failed"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "first-item newspaper failed"));
    EXPECT_EQ(var("active_main_quest_progress", true), 1) << "the quest place still advanced";
    EXPECT_EQ(var("newspaper_stage8"), 1) << "the flag is kept even without a newspaper";
    EXPECT_TRUE(metrics().GetTableData<MetricsTypes::challenges>().empty());
}

// The older chain uses its own Quest table and its own active_quest variables, apart from the
// three quest places. Two events of 600 make 1200, which is stored as 1000, and the one that
// reaches the target requests the popup.
TEST_F(QuestEventsTest, TheOldChainClampsAndPopsUpWhenComplete) {
    auto q = std::make_shared<DictTypes::Quest>();
    q->place = 1;
    q->type = T::Income;
    q->target_number = 1000;
    q->sort_id = 4;
    dictionary->AddRowData(q);
    start();
    setVar("active_quest_id", q->id);
    player->questEvent(-1, 0, 0, 0, 600, 0, T::Income);
    EXPECT_EQ(var("active_quest_progress"), 600);
    EXPECT_EQ(notices->countOf<popup_request::LegacyQuestCompleted>(), 0);
    player->questEvent(-1, 0, 0, 0, 600, 0, T::Income);
    EXPECT_EQ(var("active_quest_progress"), 1000);
    const auto shown = notices->requests<popup_request::LegacyQuestCompleted>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].questID, q->id);
    EXPECT_EQ(shown[0].sortID, 4);
    EXPECT_EQ(shown[0].place, 1);

    // While the popup is open no second one.
    notices->questDetailOpen = true;
    player->questEvent(-1, 0, 0, 0, 1, 0, T::Repair);
    EXPECT_EQ(notices->countOf<popup_request::LegacyQuestCompleted>(), 1);
}

TEST_F(QuestEventsTest, RefreshSendsTheStateCountersOfTheCurrentFactory) {
    addQuest(1, 1, T::GateCount, 10);
    addQuest(2, 1, T::GateLevel, 10);
    // For this type the stage field selects the workshop: 6 matches the workshop_dict_id of the
    // row added below.
    addQuest(3, 1, T::WorkshopLevel, 10, 6);
    start(2);
    for (int f : {0, 0, 0, 2, 2}) {
        auto g = std::make_shared<MetricsTypes::entrance_gates>();
        g->factory = f;
        // The levels differ so that a mix-up of factories shows: a gate of level 90 would give 90
        // / 10 + 1 = 10 instead of 3.
        g->level = f == 2 ? 25 : 90;
        metrics().AddRowData(g);
    }
    auto w = std::make_shared<MetricsTypes::workshops>();
    w->workshop_dict_id = 6;
    w->slot1_level = 20, w->slot2_level = 20, w->slot3_level = 21;
    player->AddWorkshop(w);
    player->refreshQuestEvents();
    EXPECT_EQ(var("active_main_quest_progress"), 2) << "only the second factory's gates";
    EXPECT_EQ(var("active_extra_progress1"), 3) << "25 / 10 + 1";
    EXPECT_EQ(var("active_extra_progress2"), 3) << "61 / 30 + 1";
}

// For a ChallengeWon quest, target_number names a challenge and is not an amount. The best row for
// challenge 2 therefore gives the quest with target 2 a progress of 1, and leaves the one with
// target 5 at 0.
TEST_F(QuestEventsTest, WonChallengesCompleteTheirQuestsInBothCopies) {
    addQuest(1, 1, T::ChallengeWon, 2);
    addQuest(2, 1, T::ChallengeWon, 5);
    start(2);
    // The first factory's main quest is the same challenge quest.
    setVar("active_main_quest_id", 1, true);
    auto best = std::make_shared<MetricsTypes::challenges_best>();
    best->challenge_id = 2;
    metrics().AddRowData(best);
    // Remembered because the start-up may already have raised the counter; the test needs a rise
    // caused by the refresh.
    const int before = notices->questStatus;
    player->refreshQuestEvents();
    EXPECT_EQ(var("active_main_quest_progress", true), 1);
    EXPECT_EQ(var("active_main_quest_progress_2", true), 1);
    EXPECT_EQ(var("active_extra_progress1_2", true), 0) << "names another map";
    EXPECT_GT(notices->questStatus, before);
}

} // namespace
} // namespace player_test
