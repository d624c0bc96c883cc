/*
 * Opens popups through the popup manager of a started UI and checks what they do to shared state:
 * the static click lock, the blocker and the camera's follow factor. Opened windows become
 * children of layoutCenter, and a window that is hidden stays there for about a second before it
 * is destroyed. Tests therefore step the clock with run between actions, and the sum of those
 * waits decides whether a window still exists when it is checked.
 */
#include "gui_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gui_test;

namespace {

// Compares whole lines, so a longer line that merely contains the text is not counted. The exact
// count lets a test prove that something happened once and not twice.
int countLines(const engine::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines())
        n += l.text == text ? 1 : 0;
    return n;
}

bool hasLine(const engine::LogCapture& log, const std::string& text) {
    return countLines(log, text) > 0;
}

} // namespace

class PopupTest : public GuiFixture {};

TEST_F(PopupTest, ShowLocksAndStopsTheCameraHideUnlocksAndDestroysAfterOneSecond) {
    startUi();
    EXPECT_EQ(global->popupGUI.get(), popups);
    EXPECT_EQ(popups->mainCamera.get(), &camera->gameObject());
    popups->ShowSettings();
    PopupController* w = lastWindow(popups->layoutCenter);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->popupGUI.get(), popups);
    EXPECT_EQ(w->popupAnimationType, PopupController::PopupAnimationType::WindowFullscreenCenter);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    EXPECT_TRUE(blockerOn());
    // The window holds 7 as its saved camera value while the camera itself stands at 0. Because 7
    // differs from the 15 expected after Hide, the check below can tell which of the two values
    // comes back.
    EXPECT_FLOAT_EQ(w->cameraCurrentSetting, 7.0f);
    EXPECT_FLOAT_EQ(camera->followFactor, 0.0f);

    w->Hide();
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_FALSE(blockerOn());
    EXPECT_FLOAT_EQ(camera->followFactor, 15.0f) << "CamFollowFactor, not the saved value";
    // 0.9 s falls just short of the closing second and the next 0.2 s brings the total to 1.1 s,
    // so neither check sits on the boundary itself.
    run(0.9);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1) << "the window stays for its closing second";
    run(0.2);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
}

TEST_F(PopupTest, TwoPopupsOneClosedUnlocksAtOnceAndStaysUnlocked) {
    startUi();
    popups->ShowSettings();
    PopupController* first = lastWindow(popups->layoutCenter);
    popups->ShowManager();
    ASSERT_EQ(childrenOf(popups->layoutCenter), 2);
    // The lock is a single flag, not a count of open windows: closing the first popup clears it
    // although the second is still on screen.
    first->Hide();
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    run(3.0);
    EXPECT_FALSE(FactoryManager::areClicksLocked) << "the unlocker never locks";
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1);
}

TEST_F(PopupTest, UnlockerWaitsForTheClosingSecondThenUnlocks) {
    startUi();
    popups->ShowSettings();
    PopupController* w = lastWindow(popups->layoutCenter);
    w->Hide();
    // A window that locks itself (the build menu, the workshop window) holds the lock meanwhile.
    popups->SetClickLock(true);
    // Hide has just put the factor at 15. Setting it back to 0 makes the 15 at the end evidence
    // that the unlocker ran.
    camera->followFactor = 0.0f;
    run(0.5);
    popups->ScreenUnlocker();
    EXPECT_TRUE(FactoryManager::areClicksLocked) << "the closing window still counts";
    EXPECT_FLOAT_EQ(camera->followFactor, 0.0f);
    run(0.6); // destroyed now
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    // ScreenUnlocker is not called by hand this time; the wait leaves room for its own repeating
    // call to find no window left.
    run(1.0); // the next repeating check
    EXPECT_FALSE(FactoryManager::areClicksLocked);
    EXPECT_FALSE(blockerOn());
    EXPECT_FLOAT_EQ(camera->followFactor, 15.0f);
}

TEST_F(PopupTest, AClosingWindowIgnoresItsButtonsAndHidesOnce) {
    startUi();
    popups->ShowSettings();
    PopupController* w = lastWindow(popups->layoutCenter);
    int paid = 0;
    engine::GameObject& pay = actionButton(w->gameObject(), "Pay", "", [&] { ++paid; });
    engine::GameObject* close = w->gameObject().findDescendant("CloseButton");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->getComponent<ButtonAdvanced>(), nullptr);
    ticks(1);
    // This first payment shows that the button works while the window is open, so a count that
    // stays at 1 later means the tap was refused.
    tapAndWait(pay);
    EXPECT_EQ(paid, 1);
    run(1.0);

    // Close, and pay a tenth of a second later: the payment comes due after the window began to close.
    engine::LogCapture log;
    tap(*close);
    // Counted from the tap on close, pay is tapped at 0.1 s, isClosing is read at 0.25 s and the
    // payment count at 0.45 s, all within the closing second.
    run(0.1);
    tap(pay);
    run(0.15);
    EXPECT_TRUE(w->isClosing());
    run(0.2);
    EXPECT_EQ(paid, 1) << "no payment in the closing second";
    popups->ShowNoMoney(); // another popup locks again
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    w->Hide();
    tapAndWait(*close);
    tapAndWait(pay);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(countLines(log, "PLAY: WindowFullscreenHideCenter"), 1);
    EXPECT_TRUE(FactoryManager::areClicksLocked) << "a second Hide would have unlocked";
    // The hidden window goes and the popup from ShowNoMoney remains, which leaves one child.
    run(1.1);
    EXPECT_EQ(childrenOf(popups->layoutCenter), 1);
}

// Every window the popup manager opens is built: none is a stand-in any more.
TEST_F(PopupTest, EveryPopupTemplateIsARealWindow) {
    startUi();
    for (const std::string& name : popups->templateNames()) {
        SCOPED_TRACE(name);
        engine::GameObject& window = world->instantiate(name, popups->layoutCenter.get());
        auto* w = window.getComponentInChildren<GuiWindow>(true);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isPlaceholder());
        world->destroy(window);
    }
}

TEST_F(PopupTest, OpenersThatOpenNothing) {
    startUi(2);
    engine::LogCapture log;
    popups->ShowTutorial(3);
    EXPECT_TRUE(hasLine(log, "ShowTutorial: 3"));
    // No object named Body_x1 exists yet, so this call only logs its two lines.
    popups->ShowWorkshopWrongPart(9, "Body_x1");
    EXPECT_TRUE(hasLine(log, "ShowWorkshopWrongPart: 9"));
    EXPECT_TRUE(hasLine(log, "wrongPartName: Body_x1"));
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_FALSE(FactoryManager::areClicksLocked);

    // The part is there but the station has no buildings row: the popup closes unseen.
    world->createObject("Body_x1");
    popups->ShowWorkshopWrongPart(9, "Body_x1");
    world->tick();
    EXPECT_EQ(childrenOf(popups->layoutCenter), 0);
    EXPECT_FALSE(FactoryManager::areClicksLocked);
}

TEST_F(PopupTest, WindowRectangleRules) {
    PopupGUI p;
    EXPECT_EQ(p.storeTemplateFor(1.6f).name, p.storePrefabIpad.name);
    EXPECT_EQ(p.storeTemplateFor(1.78f).name, p.storePrefab.name);
    EXPECT_EQ(PopupGUI::statisticsInsets(1500, 1000), glm::vec2(100, 100));
    EXPECT_EQ(PopupGUI::statisticsInsets(1400, 1000), glm::vec2(200, 100)) << "1000 is not above 1000";
    EXPECT_EQ(PopupGUI::statisticsInsets(2600, 1000), glm::vec2(650, 650));
}

TEST_F(PopupTest, BuildMenuGetsItsInsetsAndTheStoreFollowsTheScreen) {
    startUi(0, {1536, 2048});
    engine::LogCapture log;
    popups->ShowConstruictionWindow();
    ASSERT_EQ(childrenOf(popups->layoutCenter), 1);
    auto* r = popups->layoutCenter->child(0)->getComponent<engine::RectTransform>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->offsetMin(), glm::vec2(-22, 100));
    EXPECT_EQ(r->offsetMax(), glm::vec2(22, -200));
    popups->ShowStoreWindow();
    // The build menu is still open, so the store is taken as the last window. The screen's long
    // side is about 1.33 times its short one, below the 1.6 that already selects the iPad
    // template.
    EXPECT_EQ(lastWindow(popups->layoutCenter)->gameObject().name(), "StoreIpad");
}

TEST_F(PopupTest, NoticesGoToTheHud) {
    startUi();
    popups->ShowParkingFull();
    EXPECT_TRUE(shown(gui->parkingAlert));
    run(1.6);
    EXPECT_FALSE(shown(gui->parkingAlert));
    EXPECT_FALSE(gui->isParkingAlertShowed);
    engine::LogCapture log;
    popups->ShowDefectiveNotification();
    run(1.6);
    auto* anim = gui->defectiveAlert->getComponent<engine::WindowAnimator>();
    ASSERT_NE(anim, nullptr);
    // After 1.6 s the hide clip may still be running or may just have ended; either state shows
    // that the notice is on its way out.
    EXPECT_TRUE(anim->isPlaying("DefectiveAlertHide") || anim->normalizedTime() >= 1.0f);
}
