// The HUD, the popup manager and the windows take the notices of the layers below them.
#include "gui_fixture.hpp"

#include "game/core/game_events.hpp"
#include "game/gui/bonus_windows.hpp"
#include "game/gui/idle_bonus_controller.hpp"
#include "game/gui/newspaper_controller.hpp"
#include "game/gui/quests_window.hpp"
#include "game/gui/workshop_gui.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui_test;

namespace {

// A workshop window that notes the HUD's money label at the moment it is refreshed.
class MoneyWatchingWindow : public WorkshopGUI {
public:
    // Has to be set before the first money change, because both overrides read the label through
    // it.
    MainGUI* hud = nullptr;
    std::vector<std::string> seen;
    // The label's text is copied during the call. Had the HUD been refreshed later, the old amount
    // would be noted here.
    void UpdateUpgrades() override { seen.push_back("workshop " + labelText(hud->moneyValue.get())); }
    void UpdateUpgradesGate() override { seen.push_back("gate " + labelText(hud->moneyValue.get())); }
};

// Counts the calls instead of building quest blocks, so the test needs no quest data.
class RenderCountingQuests : public NewQuestsWindow {
public:
    int renders = 0;
    void RenderQuestsBlocks() override { ++renders; }
};

// The welcome-back offer that keeps the minutes it was opened with.
class RecordingIdleBonus : public IdleBonusController {
public:
    // Starts at -1, so that an Init that did not run differs from one called with 0 minutes.
    int minutesAway = -1;
    void Init(int minLeft) override { minutesAway = minLeft; }
};

class RecordingQuestPopup : public QuestsWindow {
public:
    // Grows for a completed quest alone; a call with false leaves it as it is.
    int shownCompleted = 0;
    void ShowPopup(bool isCompleted) override { shownCompleted += isCompleted ? 1 : 0; }
};

class GameEventsTest : public GuiFixture {};

TEST_F(GameEventsTest, TheCalendarsDateAndMarksReachTheHud) {
    startUi();
    // The variable is written first, UpdateData then reads it into the calendar, and UpdateDate
    // sends the date to the HUD: month 2 arrives as FEBRUARY.
    setVar("current_month", 2);
    kronos->UpdateData();
    kronos->UpdateDate();
    EXPECT_EQ(label(gui->monthValueText), "FEBRUARY");
    EXPECT_EQ(label(gui->yearValueText), "2022");

    // Each mark switches its own object: FreeCoins the coin notification, Prize the exclamation
    // bullet, Manager the manager notification. The last one is also taken back, to show that
    // false hides it.
    GameEvents::hudMarkChanged.invoke(HudMark::FreeCoins, true);
    GameEvents::hudMarkChanged.invoke(HudMark::Prize, true);
    EXPECT_TRUE(shown(gui->freeCoinNotification));
    EXPECT_TRUE(shown(gui->exclBullet));
    GameEvents::hudMarkChanged.invoke(HudMark::Manager, true);
    EXPECT_TRUE(shown(gui->managerNotification));
    GameEvents::hudMarkChanged.invoke(HudMark::Manager, false);
    EXPECT_FALSE(shown(gui->managerNotification));
}

TEST_F(GameEventsTest, AMoneyChangeRefreshesTheHudBeforeTheOpenWorkshopAndGateWindows) {
    startUi();
    // Starting from zero makes the expected labels exact: 0 + 40 = 40, and later 40 + 2 = 42.
    setVar("money", 0);
    auto& workshop = world->createObject("Workshop").addComponent<MoneyWatchingWindow>();
    auto& gate = world->createObject("Gate").addComponent<MoneyWatchingWindow>();
    workshop.hud = gate.hud = gui;
    // The gate id decides which refresh a window gets: with 3 it is UpdateUpgradesGate, and the
    // window without an id set here gets UpdateUpgrades.
    gate.gateID = 3;
    player->changeMoney(40, false);
    // Comparing whole lists also proves that one change refreshes each window once and by one of
    // the two methods.
    EXPECT_EQ(workshop.seen, std::vector<std::string>{"workshop 40"});
    EXPECT_EQ(gate.seen, std::vector<std::string>{"gate 40"});

    // From here on the gate reference is dead. The next change must reach the remaining window and
    // not call the destroyed one.
    world->destroy(gate.gameObject());
    world->tick();
    player->changeMoney(2, false);
    EXPECT_EQ(workshop.seen.back(), "workshop 42");
}

// The layers below hold no pointer to the HUD; they raise notices, and the test raises the same
// ones in their place.
TEST_F(GameEventsTest, AStationsWearRaisesTheHudsAlertAndTheFloorSetsItsMode) {
    startUi();
    GameEvents::stationDamaged.invoke(3);
    EXPECT_TRUE(gui->isAlertShowed);
    GameEvents::hudModeRequested.invoke(HudMode::Construction);
    EXPECT_EQ(gui->currentMode, HudMode::Construction);
    GameEvents::selectionCountChanged.invoke(4);
    EXPECT_EQ(label(gui->objectsSelectedValue), "4");
}

TEST_F(GameEventsTest, APopupRequestOpensItsWindow) {
    // Newspaper 19 needs its row in the dictionary before it is asked for.
    auto won = std::make_shared<DictTypes::Newspaper>();
    won->id = 19;
    won->type = 19;
    dict().AddRowData(won);
    startUi();
    EXPECT_TRUE(GameEvents::popupManagerRuns());
    GameEvents::popupRequested.invoke(popup_request::NoMoney{});
    EXPECT_NE(dynamic_cast<NoMoneyPopup*>(lastWindow(popups->layoutCenter)), nullptr);
    // The first value is the newspaper's type, which selects both the window's template and its
    // npType.
    GameEvents::newspaperRequested.invoke(NewspaperRequest{19, 0, "", "", 0});
    auto* paper = dynamic_cast<NewspaperController*>(lastWindow(popups->layoutCenter));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->npType, 19);
    EXPECT_EQ(paper->gameObject().name(), "NewspaperChallengeWin");
    // The full car park's notice reaches the HUD's alert through the popup manager.
    engine::LogCapture log;
    GameEvents::popupRequested.invoke(popup_request::ParkingFull{});
    EXPECT_TRUE(shown(gui->parkingAlert));
    EXPECT_TRUE(log.contains("ShowParkingFull"));
}

TEST_F(GameEventsTest, TheWelcomeBackOfferAndACompletedOldQuestOpenFromThePlayersTemplates) {
    // Templates with recording classes take the place of the real windows. Registering them under
    // a name is not enough: the player's template fields have to point to them before the request
    // is raised.
    world->registerTemplate("IdlePopup",
                            [](engine::GameObject& root) { root.addComponent<RecordingIdleBonus>(); });
    world->registerTemplate("QuestPopup",
                            [](engine::GameObject& root) { root.addComponent<RecordingQuestPopup>(); });
    startUi();
    player->idlePopup = engine::TemplateRef{"IdlePopup"};
    player->questPopup = engine::TemplateRef{"QuestPopup"};

    GameEvents::popupRequested.invoke(popup_request::IdleBonus{120});
    auto offers = world->findObjectsOfType<RecordingIdleBonus>();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]->minutesAway, 120);
    // The popup manager has to place the new window in its centre container and hand itself over,
    // as the window needs it later.
    EXPECT_EQ(offers[0]->gameObject().parent(), popups->layoutCenter.get());
    EXPECT_EQ(offers[0]->popupGUI.get(), popups);

    // The three numbers differ, so a mix-up of quest id, number and place would be noticed.
    GameEvents::popupRequested.invoke(popup_request::LegacyQuestCompleted{7, 4, 1});
    auto quests = world->findObjectsOfType<RecordingQuestPopup>();
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_EQ(quests[0]->QuestID, 7);
    EXPECT_EQ(quests[0]->QuestNumber, 4);
    EXPECT_EQ(quests[0]->QuestPlace, 1);
    EXPECT_EQ(quests[0]->shownCompleted, 1);
    EXPECT_EQ(quests[0]->popupAnimationType, PopupController::PopupAnimationType::WindowFullscreenCenter);
}

// The game asks by role whether a window is open, and the windows answer for themselves while they
// exist.
TEST_F(GameEventsTest, QuestWindowsSayTheyAreOpenAndRenderOnTheirNotices) {
    startUi();
    EXPECT_FALSE(GameEvents::isWindowOpen(WindowRole::NewQuests));
    auto& quests = world->createObject("Quests").addComponent<RenderCountingQuests>();
    EXPECT_TRUE(GameEvents::isWindowOpen(WindowRole::NewQuests)) << "open from its creation";
    GameEvents::newQuestsChanged.invoke();
    EXPECT_EQ(quests.renders, 1);

    auto& detail = world->createObject("Detail").addComponent<RecordingQuestPopup>();
    EXPECT_FALSE(GameEvents::isWindowOpen(WindowRole::QuestDetail)) << "a list, not the detail popup";
    // One class serves as both the list and the detail popup; this flag alone makes it answer for
    // the QuestDetail role.
    detail.isPopup = true;
    EXPECT_TRUE(GameEvents::isWindowOpen(WindowRole::QuestDetail));

    // The answer changes at once, before the frame that finishes the removal.
    world->destroy(quests.gameObject());
    EXPECT_FALSE(GameEvents::isWindowOpen(WindowRole::NewQuests)) << "a closing window no longer counts";
    world->tick();
    // The counter went with its window, so there is nothing left to compare; the call itself is
    // the test.
    GameEvents::newQuestsChanged.invoke(); // reaches no destroyed window
}

} // namespace
