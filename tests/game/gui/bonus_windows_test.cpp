// The coins window with the factory cards, the no-money popup, the welcome-back popup, the staff
// window and the reset question, on the real factory interface.
#include "gui_fixture.hpp"

#include "engine/platform/clock.hpp"
#include "engine/platform/notification_service.hpp"
#include "engine/platform/random.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/player/factory_switch.hpp"
#include "game/services/global_notifications.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using bonus_rules::TempManagerPhase;

// T is the moment of the last collection and 3600 the wait in seconds. The time left is kept
// between -3600 and 3600: at T + 100000 the plain difference would be -96400, and with the clock
// set back two hours it would be 10800. Coins are paid only below zero, so T + 3600 does not pay
// yet and T + 3601 does.
TEST(BonusRules, FreeCoinsClock) {
    constexpr std::int64_t T = 1'700'000'000;
    struct Case {
        std::int64_t now;
        int secondsLeft;
        bool pays;
        const char* timer;
    } cases[] = {
        {T, 3600, false, "60:00"},          {T + 3599, 1, false, "00:01"},    {T + 3600, 0, false, "00:00"},
        {T + 3601, -1, true, "00:00"},      {T - 7200, 3600, false, "60:00"}, // a clock set back
        {T + 100000, -3600, true, "00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - T);
        const int left = bonus_rules::freeCoinsSecondsLeft(T, c.now, 3600);
        EXPECT_EQ(left, c.secondsLeft);
        EXPECT_EQ(bonus_rules::freeCoinsCollectable(T, c.now, 3600), c.pays);
        EXPECT_EQ(bonus_rules::minutesSeconds(left), c.timer);
    }
}

// clockText adds the hours only when there are some: 3725 is 1 hour, 2 minutes and 5 seconds,
// while 125 stays at two fields. minutesSeconds has no hours field, so a full hour reads 60:00 in
// the test above.
TEST(BonusRules, ClockTexts) {
    EXPECT_EQ(bonus_rules::clockText(3725), "01:02:05");
    EXPECT_EQ(bonus_rules::clockText(125), "02:05");
    EXPECT_EQ(bonus_rules::clockText(10800), "03:00:00");
    EXPECT_EQ(bonus_rules::minutesSeconds(599), "09:59");
}

// 1440 minutes is one day. From there on the size of the factory no longer matters; a minute less,
// and ten workshops decide between the range 100 to 200 and the range 10 to 150.
TEST(BonusRules, WelcomeBackRanges) {
    struct Case {
        int minutes;
        std::size_t workshops;
        int min, max;
    } cases[] = {{1440, 0, 500, 1500},
                 {5000, 12, 500, 1500},
                 {1439, 10, 100, 200},
                 {1439, 9, 10, 150},
                 {60, 0, 10, 150}};
    for (const Case& c : cases) {
        const auto r = bonus_rules::welcomeBackRange(c.minutes, c.workshops);
        EXPECT_EQ(r.min, c.min) << c.minutes << " " << c.workshops;
        EXPECT_EQ(r.max, c.max) << c.minutes << " " << c.workshops;
    }
}

// The manager works until till, then waits 180 minutes, which is 10800 seconds, so the next hire
// is possible at T + 900 + 10800 = T + 11700. Each boundary second already belongs to the next
// phase.
TEST(BonusRules, TheTemporaryManagersCycle) {
    constexpr std::int64_t T = 1'700'000'000;
    const std::int64_t till = T + 900; // hired at T
    struct Case {
        std::int64_t now;
        TempManagerPhase phase;
        std::int64_t left;
    } cases[] = {
        {T, TempManagerPhase::Working, 900},         {T + 899, TempManagerPhase::Working, 1},
        {T + 900, TempManagerPhase::Waiting, 10800}, {T + 11699, TempManagerPhase::Waiting, 1},
        {T + 11700, TempManagerPhase::Available, 0},
    };
    for (const Case& c : cases) {
        const auto s = bonus_rules::tempManagerState(till, c.now, 180);
        EXPECT_EQ(s.phase, c.phase) << c.now - T;
        EXPECT_EQ(s.secondsLeft, c.left) << c.now - T;
    }
    // A stored time of 0 means that nobody was hired yet, and the manager is available at once.
    EXPECT_EQ(bonus_rules::tempManagerState(0, T, 180).phase, TempManagerPhase::Available);
}

class BonusWindowsTest : public gui_test::GuiFixture {
protected:
    void onGlobalBuilt() override {
        auto& n = globalObject->addComponent<GlobalNotifications>();
        global->globalNotifications = &n;
    }

    // Opens a window through the popup controller, lets one frame pass and returns the newest
    // window in the centre layer. The result is null when that window is of another type, and
    // windows placed in the top layer, such as the reset question, are not found this way.
    template <class W, class Opener> W* openWindow(Opener opener) {
        opener(*popups);
        world->tick();
        PopupController* p = lastWindow(popups->layoutCenter);
        return p ? dynamic_cast<W*>(p) : nullptr;
    }

    engine::GameObject& find(PopupController& window, const std::string& name) {
        engine::GameObject* o = window.gameObject().findDescendant(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    static std::string textOf(const engine::Ref<engine::GameObject>& o) { return label(o); }
};

TEST_F(BonusWindowsTest, FreeCoinsPayOnceAnHour) {
    startUi();
    constexpr std::int64_t T = kNow;
    // Zero puts the last collection so far in the past that the button is offered as soon as the
    // window opens.
    setVar("free_energy_time", std::string("0"));
    engine::LogCapture log;
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(textOf(store->freeCoinsAmount), "250");
    EXPECT_TRUE(shown(store->getFreeButton));

    // The first collection pays at once and schedules the notice for an hour later.
    const std::int64_t before = var("money");
    tapAndWait(find(*store, "GetFreeButton"));
    EXPECT_EQ(var("money"), before + 250);
    EXPECT_EQ(text("free_energy_time"), std::to_string(T));
    EXPECT_FALSE(shown(store->getFreeButton));
    EXPECT_TRUE(shown(store->waitFreeBlock));
    EXPECT_EQ(textOf(store->waitFreeTimer), "60:00");
    EXPECT_TRUE(log.contains("id=free_bonus_ready"));

    // Moves the fixed clock along and redraws. At exactly one hour the button is back but still
    // pays nothing, because payment needs more than 3600 seconds to have passed.
    struct Step {
        std::int64_t at;
        bool buttonShown;
        const char* timer;
        int pays;
    } steps[] = {{T + 3599, false, "00:01", 0}, {T + 3600, true, "00:00", 0}, {T + 3601, true, "00:00", 250}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at - T);
        engine::Clock::setFixedUtc(s.at);
        store->UpdateFreeButton();
        EXPECT_EQ(shown(store->getFreeButton), s.buttonShown);
        EXPECT_EQ(textOf(store->waitFreeTimer), s.timer);
        const double money = var("money");
        // Called directly and not by a tap, so the time check inside the payment is tested even
        // while the button is hidden.
        store->getFreeCoins();
        EXPECT_EQ(var("money"), money + s.pays);
    }
}

// The collection lies 3598 seconds back, which leaves two seconds. The clock is fixed, so the step
// from 00:02 to 00:01 can only come from frame time.
TEST_F(BonusWindowsTest, TheCountdownRunsOnFrameTimeAndShowsTheButtonAtZero) {
    startUi();
    setVar("free_energy_time", std::to_string(kNow - 3598));
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(textOf(store->waitFreeTimer), "00:02");
    run(1.05);
    EXPECT_EQ(textOf(store->waitFreeTimer), "00:01");
    // Puts the clock 3601 seconds after the collection, so that the clock and the countdown agree
    // that the wait is over when the button is checked.
    engine::Clock::setFixedUtc(kNow + 3);
    run(1.0);
    EXPECT_TRUE(shown(store->getFreeButton));
}

TEST_F(BonusWindowsTest, TheCoinsWindowHoldsTheCameraWhileOpen) {
    startUi();
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(camera->isInputBlockedBy(*store));
    store->Hide();
    // Gives the window time to finish closing. After that nothing at all may hold the camera,
    // which is a wider check than the one above, made for this window alone.
    run(1.2);
    EXPECT_FALSE(camera->isInputBlocked());
}

class FactoryCardsTest : public BonusWindowsTest {
protected:
    // Cards are named by factory number, and those numbers are 0 for the first factory and 2 for
    // the second.
    FactoryBlock* card(GameStoreController& store, int factory) {
        return find(store, "Factory" + std::to_string(factory)).getComponent<FactoryBlock>();
    }
};

// Three finished quests are too few for the second factory. Tapping its button must leave
// nextFactoryNumber at -1, the value for no choice made.
TEST_F(FactoryCardsTest, ALockedFactoryShowsItsRequirementAndCannotBeChosen) {
    startUi();
    setVar("new_quests_completed1", 3);
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    ASSERT_NE(store, nullptr);
    FactoryBlock* second = card(*store, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isLocked());
    EXPECT_TRUE(shown(second->questLock));
    EXPECT_FALSE(shown(second->resultsBlock));
    EXPECT_EQ(textOf(second->questLockValue), std::to_string(second->questRequirment));
    tapAndWait(*second->chooseButton);
    EXPECT_EQ(global->nextFactoryNumber, -1);

    // The first factory's card is never locked, and marks where the player is.
    FactoryBlock* first = card(*store, 0);
    EXPECT_FALSE(first->isLocked());
    EXPECT_TRUE(shown(first->currentBlock));
    EXPECT_TRUE(shown(first->resultsBlock));
}

TEST_F(FactoryCardsTest, EnoughQuestsUnlockTheSecondFactoryForGoodAndTheCardShowsItsYears) {
    startUi();
    // The metrics rows are numbered 1 and 2, unlike the factory numbers: row 1 belongs to the
    // first factory, whose card is number 0.
    auto row = metrics().GetRowData<MetricsTypes::factories>(1);
    row->year = 2025;
    // Years on the card are counted from 2022: 2025 shows as 3, the best year 2027 as 5, and 2023
    // as 1.
    row->best_year = 2027;
    metrics().UpdateRowData(row);
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    FactoryBlock* first = card(*store, 0);
    // Without the localization the year word is its key, chosen by the number's last digit.
    EXPECT_EQ(textOf(first->currentValue), "3 years2-4");
    EXPECT_EQ(textOf(first->recordValue), "5 years");
    row->year = 2023;
    metrics().UpdateRowData(row);
    // A card does not follow the data by itself here. After a change to the row or the quest
    // count, UpdateState has to be called before its texts and lock are read.
    first->UpdateState();
    EXPECT_EQ(textOf(first->currentValue), "1 year");

    FactoryBlock* second = card(*store, 2);
    setVar("new_quests_completed1", second->questRequirment);
    second->UpdateState();
    EXPECT_FALSE(second->isLocked());
    EXPECT_FALSE(shown(second->currentBlock));
    auto unlocked = metrics().GetRowData<MetricsTypes::factories>(2);
    EXPECT_EQ(unlocked->year, 2022);
    EXPECT_EQ(unlocked->best_year, 2022);
    // Taking the quests away again shows that the unlocking lasts: the card stays open even though
    // the requirement is no longer met.
    setVar("new_quests_completed1", 0);
    second->UpdateState();
    EXPECT_FALSE(second->isLocked());
    EXPECT_EQ(textOf(second->currentValue), "0 years");
}

TEST_F(FactoryCardsTest, ChoosingAFactoryGoesThroughTheSwitchScene) {
    startUi();
    // Registers an empty scene under the name that the switch loads, so the test can see that it
    // became active without running anything in it.
    world->scenes().registerScene("Janus", [](engine::Scene&) {});
    setVar("new_quests_completed1", 100);
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    tapAndWait(*card(*store, 2)->chooseButton);
    EXPECT_EQ(global->nextFactoryNumber, 2);
    EXPECT_EQ(world->scenes().activeScene()->name(), "Janus");
}

// The player starts in factory 2, so a confirmed reset has to change the current factory as well:
// both the number in global and the saved factory_id must become 0.
TEST_F(FactoryCardsTest, TheCardsResetAsksFirstAndThenResetsTheFirstFactory) {
    startUi(2);
    world->scenes().registerScene("Rebirth", [](engine::Scene&) {});
    setVar("new_quests_completed1_2", 100, true);
    auto* store = openWindow<GameStoreController>([](PopupGUI& p) { p.ShowStoreWindow(); });
    tapAndWait(find(*store, "ResetButton"));
    // One tap only asks.
    EXPECT_EQ(global->getFactoryNumber(), 2);
    PopupController* question = lastWindow(popups->layoutTop);
    ASSERT_NE(dynamic_cast<ResetConfirmPopup*>(question), nullptr);
    EXPECT_NE(label(dynamic_cast<ResetConfirmPopup*>(question)->message), "");

    // Cancel leaves everything as it was.
    tapAndWait(find(*question, "CancelButton"));
    EXPECT_EQ(global->getFactoryNumber(), 2);
    // The cancelled question needs time to close and leave the top layer. Otherwise the later
    // lastWindow call might not be looking at a new question.
    run(1.0);
    EXPECT_EQ(childrenOf(popups->layoutTop), 0);

    tapAndWait(find(*store, "ResetButton"));
    question = lastWindow(popups->layoutTop);
    tapAndWait(find(*question, "ConfirmButton"));
    EXPECT_EQ(global->getFactoryNumber(), 0);
    EXPECT_EQ(var("factory_id", true), 0);
    EXPECT_EQ(world->scenes().activeScene()->name(), "Rebirth");
}

TEST_F(BonusWindowsTest, WithoutAVideoTheNoMoneyPopupOffersOnlyTheStore) {
    startUi();
    auto* popup = openWindow<NoMoneyPopup>([](PopupGUI& p) { p.ShowNoMoney(); });
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(popup->bonusAmount), "500");
    EXPECT_FALSE(shown(popup->videoOffer));
    // A closed video grants nothing.
    const double money = var("money");
    popup->OnAdsCallback(false);
    EXPECT_EQ(var("money"), money);
    tapAndWait(find(*popup, "ShopButton"));
    EXPECT_TRUE(popup->isClosing());
    EXPECT_NE(dynamic_cast<GameStoreController*>(lastWindow(popups->layoutCenter)), nullptr);
}

// ShowNoKeys opens the same popup type as ShowNoMoney. A second report of the finished video must
// change nothing, so the total grows by 500 and not by 1000.
TEST_F(BonusWindowsTest, AFinishedVideoPaysTheBonusOnce) {
    startUi();
    auto* popup = openWindow<NoMoneyPopup>([](PopupGUI& p) { p.ShowNoKeys(); });
    ASSERT_NE(popup, nullptr);
    const double money = var("money");
    popup->OnAdsCallback(true);
    popup->OnAdsCallback(true);
    EXPECT_EQ(var("money"), money + 500);
    EXPECT_TRUE(popup->isClosing());
}

class WelcomeBackTest : public BonusWindowsTest {
protected:
    // Names the popup's template on the player first, then opens the popup for the given minutes
    // away. The result is null if the newest centre window is of another type.
    IdleBonusController* offer(int minutes) {
        player->idlePopup = engine::TemplateRef{kWelcomeBackTemplate};
        popups->ShowIdleBonus(minutes);
        world->tick();
        return dynamic_cast<IdleBonusController*>(lastWindow(popups->layoutCenter));
    }
    // Adds one metrics row per workshop, with ids from 1 to n, and has the player read the metrics
    // again so that the new rows count towards the factory's size.
    void addWorkshopRows(int n) {
        for (int i = 1; i <= n; ++i) {
            auto w = std::make_shared<MetricsTypes::workshops>();
            w->workshop_dict_id = i;
            metrics().AddRowData(w);
        }
        player->UpdateMetrics();
    }
};

// The amount is drawn at random within a range, so each case is repeated 30 times. One draw could
// land inside the right limits by chance.
TEST_F(WelcomeBackTest, TheAmountFollowsTheTimeAwayAndTheFactorysSize) {
    startUi();
    for (int i = 0; i < 30; ++i) {
        IdleBonusController* p = offer(1440);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->moneyAmount, 500);
        EXPECT_LE(p->moneyAmount, 1500);
        // Parts are a tenth of the money, rounded down: 1234 coins come with 123 parts.
        EXPECT_EQ(p->partsAmount, p->moneyAmount / 10);
        EXPECT_EQ(textOf(p->moneyValue), std::to_string(p->moneyAmount));
        EXPECT_EQ(textOf(p->partsValue), std::to_string(p->partsAmount));
        // Removes the popup before the next round, so that lastWindow returns the new one.
        world->destroy(p->gameObject());
        world->tick();
    }
    addWorkshopRows(10);
    for (int i = 0; i < 30; ++i) {
        IdleBonusController* p = offer(1439);
        EXPECT_GE(p->moneyAmount, 100);
        EXPECT_LE(p->moneyAmount, 200);
        world->destroy(p->gameObject());
        world->tick();
    }
}

TEST_F(WelcomeBackTest, TakingPaysOnceAndADoubledVideoPaysTwiceTheShownMoney) {
    startUi();
    IdleBonusController* p = offer(90);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(shown(p->doubleButton)); // no video on this build
    const double money = var("money");
    const int shownMoney = p->moneyAmount;
    // Both taps are made before any time passes, as with a quick double tap. The payment must
    // still happen only once.
    tap(find(*p, "TakeButton"));
    tap(find(*p, "TakeButton"));
    run(0.25);
    EXPECT_EQ(var("money"), money + shownMoney);
    run(1.2);

    IdleBonusController* q = offer(90);
    const int offered = q->moneyAmount;
    q->OnAdsCallback(true);
    q->OnAdsCallback(true);
    // The doubled video pays twice the offered amount a single time: with 80 offered, the two
    // callbacks together add 160, not 320.
    EXPECT_EQ(var("money"), money + shownMoney + 2 * offered);
    EXPECT_TRUE(q->isClosing());
}

TEST_F(BonusWindowsTest, TheStaffWindowShowsTheTemporaryManagersPhase) {
    startUi();
    auto* staff = openWindow<AssignManager>([](PopupGUI& p) { p.ShowManager(); });
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(textOf(staff->tempProfitValue), "+15%");
    EXPECT_EQ(textOf(staff->ProfitValue), "+100%");
    EXPECT_EQ(textOf(staff->tempTimeValue), "15 minutes");
    EXPECT_FALSE(shown(staff->tempWorkingBlock));
    EXPECT_FALSE(shown(staff->tempWaitingBlock));
    EXPECT_FALSE(shown(staff->tempGetButton)); // the hire needs a video
    for (const auto* block : {&staff->WorkingBlock, &staff->WorkingBlockTechnic, &staff->WorkingBlockParkman})
        EXPECT_TRUE(shown(*block));

    engine::LogCapture log;
    // The hire is called directly because its button is hidden when no video can be shown.
    staff->HireTemporary();
    EXPECT_EQ(text("temp_manager"), std::to_string(kNow + 900));
    EXPECT_EQ(player->tempManagerTill, kNow + 900);
    EXPECT_TRUE(shown(staff->tempWorkingBlock));
    EXPECT_EQ(textOf(staff->timerWork), "15:00");
    EXPECT_TRUE(log.contains("id=manager_ready"));
    // The notice is set for the end of the wait and not the end of the work: 900 seconds of work
    // plus 10800 of waiting make 11700.
    EXPECT_TRUE(log.contains(engine::formatLocalTime(engine::Clock::toLocal(kNow + 11700))));

    // The countdown runs on frame time and turns to the wait at its end.
    run(2.0);
    EXPECT_EQ(textOf(staff->timerWork), "14:58");
    engine::Clock::setFixedUtc(kNow + 900);
    // RedrawWindow works out the phase anew from the clock, so moving the fixed clock is enough to
    // go from working to waiting and, at 11700 seconds, to neither block being shown.
    staff->RedrawWindow();
    EXPECT_TRUE(shown(staff->tempWaitingBlock));
    EXPECT_EQ(textOf(staff->timerWait), "03:00:00");
    engine::Clock::setFixedUtc(kNow + 11700);
    staff->RedrawWindow();
    EXPECT_FALSE(shown(staff->tempWaitingBlock));
    EXPECT_FALSE(shown(staff->tempWorkingBlock));
}

} // namespace
