// The workshop window, the gate window, the gate and zone popups and the breakdown popups.
#include "station_windows_fixture.hpp"

#include "game/factory/belt_item.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace gui_test;

namespace {

// Counts lines, not occurrences: a line that holds the text twice adds one. The match is a plain
// substring, so a search ending in a number also hits longer numbers: "ShowWorkshopPopup1" would
// count the lines of stations 12 and 13.
int countContaining(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines())
        n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Adds nothing to the fixture; it gives the tests without videos a suite name of their own, beside
// the suite further down that turns videos on.
class StationWindows : public StationWindowsFixture {};

// ---------------------------------------------------------------- the slot arithmetic

TEST_F(StationWindows, SlotsShowTheirProgressWithinTheStationLevel) {
    struct Slot {
        const char* progress;
        float fill;
        const char* locked; // empty: the buy button shows
    };
    // Three stored slot levels go in; the expected texts, fills and locks of the window come out.
    struct Case {
        int l1, l2, l3;
        Slot slots[3];
        const char* level;
        const char* percent;
    };
    const char* needs2 = "Needs level <color=#FFFFFF>2</color>";
    const char* needs3 = "Needs level <color=#FFFFFF>3</color>";
    // The station level is the sum of the three levels divided by 30, plus one, and the percentage
    // is the remainder over 30, rounded down. 10+1+1 is 12: level 1 at 40%. 20+20+19 is 59: level
    // 2 with 29 of 30, so 96%. A slot counts from ten times the station level less one: a stored
    // 10 is "10 / 10" and locked at station level 1, but "0 / 10" and open for buying at station
    // level 2.
    const Case cases[] = {
        {10, 1, 1, {{"10 / 10", 1.0f, needs2}, {"1 / 10", 0.1f, ""}, {"1 / 10", 0.1f, ""}}, "1", "40%"},
        {10, 10, 10, {{"0 / 10", 0.0f, ""}, {"0 / 10", 0.0f, ""}, {"0 / 10", 0.0f, ""}}, "2", "0%"},
        {13, 10, 10, {{"3 / 10", 0.3f, ""}, {"0 / 10", 0.0f, ""}, {"0 / 10", 0.0f, ""}}, "2", "10%"},
        {20,
         20,
         19,
         {{"10 / 10", 1.0f, needs3}, {"10 / 10", 1.0f, needs3}, {"9 / 10", 0.9f, ""}},
         "2",
         "96%"},
    };
    startStations();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l1 << "," << c.l2 << "," << c.l3);
        // The levels are stored before the window opens, and the window is closed at the end of
        // the round, so each case is read from a newly opened window.
        setLevels(1, c.l1, c.l2, c.l3);
        WorkshopGUI* w = openWorkshop();
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            WorkshopItem* s = slotOf(w, i);
            EXPECT_EQ(label(s->progressValue), c.slots[i].progress);
            EXPECT_FLOAT_EQ(fillOf(s->progressFill), c.slots[i].fill);
            // Looks at the first character of the expected text: an empty string means that the
            // slot is not locked. The lock and the buy button exclude each other, so one flag
            // settles both checks.
            const bool locked = *c.slots[i].locked != 0;
            EXPECT_EQ(shown(s->lockedButton), locked);
            EXPECT_EQ(shown(s->upgradeButton), !locked);
            EXPECT_FALSE(shown(s->adsUpgradeButton));
            EXPECT_EQ(s->isLimit, locked);
            if (locked) {
                EXPECT_EQ(label(s->lockButtonText), c.slots[i].locked);
            }
        }
        EXPECT_EQ(label(w->workshopLevelValue), c.level);
        EXPECT_EQ(label(w->workshopLevelProgress), c.percent);
        w->Hide();
    }
}

// Two limits meet in a slot: ten levels for each station level, and the end of its own price
// table. Here 12+10+10 is 32, so the station is at level 2 and the first slot stands at 2 of 10,
// yet it is locked because row 12 is the last. The second slot, at 0 of 10, can still be bought.
TEST_F(StationWindows, ASlotAtTheLastRowOfItsTableIsAtItsLimitWhateverTheStationLevel) {
    startStations();
    setLevels(2, 12, 10, 10); // welding's table has 12 rows; L = 2 would allow 20
    addBuilding(20, 2);
    WorkshopGUI* w = openWorkshop(20);
    ASSERT_NE(w, nullptr);
    WorkshopItem* first = slotOf(w, 0);
    EXPECT_EQ(label(first->progressValue), "2 / 10");
    EXPECT_TRUE(first->isLimit);
    EXPECT_EQ(label(first->lockButtonText), "Max level");
    EXPECT_FALSE(shown(first->upgradeButton));
    EXPECT_TRUE(shown(slotOf(w, 1)->upgradeButton));
}

TEST_F(StationWindows, RatesAreItemsAMinuteFlooredToHundredths) {
    struct Case {
        std::int64_t ms;
        const char* rate;
    };
    // The rate is 6,000,000 divided by the milliseconds, in whole hundredths. 7000 gives 857,
    // written 8.57; 60001 gives 99, so 0.99 and not 1. Trailing zeros are dropped, which turns
    // 1250 into 12.5 and 3000 into 30. Zero and negative times give 0 instead of a division.
    for (const Case& c : {Case{400, "150"},
                          {7000, "8.57"},
                          {2000, "30"},
                          {3000, "20"},
                          {60001, "0.99"},
                          {4800, "12.5"},
                          {1, "60000"},
                          {0, "0"},
                          {-5, "0"}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(WorkshopItem::FormatRate(WorkshopItem::RateHundredths(c.ms)), c.rate);
    }
    // The speed slot writes the rate of its level with its unit: 7000 ms at level 1, 400 ms at 2.
    startStations();
    WorkshopGUI* w = openWorkshop();
    EXPECT_EQ(label(slotOf(w, 0)->workshopItemName),
              "Speed \n<size=42.5><color=#7EFFB1>8.57</color> <color=#97A6B3>items/min</color></size>");
    EXPECT_EQ(label(slotOf(w, 1)->workshopItemName),
              "Durability \n<size=42.5><color=#7EFFB1>40</color> <color=#97A6B3>items until "
              "breakdown</color></size>");
    EXPECT_EQ(label(slotOf(w, 2)->workshopItemName), "Research");
    EXPECT_EQ(spriteOf(slotOf(w, 1)->workshopImage), "WorkShops/Upgrade/Durability");
    EXPECT_EQ(spriteOf(slotOf(w, 1)->workshopTypeIcon), "WorkShops/FixIcon");
    tap(w->gameObject(), "Slots/Slot1/Buttons/UpgradeButton");
    // The ">" in front pins the start of the number, so a longer one that merely ends in 150 would
    // not pass.
    EXPECT_NE(label(slotOf(w, 0)->workshopItemName).find(">150</color>"), std::string::npos);
}

// The first number of the key is not always the station kind: kind 9 reads a speed_7 label and
// kind 10 a speed_3 label. Kinds 8 and 13 get the general key. The function needs no open window,
// so no stations are started.
TEST_F(StationWindows, SpeedLabelsFollowTheStationKindAndSlot) {
    EXPECT_EQ(WorkshopItem::SpeedLabelKey(2, 1), "speed_2_1");
    EXPECT_EQ(WorkshopItem::SpeedLabelKey(9, 2), "speed_7_2");
    EXPECT_EQ(WorkshopItem::SpeedLabelKey(10, 1), "speed_3_1");
    EXPECT_EQ(WorkshopItem::SpeedLabelKey(8, 3), "workshop_speed");
    EXPECT_EQ(WorkshopItem::SpeedLabelKey(13, 1), "workshop_speed");
}

// ---------------------------------------------------------------- buying

TEST_F(StationWindows, BuyingALevelPaysItsPriceAndRaisesTheSlot) {
    startStations();
    WorkshopGUI* w = openWorkshop();
    ASSERT_NE(w, nullptr);
    // The price is kept before the tap because the purchase refreshes the slot, which then shows
    // the cost of the next level: 31 becomes 32.
    const int price = slotOf(w, 0)->price;
    EXPECT_EQ(price, 31);
    EXPECT_EQ(label(slotOf(w, 0)->upgradePrice), "31");
    tap(w->gameObject(), "Slots/Slot1/Buttons/UpgradeButton");
    // The purchase is checked in three places: the database, the player's cached row and the
    // window's labels. They must agree, or the window would show a level that is not the stored
    // one.
    EXPECT_EQ(storedMoney(), 5000 - price);
    EXPECT_EQ(storedLevels(1)->slot1_level, 2);
    EXPECT_EQ(player->GetWorkshop(1)->slot1_level, 2) << "the cache follows the database";
    EXPECT_EQ(label(slotOf(w, 0)->progressValue), "2 / 10");
    EXPECT_EQ(label(slotOf(w, 0)->upgradePrice), "32");
    // The levels now sum to 2+1+1, and 4 of 30 is 13.3, rounded down to 13.
    EXPECT_EQ(label(w->workshopLevelProgress), "13%");
}

// One coin short of the price. The refusal must come before anything is written, so both the
// stored money and the stored level are read back after the popup has opened.
TEST_F(StationWindows, TooLittleMoneyOpensTheNoMoneyPopupAndPaysNothing) {
    startStations();
    setMoney(30); // the first speed level costs 31
    WorkshopGUI* w = openWorkshop();
    WorkshopItem* s = slotOf(w, 0);
    // No video can be shown on this build: the buy button stays, with its price.
    EXPECT_TRUE(shown(s->upgradeButton));
    EXPECT_FALSE(shown(s->adsUpgradeButton));
    tap(w->gameObject(), "Slots/Slot1/Buttons/UpgradeButton");
    EXPECT_EQ(centreWindow(), "NoMoney");
    EXPECT_EQ(storedMoney(), 30);
    EXPECT_EQ(storedLevels(1)->slot1_level, 1);
}

// The log line "budkaMaxLevel" serves as the trace of a counter refresh. A purchase refreshes the
// window twice, first for the payment and then for the new level. From 29 to 30 only the second
// one sees a multiple of thirty; from 30 to 31 only the first one does.
TEST_F(StationWindows, TheQuestCountersRefreshWhileTheLevelsSumToAMultipleOfThirty) {
    startStations(10, 10, 9);
    engine::LogCapture log;
    WorkshopGUI* w = openWorkshop();
    // The levels start at 10+10+9, which is 29, so opening the window writes no such line.
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 0);
    tap(w->gameObject(), "Slots/Slot3/Buttons/UpgradeButton"); // sum 30
    // The payment refreshes the window with the old sum, the new level refreshes the counters.
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 1);
    EXPECT_EQ(label(w->workshopLevelValue), "2");
    player->changeMoney(5, false);
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 2) << "each money change while the sum stays 30";
    run(1.0);                                                  // the button's lock-out
    tap(w->gameObject(), "Slots/Slot3/Buttons/UpgradeButton"); // 31
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 3) << "the payment still saw 30";
    player->changeMoney(5, false);
    // With the sum at 31 a money change adds nothing, so the count stays at 3.
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 3);
}

// ---------------------------------------------------------------- which window a tap opens

TEST_F(StationWindows, AWornOutStationOpensTheRepairPopupInsteadOfItsWindow) {
    startStations();
    struct Case {
        const char* name;
        int kind;
        int produced;
        int durabilityLevel; // the stored level of the durability slot
        bool repair;
    };
    // Level 1 lasts 40 items, so 39 still opens the window and 40 opens the repair. At level 2 a
    // count of 79 is not yet worn out. A stored level 0 is treated as level 1, so 39 passes there
    // too. Kind 3 has no durability slot and counts as worn out even with nothing produced.
    const Case cases[] = {
        {"one below its durability", 1, 39, 1, false},
        {"at its durability", 1, 40, 1, true},
        {"a stored level 0 reads row 1", 1, 39, 0, false},
        {"level 2", 1, 79, 2, false},
        {"no durability slot", 3, 0, 1, true},
    };
    int uid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Levels are stored by station kind, not by building, so the cases of kind 1 overwrite the
        // same row. The produced count belongs to the building, hence a new id for each case.
        setLevels(c.kind, 1, c.kind == 1 ? c.durabilityLevel : 1, 1);
        addBuilding(++uid, c.kind, c.produced);
        // The windows of earlier cases are left open, so the check compares the child counts from
        // before and after the call instead of expecting a fixed number.
        const int bottom = childrenOf(popups->layoutBottom), centre = childrenOf(popups->layoutCenter);
        popups->ShowWorkshopPopup(uid);
        EXPECT_EQ(childrenOf(popups->layoutBottom), bottom + (c.repair ? 0 : 1));
        EXPECT_EQ(childrenOf(popups->layoutCenter), centre + (c.repair ? 1 : 0));
        if (c.repair) {
            EXPECT_NE(dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter)), nullptr);
        }
    }
}

TEST_F(StationWindows, TheOpenersLogTheirLineAndUseTheirContainer) {
    startStations();
    player->InsertGateOpen(1);
    addBuilding(13, 1, 40); // worn out
    struct Case {
        const char* name;
        std::function<void()> open;
        std::vector<const char*> lines;
        bool bottom;
    };
    PopupGUI* p = popups;
    // Two of the openers hand over to another one, and the log shows both steps: a worn-out
    // station goes from ShowWorkshopPopup to ShowWorkshopRepair, a closed gate from
    // ShowGateUpgrade to ShowGateUnlock. In those two cases the window belongs in the centre
    // although the first opener also serves the bottom.
    const Case cases[] = {
        {"workshop", [p] { p->ShowWorkshopPopup(kPress); }, {"ShowWorkshopPopup12"}, true},
        {"worn out",
         [p] { p->ShowWorkshopPopup(13); },
         {"ShowWorkshopPopup13", "ShowWorkshopRepair: 13"},
         false},
        {"open gate", [p] { p->ShowGateUpgrade(1, 0); }, {"ShowGateUpgrade: 1"}, true},
        {"closed gate",
         [p] { p->ShowGateUpgrade(3, 1); },
         {"ShowGateUpgrade: 3", "ShowGateUnlock: 3"},
         false},
        {"zone", [p] { p->ShowZoneUnlock(2); }, {"ShowZoneUnlock: 2", "zoneData.type: 3"}, false},
        {"overloaded", [p] { p->ShowWorkshopOverloaded(kPress); }, {"ShowWorkshopOverloaded: 12"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the lines of earlier openers out, so the count of one
        // also rules out an opener that ran twice.
        engine::LogCapture log;
        c.open();
        for (const char* line : c.lines)
            EXPECT_EQ(countContaining(log, line), 1) << line;
        auto& container = c.bottom ? popups->layoutBottom : popups->layoutCenter;
        ASSERT_EQ(childrenOf(container), 1);
        EXPECT_EQ(childrenOf(c.bottom ? popups->layoutCenter : popups->layoutBottom), 0);
        EXPECT_TRUE(FactoryManager::areClicksLocked);
        EXPECT_TRUE(blockerOn());
        // The bottom windows carry a WorkshopGUI, the centre ones a PopupController, so the
        // component found decides which checks and which closing call apply.
        if (auto* window = container->child(0)->getComponent<WorkshopGUI>()) {
            EXPECT_EQ(window->popupGUI.get(), popups);
            // Stations and gates share this window class but close through different methods; a
            // gateID above zero marks a gate.
            window->gateID > 0 ? window->HideGateUpgrade() : window->Hide();
        } else {
            auto* popup = container->child(0)->getComponent<PopupController>();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->popupGUI.get(), popups);
            EXPECT_EQ(popup->popupAnimationType, PopupController::PopupAnimationType::WindowFullscreenCenter);
            popup->Hide();
        }
        // The floor is unlocked as soon as the window starts to close, while its object stays
        // until the closing time has passed. The wait after this line empties the container, which
        // the next case needs for its count of exactly one.
        EXPECT_FALSE(FactoryManager::areClicksLocked);
        run(1.1);
    }
}

// ---------------------------------------------------------------- the window itself

TEST_F(StationWindows, TheWindowLocksTheFloorStopsTheCameraAndGivesBothBackOnClose) {
    startStations();
    WorkshopGUI* w = openWorkshop();
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_FLOAT_EQ(camera->followFactor, 0.0f);
    EXPECT_EQ(label(w->workshopTitle), "Body press");
    EXPECT_TRUE(shown(w->productSelectBlock));
    EXPECT_FALSE(shown(w->totalSpeedBlock));
    tap(w->gameObject(), "Header/CloseButton");
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_FLOAT_EQ(camera->followFactor, 7.0f) << "the saved follow factor";
    EXPECT_TRUE(shown(gui->workshopName)) << "the HUD names the station again";
    run(1.1);
    EXPECT_EQ(childrenOf(popups->layoutBottom), 0);
}

// A station of this sort does its steps one after another, so the rate comes from the sum of the
// slots' times, not from the slowest one: 2000 and 3000 ms make 5000 ms an item, or 12 a minute.
// The two blocks share a place, so one must be hidden while the other shows.
TEST_F(StationWindows, CompactStationsShowTheirTotalRateInPlaceOfProducts) {
    startStations();
    setLevels(2, 1, 1, 1);
    addBuilding(20, 2);
    WorkshopGUI* w = openWorkshop(20);
    EXPECT_FALSE(shown(w->productSelectBlock));
    EXPECT_TRUE(shown(w->totalSpeedBlock));
    EXPECT_EQ(label(w->totalSpeedValue), "12") << "60000 / (2000 + 3000)";
    // rfind with position 0 can match only at the very start, so this reads as "begins with"; the
    // rate after the line break is left out of the check.
    EXPECT_EQ(label(slotOf(w, 0)->workshopItemName).rfind("Welding \n", 0), 0u);
    EXPECT_EQ(label(slotOf(w, 1)->workshopItemName).rfind("Side panels \n", 0), 0u);
}

// ---------------------------------------------------------------- products

TEST_F(StationWindows, LockedBodiesWaitForTheirQuestAndAChosenBodyIsStored) {
    startStations();
    WorkshopGUI* w = openWorkshop();
    // Children already marked for destruction are left out, because they still hang on the slider
    // until they are removed and would spoil the count of three. The lambda holds w by reference,
    // so it also reads the window opened later.
    auto items = [&] {
        std::vector<CarSliderItem*> out;
        for (engine::GameObject* o : w->carTypeSlider->children())
            if (!o->pendingDestroy()) out.push_back(o->getComponent<CarSliderItem>());
        return out;
    };
    auto list = items();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(label(list[0]->carName), "Hatchback");
    EXPECT_TRUE(shown(list[0]->checkImage));
    EXPECT_EQ(spriteOf(list[0]->itemFrame), list[0]->frameSelected);
    EXPECT_EQ(spriteOf(list[0]->carImage), "Car_Body/Hatchback");
    // The sedan waits for quest row 5, the 37th main quest; the SUV's quest has no row.
    EXPECT_TRUE(shown(list[1]->lockImage));
    EXPECT_TRUE(shown(list[1]->questLockImage));
    EXPECT_EQ(label(list[1]->questLockValue), "37");
    EXPECT_EQ(spriteOf(list[1]->itemFrame), list[1]->frameLocked);
    world->tick();
    EXPECT_EQ(list[1]->gameObject().getComponent<ButtonAdvanced>(), nullptr) << "a locked body has no button";
    EXPECT_TRUE(shown(list[2]->lockImage));
    EXPECT_FALSE(shown(list[2]->questLockImage));

    // Five main quests done: the sedan can be chosen.
    setVar("new_quests_completed1", 5);
    // The window is closed and opened again so that the locks are worked out from the new quest
    // count.
    w->Hide();
    w = openWorkshop();
    list = items();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(shown(list[1]->lockImage));
    // The empty path taps the item itself, not a child of it.
    tap(list[1]->gameObject(), "");
    // The choice must reach both the player's cached building and the stored row; one without the
    // other would show a different body after the next load.
    EXPECT_EQ(player->GetBuilding(kPress)->product_dict_id, 2);
    EXPECT_EQ(metrics().GetRowData<MetricsTypes::buildings>(player->GetBuilding(kPress)->id)->product_dict_id,
              2);
    list = items();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(shown(list[0]->checkImage));
    EXPECT_TRUE(shown(list[1]->checkImage));
}

// Colours have no quest lock: the first one has a button and no lock image without any quest
// progress being set, unlike the bodies of the press. The two children are the two colours of the
// test data.
TEST_F(StationWindows, ThePaintShopOffersEveryColour) {
    startStations();
    setLevels(4, 1, 1, 1);
    addBuilding(30, 4);
    WorkshopGUI* w = openWorkshop(30);
    ASSERT_EQ(w->carTypeSlider->childCount(), 2);
    auto* red = w->carTypeSlider->child(0)->getComponent<CarSliderItem>();
    EXPECT_EQ(spriteOf(red->carImage), "Car_Body/Red");
    EXPECT_FALSE(shown(red->lockImage));
    EXPECT_NE(red->gameObject().getComponent<ButtonAdvanced>(), nullptr);
}

// ---------------------------------------------------------------- gates

TEST_F(StationWindows, TheNextGateCostsTheDearestOfTheRowsUpToTheOpenGates) {
    // The price is the highest among the first rows, as many as there are open gates, but at least
    // one and at most the whole table. No open gate still gives 1500, and five open gates with
    // three rows give 9000.
    const std::vector<std::pair<int, int>> rows{{1, 1500}, {2, 4000}, {3, 9000}};
    EXPECT_EQ(GatePopup::OpenPrice(rows, 0), 1500) << "at least one row counts";
    EXPECT_EQ(GatePopup::OpenPrice(rows, 1), 1500);
    EXPECT_EQ(GatePopup::OpenPrice(rows, 2), 4000);
    EXPECT_EQ(GatePopup::OpenPrice(rows, 5), 9000);
    EXPECT_EQ(GatePopup::OpenPrice({{1, 5000}, {2, 4000}}, 2), 5000) << "the highest, not the last";

    startStations();
    player->InsertGateOpen(1);
    popups->ShowGateUpgrade(2, 1);
    auto* popup = dynamic_cast<GatePopup*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(label(popup->GatePrice), "1500");
    popup->Hide();
    // Gate 2 itself has not changed, but two gates are now open, so a second row counts and its
    // price rises from 1500 to 4000. The number of open gates matters here, not which ones they
    // are.
    player->InsertGateOpen(3);
    popups->ShowGateUpgrade(2, 1);
    EXPECT_EQ(label(dynamic_cast<GatePopup*>(lastWindow(popups->layoutCenter))->GatePrice), "4000");
}

// First one coin short, then with enough. A refusal must leave neither a gate row nor a payment
// behind.
TEST_F(StationWindows, BuyingAGateStoresOneRowOrOpensTheNoMoneyPopup) {
    startStations();
    player->InsertGateOpen(1);
    setMoney(1499);
    popups->ShowGateUpgrade(2, 1);
    tap(lastWindow(popups->layoutCenter)->gameObject(), "ButtonMoney");
    EXPECT_EQ(centreWindow(), "NoMoney");
    EXPECT_FALSE(player->GetGateOpen(2));
    EXPECT_EQ(storedMoney(), 1499);

    setMoney(2000);
    popups->ShowGateUpgrade(2, 1);
    auto* popup = lastWindow(popups->layoutCenter);
    tap(popup->gameObject(), "ButtonMoney");
    // The popup takes a moment to close and can still be tapped. A second payment would leave less
    // than 500, and a second insert would show as two rows for gate 2, so both are counted.
    tapAgainWhileClosing(popup->gameObject(), "ButtonMoney");
    EXPECT_EQ(storedMoney(), 500);
    EXPECT_EQ(
        metrics().FindAll<MetricsTypes::entrance_gates>([](const auto& g) { return g.gate_id == 2; }).size(),
        1u);
    EXPECT_EQ(player->GetGate(2)->level, 1);
}

TEST_F(StationWindows, TheGateWindowShowsTheGatesLevelAndRate) {
    startStations();
    player->InsertGateOpen(1);
    struct Case {
        int type;
        int level;
        const char* shownLevel;
        const char* progress;
        const char* percent;
        bool limit;
    };
    // A gate has a single slot, so ten levels make one gate level: 13 is level 2 with 3 of 10, and
    // 39 is level 4 with 9 of 10. At 40 the shown level is 5 with 0 of 10, and the slot is locked
    // as the last level for both gate types.
    for (const Case& c : {Case{0, 10, "2", "0 / 10", "0%", false},
                          {0, 13, "2", "3 / 10", "30%", false},
                          {0, 40, "5", "0 / 10", "0%", true},
                          {1, 40, "5", "0 / 10", "0%", true},
                          {1, 39, "4", "9 / 10", "90%", false}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level);
        auto gate = player->GetGate(1);
        gate->level = c.level;
        // The row is changed through the player's pointer and then written to the database before
        // the window opens, so the cache and the store agree on the level.
        metrics().UpdateRowData(gate);
        popups->ShowGateUpgrade(1, c.type);
        WorkshopGUI* w = bottomWindow();
        ASSERT_NE(w, nullptr);
        WorkshopItem* s = slotOf(w, 0);
        EXPECT_EQ(label(w->workshopTitle), "Conveyor line #1");
        EXPECT_EQ(label(w->workshopLevelValue), c.shownLevel);
        EXPECT_EQ(label(s->progressValue), c.progress);
        EXPECT_EQ(label(w->workshopLevelProgress), c.percent);
        EXPECT_EQ(s->isLimit, c.limit);
        EXPECT_EQ(shown(s->lockedButton), c.limit);
        if (c.limit) {
            EXPECT_EQ(label(s->lockButtonText), "Max level");
        }
        w->HideGateUpgrade();
    }
    // Level 10 of the metal table takes 2000 ms.
    auto gate = player->GetGate(1);
    gate->level = 10;
    metrics().UpdateRowData(gate);
    popups->ShowGateUpgrade(1, 0);
    EXPECT_EQ(
        label(slotOf(bottomWindow(), 0)->workshopItemName),
        "Conveyor speed \n<size=42.5><color=#7EFFB1>30</color> <color=#97A6B3>blocks/min</color></size>");
}

// The gate follows the same double refresh as the stations, with ten in place of thirty. The
// payment still sees level 9 and writes no line, and the new level 10 writes the first one. The
// later money change finds the level still at 10 and writes the second.
TEST_F(StationWindows, AGateLevelBoughtIsStoredAndTheCountersFollowEachTenth) {
    startStations();
    player->InsertGateOpen(1);
    auto gate = player->GetGate(1);
    gate->level = 9;
    metrics().UpdateRowData(gate);
    engine::LogCapture log;
    popups->ShowGateUpgrade(1, 0);
    WorkshopGUI* w = bottomWindow();
    const int price = slotOf(w, 0)->price;
    EXPECT_EQ(price, 69);
    tap(w->gameObject(), "Slot/Buttons/UpgradeButton");
    EXPECT_EQ(storedMoney(), 5000 - price);
    EXPECT_EQ(metrics().GetRowData<MetricsTypes::entrance_gates>(gate->id)->level, 10);
    EXPECT_EQ(label(w->workshopLevelValue), "2");
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 1);
    player->changeMoney(1, false);
    EXPECT_EQ(countContaining(log, "budkaMaxLevel"), 2);
    tap(w->gameObject(), "Header/CloseButton");
    EXPECT_FALSE(FactoryManager::areClicksLocked);
}

// ---------------------------------------------------------------- zones

TEST_F(StationWindows, TheZonePopupOffersMoneyKeysOrNothingByTheZonesType) {
    startStations();
    struct Case {
        int zone;
        bool money, keys;
        const char* subtitle;
    };
    // Zone 1 is paid with money and zone 2 with keys; zone 3 offers neither button. The subtitle
    // is checked for all three, because the number of new tiles is shown whatever the way of
    // paying.
    for (const Case& c : {Case{1, true, false, "New floor: 20 tiles"},
                          {2, false, true, "New floor: 16 tiles"},
                          {3, false, false, "New floor: 9 tiles"}}) {
        SCOPED_TRACE(c.zone);
        popups->ShowZoneUnlock(c.zone);
        auto* popup = dynamic_cast<GatePopup*>(lastWindow(popups->layoutCenter));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(shown(popup->buttonMoney), c.money);
        EXPECT_EQ(shown(popup->buttonKeys), c.keys);
        EXPECT_EQ(label(popup->subtitleText), c.subtitle);
        popup->Hide();
    }
    // The hidden popups need their closing time before they leave the container; without the wait
    // the count of zero below would still find them.
    run(1.1);
    // A zone without a design row shows nothing and keeps the floor unlocked.
    popups->ShowZoneUnlock(9);
    world->tick();
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_FALSE(FactoryManager::areClicksLocked);
}

// Walks one zone through a purchase, a repeated tap and a second popup, and then another zone
// through a refusal and a purchase with keys. The number of opened-zone rows is checked along with
// the money, as a double opening would show there too.
TEST_F(StationWindows, OpeningAZoneChecksItAndPaysOnce) {
    startStations();
    setMoney(2000);
    popups->ShowZoneUnlock(1);
    auto* popup = lastWindow(popups->layoutCenter);
    tap(popup->gameObject(), "ButtonMoney");
    tapAgainWhileClosing(popup->gameObject(), "ButtonMoney");
    EXPECT_EQ(storedMoney(), 500);
    EXPECT_TRUE(player->GetZoneOpen(1));
    EXPECT_EQ(metrics().GetTableData<MetricsTypes::opened_zones>().size(), 1u);
    // A popup that waited while the zone opened charges nothing.
    popups->ShowZoneUnlock(1);
    tap(lastWindow(popups->layoutCenter)->gameObject(), "ButtonMoney");
    EXPECT_EQ(storedMoney(), 500);
    EXPECT_EQ(metrics().GetTableData<MetricsTypes::opened_zones>().size(), 1u);

    // Five keys for zone 2, four held: the no-keys popup and no key spent.
    player->changeKeys(4 - player->keys);
    popups->ShowZoneUnlock(2);
    tap(lastWindow(popups->layoutCenter)->gameObject(), "ButtonKeys");
    EXPECT_EQ(centreWindow(), "NoKeys");
    EXPECT_EQ(player->keys, 4);
    EXPECT_FALSE(player->GetZoneOpen(2));
    // The fifth key makes the price exact: with 5 held and 5 asked the zone opens and none are
    // left.
    player->changeKeys(1);
    popups->ShowZoneUnlock(2);
    tap(lastWindow(popups->layoutCenter)->gameObject(), "ButtonKeys");
    EXPECT_EQ(player->keys, 0);
    EXPECT_TRUE(player->GetZoneOpen(2));
}

TEST_F(StationWindows, TooLittleMoneyForAZoneOpensTheNoMoneyPopup) {
    startStations();
    setMoney(1499);
    popups->ShowZoneUnlock(1);
    tap(lastWindow(popups->layoutCenter)->gameObject(), "ButtonMoney");
    EXPECT_EQ(centreWindow(), "NoMoney");
    EXPECT_EQ(storedMoney(), 1499);
    EXPECT_FALSE(player->GetZoneOpen(1));
}

// ---------------------------------------------------------------- breakdowns

TEST_F(StationWindows, TheRepairCostsAHundredPerStationOfTheKindAndResetsTheRunCount) {
    startStations();
    // Three more presses beside the one the fixture starts with make four of the kind, and at 100
    // each the repair costs 400. The price depends on how many stations share the kind, not on how
    // worn this one is.
    for (int uid = 13; uid <= 15; ++uid)
        addBuilding(uid, 1);
    auto row = player->GetBuilding(kPress);
    row->produced = 40;
    metrics().UpdateRowData(row);

    // One coin short: the popup must leave the run count at 40, so that the station stays worn out
    // and the next tap offers the repair again.
    setMoney(399);
    popups->ShowWorkshopPopup(kPress);
    auto* repair = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->repairPrice, 400);
    EXPECT_EQ(label(repair->GatePrice), "400");
    EXPECT_EQ(spriteOf(repair->workshopImage), "WorkShops/Damage/Workshop_body_press");
    tap(repair->gameObject(), "RepairButton");
    EXPECT_EQ(centreWindow(), "NoMoney");
    EXPECT_EQ(storedMoney(), 399);
    EXPECT_EQ(player->GetBuilding(kPress)->produced, 40);

    setMoney(400);
    // The capture starts after the refused attempt, so the quest event counted below belongs to
    // the paid repair. Two taps and one event show that the tap on the closing popup did nothing.
    engine::LogCapture log;
    popups->ShowWorkshopPopup(kPress);
    repair = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(repair, nullptr);
    tap(repair->gameObject(), "RepairButton");
    tapAgainWhileClosing(repair->gameObject(), "RepairButton");
    EXPECT_EQ(storedMoney(), 0);
    EXPECT_EQ(metrics().GetRowData<MetricsTypes::buildings>(row->id)->produced, 0);
    EXPECT_EQ(countContaining(log, "questEvent typeValue = 8"), 1) << "one repair reported";
}

TEST_F(StationWindows, ARepairDoneMeanwhileByTheTechnicianCostsNothing) {
    startStations();
    auto row = player->GetBuilding(kPress);
    row->produced = 40;
    metrics().UpdateRowData(row);
    popups->ShowWorkshopPopup(kPress);
    auto* repair = lastWindow(popups->layoutCenter);
    ASSERT_NE(dynamic_cast<WorkshopDamaged*>(repair), nullptr);
    // The count changes behind the open popup. The button has to read it again when tapped: it
    // finds the station already working, closes the popup and takes nothing from the 5000.
    row->produced = 0; // the technician's repair
    tap(repair->gameObject(), "RepairButton");
    EXPECT_EQ(storedMoney(), 5000);
    EXPECT_TRUE(repair->isClosing());
}

// The limit is put into the sentence together with its colour tag, so the whole marked-up string
// is compared. The second half covers a station id that does not exist: no popup may appear and
// the floor must not stay locked, or the player could tap nothing.
TEST_F(StationWindows, TheOverloadedPopupNamesTheLimitInOrange) {
    startStations();
    popups->ShowWorkshopOverloaded(kPress);
    auto* popup = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(label(popup->subtitleText), "Too many parts on the line: at most <color=#FFA200>5</color>.");
    popup->Hide();
    run(1.1);
    // A station without a buildings row opens nothing.
    popups->ShowWorkshopOverloaded(999);
    world->tick();
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_FALSE(FactoryManager::areClicksLocked);
}

TEST_F(StationWindows, TheArrivedPartsPictureFallsBackAndTheAssemblyStationsOverrideIt) {
    auto part = [](int stage, int car, const char* pic) {
        auto p = std::make_shared<DictTypes::Car_Parts>();
        p->Stage = stage;
        p->Car = car;
        p->Pic = pic;
        return p;
    };
    // Two rows share stage 7 and two share stage 90, so the stage alone does not settle the
    // picture; the car number has to decide between them.
    const std::vector<std::shared_ptr<DictTypes::Car_Parts>> parts{
        part(4, 2, "Stage_4_car_2"), part(90, 2, "Stage_90_car_2"), part(90, 3, "Stage_90_car_3"),
        part(7, 1, "Engine1"),       part(7, 3, "Engine3"),         part(5, 2, "Chassis_2")};
    struct Case {
        const char* name;
        int stage, body, engine, suspension, station;
        const char* picture;
        bool overridden;
    };
    // Zeros mean that the part has no body, engine or suspension of that number. Stage 33 has no
    // row and falls back to MetalBrick. With engine 3 at stage 7 the later row wins over Engine1.
    // At stations 7 and 10 a rule may replace a picture that was found: body 3 at stage 90 has a
    // row, yet the result is Stage_9_car_3 with the flag set.
    const Case cases[] = {
        {"stage and body", 4, 2, 0, 0, 2, "Stage_4_car_2", false},
        {"no row of the stage", 33, 1, 0, 0, 2, "MetalBrick", false},
        {"by the engine, the last match", 7, 0, 3, 1, 9, "Engine3", false},
        {"by the suspension", 5, 0, 0, 2, 8, "Chassis_2", false},
        {"an engine at the engine station", 7, 1, 1, 0, 7, "WrongEnginePos", true},
        {"final assembly keeps a body-2 car with seats", 90, 2, 0, 0, 10, "Stage_90_car_2", false},
        {"final assembly wants body 3 with a dashboard", 90, 3, 0, 0, 10, "Stage_9_car_3", true},
        {"final assembly takes body 1 at stage 9", 9, 1, 0, 0, 10, "MetalBrick", false},
        {"final assembly, body 1 too early", 4, 1, 0, 0, 10, "Stage_9_car_1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got =
            WorkshopDamaged::ArrivedPartPicture(parts, c.stage, c.body, c.engine, c.suspension, c.station);
        EXPECT_EQ(got.picture, c.picture);
        EXPECT_EQ(got.overridden, c.overridden);
    }
    // A missing value, an empty one, blanks alone and the text "0" all count as no part; the popup
    // test below relies on this for a station with blank inputs.
    EXPECT_TRUE(WorkshopDamaged::NamesNoPart(std::nullopt));
    EXPECT_TRUE(WorkshopDamaged::NamesNoPart(""));
    EXPECT_TRUE(WorkshopDamaged::NamesNoPart(" \t"));
    EXPECT_TRUE(WorkshopDamaged::NamesNoPart("0"));
    EXPECT_FALSE(WorkshopDamaged::NamesNoPart("Seat"));
}

TEST_F(StationWindows, TheWrongPartPopupShowsTheInputsAndWhatArrived) {
    startStations();
    auto& item = world->createObject("Engine").addComponent<BeltItem>();
    item.gameObject().setName("Engine_x1"); // an item names itself when it is made
    item.stage = 7;
    item.engineType = 1;
    struct Case {
        int kind;
        bool one, two, three;
        const char* subtitle;
    };
    // The three flags stand for the layouts with one, two or three inputs, and exactly one of them
    // may show. Kind 7 is the case where the engine rule applies to the arrived item, which also
    // changes the sentence.
    const Case cases[] = {
        {1, true, false, false, "A part this workshop does not take has reached it."},
        {3, true, false, false, "A part this workshop does not take has reached it."}, // blank inputs
        {7, false, true, false, "This part does not fit this workshop."},              // the engine rule
        {14, false, false, true, "A part this workshop does not take has reached it."},
    };
    int uid = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        addBuilding(++uid, c.kind);
        popups->ShowWorkshopWrongPart(uid, "Engine_x1");
        auto* popup = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
        ASSERT_NE(popup, nullptr);
        world->tick(); // the subtitle's own text is written on the first frame, unless overridden
        EXPECT_EQ(shown(popup->correctPart), c.one);
        EXPECT_EQ(shown(popup->correctPart1), c.two);
        EXPECT_EQ(shown(popup->correctPart3), c.three);
        EXPECT_EQ(label(popup->subtitleText), c.subtitle);
        popup->Hide();
    }
    // The popup of the last case, kind 14, has been told to hide, but no time has passed since, so
    // it is still the newest child and its three input pictures can be read.
    auto* popup = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
    EXPECT_EQ(spriteOf(popup->correctPart3a), "WorkShops/Upgrade/Pounch");
    EXPECT_EQ(spriteOf(popup->correctPart3b), "WorkShops/Upgrade/Threads");
    EXPECT_EQ(spriteOf(popup->correctPart3), "WorkShops/Upgrade/MetalBrick");
    EXPECT_EQ(spriteOf(popup->wrongPart), "WorkShops/Upgrade/MetalBrick") << "no Car_Parts rows here";

    // The remove button takes the part off the floor.
    FactoryManager::beltItems.push_back(&item);
    addBuilding(++uid, 7);
    popups->ShowWorkshopWrongPart(uid, "Engine_x1");
    popup = dynamic_cast<WorkshopDamaged*>(lastWindow(popups->layoutCenter));
    EXPECT_EQ(spriteOf(popup->correctPart2), "WorkShops/Upgrade/Stage_6");
    EXPECT_EQ(spriteOf(popup->correctPart1), "WorkShops/Upgrade/Engine1");
    EXPECT_EQ(spriteOf(popup->wrongPart), "WorkShops/Upgrade/WrongEnginePos");
    // The reference is taken before the tap because it turns empty when its object is destroyed,
    // which a plain pointer could not show.
    engine::Ref<engine::GameObject> arrived = &item.gameObject();
    tap(popup->gameObject(), "RemovePartButton");
    EXPECT_FALSE(arrived) << "the part is gone";
    EXPECT_TRUE(popup->isClosing());
}

// ---------------------------------------------------------------- the closing second

TEST_F(StationWindows, AClosingWindowPaysNothing) {
    struct Case {
        const char* name;
        std::function<engine::GameObject*()> open;
        const char* button;
        std::function<void(engine::GameObject&)> close;
    };
    auto hidePopup = [](engine::GameObject& w) { w.getComponent<PopupController>()->Hide(); };
    // An entry brings its own way to open, the path of its paying button and its own way to close,
    // since station windows, gate windows and popups are closed by different calls.
    const Case cases[] = {
        {"workshop window", [this] { return &openWorkshop()->gameObject(); },
         "Slots/Slot1/Buttons/UpgradeButton",
         [](engine::GameObject& w) { w.getComponent<WorkshopGUI>()->Hide(); }},
        {"gate window",
         [this] {
             popups->ShowGateUpgrade(1, 0);
             return &bottomWindow()->gameObject();
         },
         "Slot/Buttons/UpgradeButton",
         [](engine::GameObject& w) { w.getComponent<WorkshopGUI>()->HideGateUpgrade(); }},
        {"gate popup",
         [this] {
             popups->ShowGateUpgrade(2, 0);
             return &lastWindow(popups->layoutCenter)->gameObject();
         },
         "ButtonMoney", hidePopup},
        {"zone popup",
         [this] {
             popups->ShowZoneUnlock(1);
             return &lastWindow(popups->layoutCenter)->gameObject();
         },
         "ButtonMoney", hidePopup},
        {"repair popup",
         [this] {
             popups->ShowWorkshopRepair(13);
             return &lastWindow(popups->layoutCenter)->gameObject();
         },
         "RepairButton", hidePopup},
    };
    startStations();
    player->InsertGateOpen(1);
    addBuilding(13, 1, 40); // worn out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* window = c.open();
        ASSERT_NE(window, nullptr);
        c.close(*window);
        tap(*window, c.button);
        EXPECT_EQ(storedMoney(), 5000);
        run(1.1);
    }
    // Empty containers also rule out a follow-up popup raised by one of the late taps. The gate,
    // the zone and the run count are read last, to show that nothing was granted without payment
    // either.
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_EQ(childrenOf(popups->layoutBottom), 0);
    EXPECT_FALSE(player->GetGateOpen(2));
    EXPECT_FALSE(player->GetZoneOpen(1));
    EXPECT_EQ(player->GetBuilding(13)->produced, 40);
}

// ---------------------------------------------------------------- rewarded videos

class StationWindowsWithVideos : public StationWindowsFixture {
protected:
    void startWithVideos() {
        startStations();
        player->InsertGateOpen(1);
        // Passes a fatal failure inside enableVideos() on to this helper and ends it there. Videos
        // are enabled after the stations have started and gate 1 is open.
        ASSERT_NO_FATAL_FAILURE(enableVideos());
    }
    void outcome(AdsAgent::AdsStatus status) { ads->OnAdsEvent.invoke(status); }
};

TEST_F(StationWindowsWithVideos, AFinishedVideoGrantsOneLevelAndOnlyTheFirstOutcomeCounts) {
    using Status = AdsAgent::AdsStatus;
    startWithVideos();
    setMoney(10);
    WorkshopGUI* w = openWorkshop();
    WorkshopItem* speed = slotOf(w, 0);
    // Money short and a video ready: the video takes the buy button's place.
    EXPECT_TRUE(shown(speed->adsUpgradeButton));
    EXPECT_FALSE(shown(speed->upgradeButton));
    tap(w->gameObject(), "Slots/Slot1/Buttons/AdsButton");
    EXPECT_EQ(video->shows, 1);
    // The first outcome after a tap settles that video. Closed comes first, so the finished one
    // behind it finds nothing waiting and slot 1 stays at level 1.
    outcome(Status::RewardVideoClosed);
    outcome(Status::RewardVideoFinished); // the closed one was the outcome
    EXPECT_EQ(storedLevels(1)->slot1_level, 1);

    // The reverse order on another slot: the first finished outcome grants the level, the repeated
    // one grants nothing. That slot 1 is still at level 1 shows that the earlier request was not
    // carried over.
    tap(w->gameObject(), "Slots/Slot2/Buttons/AdsButton");
    outcome(Status::RewardVideoFinished);
    outcome(Status::RewardVideoFinished);
    EXPECT_EQ(storedLevels(1)->slot2_level, 2) << "one level for one video";
    EXPECT_EQ(storedLevels(1)->slot1_level, 1);
    EXPECT_EQ(storedMoney(), 10) << "a video pays for the level";
}

// The outcome of a video can arrive long after the tap. The first half answers while the window is
// open and raises the gate from 1 to 2; the second half answers after the window has closed and
// its object is gone, and the level must stay at 2 without the late event touching the old window.
TEST_F(StationWindowsWithVideos, AGateLevelForAVideoAndNoneForAWindowThatIsGone) {
    using Status = AdsAgent::AdsStatus;
    startWithVideos();
    setMoney(10);
    popups->ShowGateUpgrade(1, 0);
    WorkshopGUI* w = bottomWindow();
    tap(w->gameObject(), "Slot/Buttons/AdsButton");
    outcome(Status::RewardVideoFinished);
    EXPECT_EQ(player->GetGate(1)->level, 2);
    EXPECT_EQ(label(slotOf(w, 0)->progressValue), "2 / 10");

    run(1.0);
    tap(w->gameObject(), "Slot/Buttons/AdsButton");
    w->HideGateUpgrade();
    run(1.1);
    EXPECT_EQ(childrenOf(popups->layoutBottom), 0);
    outcome(Status::RewardVideoFinished);
    EXPECT_EQ(player->GetGate(1)->level, 2) << "the outcome found no window";
}

} // namespace
