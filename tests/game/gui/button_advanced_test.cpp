/*
 * Drives tappable buttons with simulated fingers and game time, then counts how often their
 * actions ran. The fixture supplies a world and a root object. Each test puts a button in the
 * middle of the screen, ticks once so that it is live, sends presses and releases, and steps the
 * clock past or just short of a delay. Actions only raise local counters, so a wrong count shows
 * an action that came early, late, twice or not at all.
 */
#include "../../engine/ui/ui_fixture.hpp"

#include "game/factory/factory_manager.hpp"
#include "game/gui/button_advanced.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Taps through the real event system on a 720 x 1280 screen.
struct ButtonAdvancedTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        // The flag is static and outlives a test. It is cleared on both sides because the
        // touch-block test ends with it still true, which would leak into whatever runs next.
        FactoryManager::areClicksLocked = false;
    }
    void TearDown() override {
        FactoryManager::areClicksLocked = false;
        UiFixture::TearDown();
    }
    // Game seconds at the fixed step.
    void run(double seconds) { tick(static_cast<int>(seconds * 60.0 + 0.5)); }

    // The action holds a reference to the caller's counter, so that counter must outlive any tick
    // in which the button can still act.
    ButtonAdvanced& button(GameObject& parent, int& actions, const std::string& name = "Buy") {
        auto b = actionButton(parent, name, "", [&actions] { ++actions; });
        b.size(300, 150);
        return b.get<ButtonAdvanced>();
    }
    const glm::vec2 centre = px(720, 1280);
};

} // namespace

// A tap acts 0.2 s later, and another tap within the following second is dropped unless
// instantRepeat is set. The gaps of 0.5 s and 1.2 s fall on either side of that second.
TEST_F(ButtonAdvancedTest, ActsAfterItsDelayAndOnceInItsLockOutSecond) {
    struct Case {
        const char* name;
        bool instantRepeat;
        double gap; // seconds between the two taps
        int actions;
    };
    const Case cases[] = {
        {"half a second apart", false, 0.5, 1},
        {"1.2 s apart", false, 1.2, 2},
        {"instant repeat", true, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int actions = 0;
        GameObject& holder = ui::panel(*root, c.name).stretch();
        ButtonAdvanced& b = button(holder, actions);
        b.instantRepeat = c.instantRepeat;
        tick();
        tap(centre);
        run(0.15);
        EXPECT_EQ(actions, 0) << "the action waits 0.2 s";
        run(0.1);
        EXPECT_EQ(actions, 1);
        // Fills the gap up to the second tap: 0.25 s has already run, and two ticks are left for
        // the tap itself. For a gap of 0.5 s this is 13 ticks, so 9 + 6 + 13 + 2 makes 30 ticks at
        // 60 a second.
        run(c.gap - 0.25 - 2.0 / 60);
        tap(centre);
        run(0.3);
        EXPECT_EQ(actions, c.actions);
        // Destroyed while the counter is still in scope, so nothing can write to it afterwards,
        // and the next case finds no old button under the same point.
        world.destroy(holder);
        run(1.5);
    }
}

TEST_F(ButtonAdvancedTest, ActsOnThePressOrTheReleaseAsItsTypeSays) {
    int actions = 0;
    ButtonAdvanced& b = button(*root, actions);
    b.actionType = ButtonAdvanced::actionTimeTypes::OnDown;
    tick();
    input().pointerDown(centre.x, centre.y);
    run(0.3);
    EXPECT_EQ(actions, 1) << "the press counts, the finger still down";
    input().pointerUp(centre.x, centre.y);
    // Long enough to show that the release adds no action, and to get past the lock-out second
    // before the next press.
    run(1.5);
    EXPECT_EQ(actions, 1);
    // On release (the default), wherever the finger went meanwhile.
    b.actionType = ButtonAdvanced::actionTimeTypes::OnUp;
    input().pointerDown(centre.x, centre.y);
    run(0.5);
    EXPECT_EQ(actions, 1);
    input().pointerMove(centre.x + 300, centre.y);
    input().pointerUp(centre.x + 300, centre.y);
    run(0.3);
    EXPECT_EQ(actions, 2);
}

TEST_F(ButtonAdvancedTest, ATemporaryTouchBlockLocksTheFloorForATenthOfASecond) {
    int actions = 0;
    ButtonAdvanced& b = button(*root, actions);
    b.touchBlockOnClickTemporary = true;
    tick();
    input().pointerDown(centre.x, centre.y);
    // Pointer input takes effect on a tick, so the lock can be read only after this one.
    tick();
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    run(0.05);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    // Four more ticks after the three above make about 0.117 s since the press, just over the
    // tenth of a second.
    run(0.07);
    EXPECT_FALSE(FactoryManager::areClicksLocked) << "cleared with the finger still down";
    input().pointerUp(centre.x, centre.y);
    tick();
    // In the lock-out second a press still locks the floor, and acts not.
    input().pointerDown(centre.x, centre.y);
    tick();
    EXPECT_TRUE(FactoryManager::areClicksLocked);
    input().pointerUp(centre.x, centre.y);
    // Leaves time for a delayed action from the second press, so a count of 1 means that press was
    // refused and not merely pending.
    run(0.5);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(FactoryManager::areClicksLocked);

    // The lasting block stays after the tap.
    b.touchBlockOnClickTemporary = false;
    b.touchBlockOnClick = true;
    run(1.0);
    tap(centre);
    run(1.0);
    EXPECT_EQ(actions, 2);
    EXPECT_TRUE(FactoryManager::areClicksLocked);
}

TEST_F(ButtonAdvancedTest, InAScrollViewOnlyAClickActsAndADragThatScrollsDoesNot) {
    auto sv = ui::scrollView(*root, "Scroll");
    sv.view.size(1000, 1000);
    // Without inertia the content stops where the finger leaves it, so its position can be
    // compared and the later tap meets a list at rest.
    sv.scroll.inertia = false;
    int actions = 0;
    // Six rows of 400 are 2400 high in a view of 1000, which leaves room to scroll. They share one
    // counter, so it doesn't matter which row ends up under the finger.
    for (int i = 0; i < 6; ++i) {
        auto row = actionButton(sv.content, "Row" + std::to_string(i), "", [&actions] { ++actions; });
        row.preferred(-1, 400);
        row.get<ButtonAdvanced>().isScrollView = true;
    }
    tick();
    ButtonAdvanced& row1 = *sv.content.object().findChild("Row1")->getComponent<ButtonAdvanced>();
    ASSERT_NE(row1.ButtonComponent.get(), nullptr) << "a plain button is added for the click";

    PointerEventData up;
    // Calls the handler directly, past the event system, to show that in a scroll view the release
    // itself starts nothing.
    row1.onPointerUp(up);
    run(0.5);
    EXPECT_EQ(actions, 0) << "never on pointer-up";

    const float startY = sv.scroll.content->anchoredPosition().y;
    drag(centre, centre + glm::vec2(0, -200), 8);
    run(0.5);
    EXPECT_GT(sv.scroll.content->anchoredPosition().y, startY + 300);
    EXPECT_EQ(actions, 0) << "the drag scrolled and acted not";

    tap(centre);
    run(0.3);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonAdvancedTest, ItsDelayedActionDiesWithItAndSkipsAWindowThatStoppedTakingTaps) {
    int actions = 0;
    GameObject& window = ui::panel(*root, "Window").stretch();
    button(window, actions);
    tick();

    // The window stops taking taps (as a closing window does) between the tap and the action.
    tap(centre);
    // Set after the tap was accepted but before its 0.2 s are over, so the button has to look
    // again when the action falls due.
    window.addComponent<CanvasGroup>().interactable = false;
    run(0.5);
    EXPECT_EQ(actions, 0);
    // A tap on it now does nothing and starts no lock-out.
    run(1.0);
    tap(centre);
    // Taps are allowed again before a delayed action could fall due, so the zero below proves that
    // the tap was refused when it was made. The next tap acts 0.3 s later, so no lock-out had
    // begun.
    window.getComponent<CanvasGroup>()->interactable = true;
    run(0.3);
    EXPECT_EQ(actions, 0);
    tap(centre);
    run(0.3);
    EXPECT_EQ(actions, 1);

    // Destroyed before its action.
    run(1.0);
    tap(centre);
    world.destroy(window);
    run(1.5);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonAdvancedTest, TheTapAnimationPlaysAndTheButtonComesBackToItsSize) {
    int actions = 0;
    ButtonAdvanced& b = button(*root, actions);
    tick();
    tap(centre);
    ASSERT_NE(b.AnimatorComponent.get(), nullptr);
    EXPECT_EQ(b.AnimatorComponent->currentState(), "ButtonTap");
    run(0.05);
    EXPECT_LT(b.transform().localScale.x, 1.0f);
    run(0.5);
    EXPECT_FLOAT_EQ(b.transform().localScale.x, 1.0f);
}

TEST_F(ButtonAdvancedTest, ANoAnimatorButtonReleasedEarlyClicksAtOnceThenFinishesBothAnimations) {
    GameObject& o = ui::image(*root, "Round", "").size(300, 300);
    auto& b = o.addComponent<ButtonAdvancedNoAnimator>();
    int pressed = 0, clicked = 0, finished = 0;
    b.onPressAction.add([&] { ++pressed; });
    b.onClickAction.add([&] { ++clicked; });
    b.onFinishAction.add([&] { ++finished; });
    tick();
    input().pointerDown(centre.x, centre.y);
    tick();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(b.isAnimating);
    run(0.05);
    input().pointerUp(centre.x, centre.y);
    tick();
    EXPECT_EQ(clicked, 1) << "the click does not wait for the animation";
    EXPECT_EQ(finished, 0);
    // A press during the animation is ignored.
    input().pointerDown(centre.x, centre.y);
    tick();
    EXPECT_EQ(pressed, 1);
    input().pointerUp(centre.x, centre.y);
    tick();
    // The ignored press still has a release, and that release clicks: two clicks against one
    // press.
    EXPECT_EQ(clicked, 2);
    // The press has just ended at 0.9, and the return set off from there.
    EXPECT_NEAR(o.transform().localScale.x, 0.9f, 1e-3);
    run(0.15);
    EXPECT_EQ(finished, 0);
    EXPECT_GT(o.transform().localScale.x, 0.95f);
    run(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(o.transform().localScale.x, 1.0f);

    // Switched off mid-press, it takes presses again when it comes back.
    input().pointerDown(centre.x, centre.y);
    tick();
    b.setEnabled(false);
    b.setEnabled(true);
    // Switching off drops the running animation and restores the scale at once. Otherwise
    // isAnimating would stay set and block later presses.
    EXPECT_FALSE(b.isAnimating);
    EXPECT_FLOAT_EQ(o.transform().localScale.x, 1.0f);
    input().pointerUp(centre.x, centre.y);
    run(0.3);
    input().pointerDown(centre.x, centre.y);
    tick();
    // The first press, the one cut short by switching off, and this one; the press ignored during
    // the animation isn't counted.
    EXPECT_EQ(pressed, 3);
}
