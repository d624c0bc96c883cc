/*
 * Checks that the HUD's labels, marks, quest bar, mode sets and buttons follow the game's data,
 * and that the technician charges for and repairs broken stations. A test typically starts the
 * interface, changes the store, a table row or a variable, calls the HUD's update method for it
 * and reads the widgets back. The repair tests build stations and their building rows through
 * shared helpers, start with exactly 10000 coins and then let game time run through the repair
 * cycle. Startup, tapping and label reading come from the common GUI fixture.
 */
#include "gui_fixture.hpp"

#include "game/core/metrics_types.hpp"
#include "game/factory/workshop_handler.hpp"

#include <gtest/gtest.h>

using namespace gui_test;

// Adds design rows, building rows and placed stations to the GUI fixture. The money checks of the
// repair tests depend on how many building rows these helpers have added.
class HudTest : public GuiFixture {
protected:
    // The row goes to design() when `global` is set and straight into the dictionary otherwise.
    // The repair tests need both moments: their SetUp calls this before startUi, and the overload
    // test calls it again afterwards.
    void addWorkshopRow(int id) {
        auto w = std::make_shared<DictTypes::Workshops>();
        w->id = id;
        w->pic = "Press";
        (global ? design() : *dictionary).AddRowData(w);
    }
    // A placed station of kind `dictID` with its buildings row; broken when produced >= durability.
    WorkshopHandler& station(int uid, int dictID, int produced) {
        // The object belongs to the world; the reference returned lets a test watch the station's
        // state.
        auto& o = world->createObject("Station" + std::to_string(uid));
        auto& s = o.addComponent<WorkshopHandler>();
        s.beltType = BeltHandler::WorkshopBodyPress;
        s.dictID = dictID;
        s.UID = uid;
        s.durability = 10;
        // Uses the same 10 as the durability above: produced 10 or 12 makes a broken station, 3 a
        // working one.
        s.isBroken = produced >= 10;
        addBuildingRow(uid, dictID, produced);
        return s;
    }
    // Used alone, it gives a building that is counted in the price but has no station on the
    // floor.
    void addBuildingRow(int uid, int dictID, int produced) {
        auto row = std::make_shared<MetricsTypes::buildings>();
        row->UID = uid;
        row->workshop_dict_id = dictID;
        row->produced = produced;
        player->AddBuilding(row);
    }
};

TEST_F(HudTest, MoneyKeysAndProfitFollowTheStore) {
    startUi();
    const std::int64_t start = player->money;
    EXPECT_EQ(label(gui->moneyValue), std::to_string(start));
    // Takes away the starting sum and 250 more, so the result is -250 whatever the player starts
    // with. The label must follow without a call to UpdateData.
    player->changeMoney(-start - 250, false);
    EXPECT_EQ(label(gui->moneyValue), "-250");
    player->changeMoney(250 + 1234567, false);
    EXPECT_EQ(label(gui->moneyValue), "1234567") << "no group separators";
    player->changeKeys(3);
    EXPECT_EQ(label(gui->keysValue), std::to_string(player->keys));
    // The statistic is assigned directly, with no change method that could tell the HUD, so
    // UpdateData has to be called.
    player->monthProfitStat = 420;
    gui->UpdateData();
    EXPECT_EQ(label(gui->profitPerMinute), "420/min");
}

TEST_F(HudTest, PrizeMarkFollowsThePrizesOfThisFactory) {
    startUi(2);
    EXPECT_FALSE(shown(gui->exclBullet));
    auto prize = std::make_shared<MetricsTypes::stat_prizes>();
    // The interface runs as factory 2, so a prize of factory 0 must leave the mark hidden.
    prize->factory = 0;
    metrics().AddRowData(prize);
    gui->UpdateData();
    EXPECT_FALSE(shown(gui->exclBullet)) << "another factory's prize";
    prize = std::make_shared<MetricsTypes::stat_prizes>();
    prize->factory = 2;
    metrics().AddRowData(prize);
    gui->UpdateData();
    EXPECT_TRUE(shown(gui->exclBullet));
}

TEST_F(HudTest, QuestBar) {
    startUi();
    // With both quest ids at 0 no quest is active, so the bar and the mark are both off.
    setVar("active_main_quest_id", 0);
    setVar("active_quest_id", 0);
    gui->UpdateQuestStatus();
    EXPECT_FALSE(shown(gui->questProgress));
    EXPECT_FALSE(shown(gui->questNotification));

    // A main quest of type 13 (win a challenge) is complete at progress 1.
    auto q = std::make_shared<DictTypes::Quest_New>();
    q->place = 1;
    q->sort_id = 4;
    q->type = 13;
    q->target_number = 5;
    gui->qdData = {q};
    setVar("active_main_quest_id", 4);
    setVar("active_main_quest_progress", 1);
    gui->UpdateQuestStatus();
    EXPECT_TRUE(shown(gui->questProgress));
    // Progress 1 against a target of 5 would fill 0.2 by division; type 13 has to ignore the
    // target and show a full bar.
    EXPECT_FLOAT_EQ(gui->questProgressFill->fillAmount, 1.0f);
    EXPECT_TRUE(shown(gui->questNotification));

    // The HUD's list holds this same row, so the change of type reaches it without a new list.
    // Type 2 does divide: 2 of 5 fills 0.4, and the unfinished quest loses its mark.
    q->type = 2;
    setVar("active_main_quest_progress", 2);
    gui->UpdateQuestStatus();
    EXPECT_FLOAT_EQ(gui->questProgressFill->fillAmount, 0.4f);
    EXPECT_FALSE(shown(gui->questNotification));

    // A complete extra quest shows the mark too.
    auto extra = std::make_shared<DictTypes::Quest_New>();
    extra->place = 2;
    extra->sort_id = 1;
    extra->type = 2;
    extra->target_number = 3;
    gui->qdData.push_back(extra);
    setVar("active_extra_quest1", 1);
    // Progress 3 meets the target of 3. The main quest still stands at 2 of 5, so the mark can
    // only come from this one.
    setVar("active_extra_progress1", 3);
    gui->UpdateQuestStatus();
    EXPECT_TRUE(shown(gui->questNotification));
}

TEST_F(HudTest, ModesSwitchTheirSetsAndTheBrokenAlert) {
    startUi();
    // The flag and the object are set together: the object is what another mode hides, and the
    // alert is expected back on the return to Main.
    gui->isAlertShowed = true;
    gui->brokenAlert->setActive(true);
    gui->SetGUIMode(MainGUI::GUIMode::Construction);
    EXPECT_FALSE(shown(gui->GUIModeElements1[0]));
    EXPECT_TRUE(shown(gui->GUIModeElements2[0]));
    EXPECT_FALSE(shown(gui->brokenAlert));
    gui->SetGUIMode(MainGUI::GUIMode::MassDelete);
    EXPECT_TRUE(shown(gui->GUIModeElements4[0]));
    EXPECT_TRUE(shown(gui->objectsSelected));
    // Switched on by hand, so that the check below proves the return to Main hides it.
    gui->workshopName->setActive(true);
    gui->SetGUIMode(MainGUI::GUIMode::Main);
    EXPECT_TRUE(shown(gui->GUIModeElements1[0]));
    EXPECT_FALSE(shown(gui->GUIModeElements4[0]));
    EXPECT_TRUE(shown(gui->brokenAlert)) << "the alert comes back";
    EXPECT_FALSE(shown(gui->objectsSelected));
    EXPECT_FALSE(shown(gui->workshopName));
    // A mode number of 7 is stored as given and leaves the main set on show.
    gui->SetGUIMode(static_cast<MainGUI::GUIMode>(7));
    EXPECT_EQ(static_cast<int>(gui->currentMode), 7);
    EXPECT_TRUE(shown(gui->GUIModeElements1[0]));
}

TEST_F(HudTest, StaffAndChallengeButtonsByYear) {
    startUi();
    EXPECT_EQ(kronos->currentYear, 2022);
    EXPECT_FALSE(shown(gui->challengesButton));
    EXPECT_FALSE(shown(gui->managerButton)) << "keeps its scene state";
    // Changing the year does not refresh the buttons by itself here; UpdateButtons reads it.
    kronos->currentYear = 2023;
    gui->UpdateButtons();
    EXPECT_TRUE(shown(gui->challengesButton));
    EXPECT_TRUE(shown(gui->managerButton));
}

TEST_F(HudTest, RunningChallengeShowsItsBlockAndMarksItStarted) {
    startUi();
    addMap(5, 2, 50000, 0, 0);
    // is_started is left alone in this row, so the 1 checked at the end has been written by the
    // HUD's updates.
    auto row = std::make_shared<MetricsTypes::challenges>();
    row->challenge_id = 5;
    row->current_value = 7;
    metrics().AddRowData(row);
    setVar("current_challenge", 5, true);
    gui->UpdateData();
    gui->UpdateButtons();
    // Six blocks exist, and the one at index 2 must be on. Its neighbours at 1 and 3 are checked
    // as well, to catch a choice that is off by one.
    ASSERT_EQ(gui->challengeInfoBlocks.size(), 6u);
    EXPECT_FALSE(gui->challengeInfoBlocks[1]->gameObject().activeSelf());
    EXPECT_FALSE(gui->challengeInfoBlocks[3]->gameObject().activeSelf());
    ChallengeInfoBlock* b = gui->challengeInfoBlocks[2].get();
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_EQ(label(b->currentNumber), "7");
    EXPECT_EQ(label(b->targetNumber), "/ 50000");
    EXPECT_EQ(label(b->yearNumber), "2025");
    EXPECT_FALSE(shown(gui->questsButton));
    EXPECT_TRUE(shown(gui->exitChallengeButton));
    EXPECT_TRUE(shown(gui->challengesButton)) << "shown in a challenge before 2023";
    EXPECT_EQ(metrics().GetTableData<MetricsTypes::challenges>()[0]->is_started, 1);
}

TEST_F(HudTest, WorkshopNameOnlyForTheFirstTenKinds) {
    startUi();
    // A marker text: kind 11 must neither replace it nor bring the label up.
    setLabel(gui->workshopName.get(), "before");
    gui->ShowWorkshopName(11);
    EXPECT_EQ(label(gui->workshopName), "before");
    EXPECT_FALSE(shown(gui->workshopName));
}

TEST_F(HudTest, RightColumnScalesOnWideScreens) {
    struct Case {
        glm::vec2 screen;
        float scale;
    };
    // The first screen is 0.5625 as wide as it is high and keeps full size; the second has a ratio
    // of 0.75 and must shrink the column to 0.75.
    for (const Case& c : {Case{{1080, 1920}, 1.0f}, Case{{1536, 2048}, 0.75f}}) {
        SCOPED_TRACE(c.screen.x);
        startUi(0, c.screen);
        EXPECT_FLOAT_EQ(gui->rightButtonsContainer->transform().localScale.x, c.scale);
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, ButtonsOpenTheirPopups) {
    startUi();
    engine::GameObject* stats = gui->gameObject().findDescendant("StatsButton");
    tap(*stats);
    // 0.15 s falls short of the 0.2 s delay, and the further 0.1 s passes it.
    run(0.15);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0) << "a HUD button acts 0.2 s after the tap";
    run(0.1);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    FactoryManager::inConstructionMode = true;
    gui->onConstructionClick();
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1) << "not while building";
    // Step 6 is the one that a tap on the quest button moves on to 7. inConstructionMode is still
    // set here, and the quest popup opens all the same, as the second one.
    TutorialGameplayController::tutorialInGameStep = 6;
    tapAndWait(*gui->questsButton);
    EXPECT_EQ(TutorialGameplayController::tutorialInGameStep, 7);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 2);
}

// ---- the technician ----

class RepairTest : public HudTest {
protected:
    // The kind's design row is in place before the interface starts. The balance is then brought
    // to exactly 10000, so each test can read a repair's cost straight from the money.
    void SetUp() override {
        HudTest::SetUp();
        addWorkshopRow(1);
        startUi();
        player->changeMoney(10000 - player->money, false);
    }
};

TEST_F(RepairTest, OneBrokenStationCostsThePriceTimesTheRowsOfItsKind) {
    WorkshopHandler& broken = station(1, 1, 10);
    station(2, 1, 3);
    station(3, 1, 3);
    addBuildingRow(4, 1, 0); // rows without a station on the floor count too
    addBuildingRow(5, 1, 0);
    gui->ShowDamagedAlert(1);
    // One broken station times five rows of its kind times 100 coins makes 500; the two working
    // stations and the two bare rows all count.
    EXPECT_EQ(player->money, 10000 - 500);
    EXPECT_FALSE(broken.isBroken);
    // The repair also sets the production count back to 0; it had reached the durability of 10.
    EXPECT_EQ(player->GetBuilding(1)->produced, 0);
    EXPECT_EQ(gui->brokenAlertImage->sprite, "WorkShops/Damage/Press");
    EXPECT_TRUE(gui->repairInProgress);
    // The repaired notice is up after about one second and gone after about two, which ends the
    // cycle.
    run(1.05);
    EXPECT_TRUE(shown(gui->repairedAlert));
    run(1.0);
    EXPECT_FALSE(shown(gui->repairedAlert));
    EXPECT_FALSE(gui->repairInProgress);
}

TEST_F(RepairTest, TwoBrokenStationsOfAKindCostTwice) {
    WorkshopHandler& a = station(1, 1, 10);
    WorkshopHandler& b = station(2, 1, 12);
    station(3, 1, 3);
    addBuildingRow(4, 1, 0);
    addBuildingRow(5, 1, 0);
    gui->ShowDamagedAlert(1);
    // Two broken stations times five rows times 100 coins makes 1000. The second has produced 12,
    // past its durability, and costs no more than the first.
    EXPECT_EQ(player->money, 10000 - 1000);
    EXPECT_FALSE(a.isBroken);
    EXPECT_FALSE(b.isBroken);
}

TEST_F(RepairTest, ABreakDuringTheRepairWaitsForTheNextCycle) {
    station(1, 1, 10);
    gui->ShowDamagedAlert(1);
    EXPECT_EQ(player->money, 10000 - 100);
    run(0.5);
    // Breaks half a second into the running cycle, so the next call may raise the alert but must
    // not charge or repair.
    WorkshopHandler& late = station(2, 1, 10);
    gui->ShowDamagedAlert(1);
    EXPECT_TRUE(shown(gui->brokenAlert));
    EXPECT_TRUE(late.isBroken) << "only the alert during the running repair";
    EXPECT_EQ(player->money, 10000 - 100);
    run(1.6); // the first cycle ends: a new one repairs the late station
    EXPECT_FALSE(late.isBroken);
    // Two rows of the kind exist by now, so the late station costs 1 x 2 x 100 = 200 on top of the
    // first 100.
    EXPECT_EQ(player->money, 10000 - 100 - 200);
}

TEST_F(RepairTest, AStationThatIsOnlyOverloadedStartsNoNewCycle) {
    addWorkshopRow(4);
    WorkshopHandler& worn = station(1, 1, 10);
    WorkshopHandler& overloaded = station(2, 4, 0);
    // This station has produced nothing, so its broken state comes from the overload alone.
    overloaded.SetIsOverloaded(true);
    gui->ShowDamagedAlert(1);
    // The pass goes over every broken station, the overloaded one too, which stays overloaded.
    EXPECT_EQ(player->money, 10000 - 200);
    // The 200 coins are 100 for the worn station and 100 for the overloaded one, each the single
    // row of its kind.
    EXPECT_FALSE(worn.isBroken);
    EXPECT_TRUE(overloaded.isBroken);
    // Ten seconds would fit several two-second cycles, so a repeated charge would show in the
    // money.
    run(10.0);
    EXPECT_EQ(player->money, 10000 - 200) << "a repair cannot clear an overload: no repeat for it";
    EXPECT_FALSE(gui->repairInProgress);
    EXPECT_TRUE(overloaded.isOverloaded);
}
