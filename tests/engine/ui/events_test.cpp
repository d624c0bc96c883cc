/*
 * Exercises the engine's UI through simulated input: pointer hits, clicks, drags, wheel, text
 * entry, widgets, path lookup and window animations. A test typically builds elements under the
 * fixture's root canvas, feeds input, ticks, then reads counters or component state; raycast
 * answers directly, without input. Positions written with px are canvas units with y up, turned
 * into screen pixels with y down. The 1440 x 2560 canvas sits on a 720 x 1280 screen, so one pixel
 * is two units. The parameterized suite at the end changes an already laid out scene and checks
 * that hits follow at once.
 */
#include "ui_fixture.hpp"

#include "engine/input/touch_camera_controller.hpp"

#include <functional>
#include <string>

using namespace engine;

namespace {

// A full-size button at the canvas centre counting its clicks.
struct Counted {
    ui::El el;
    int clicks = 0;
};

TEST_F(UiFixture, TopmostTargetWinsAndGroupsAndInactiveObjectsAreSkipped) {
    // Both images sit on the canvas centre; the later sibling lies on top, so Front covers the
    // middle 200 units of Back.
    auto back = ui::image(*root, "Back", "").size(400, 400);
    auto front = ui::image(*root, "Front", "").size(200, 200);
    const glm::vec2 centre = px(720, 1280);
    EXPECT_EQ(events->raycast(centre), &front.object());
    // 150 units right of the centre is past Front's half width of 100 but within Back's 200.
    EXPECT_EQ(events->raycast(px(720 + 150, 1280)), &back.object());
    EXPECT_EQ(events->raycast(px(10, 10)), nullptr);

    front.group(1.0f, true, false); // lets the pointer through
    EXPECT_EQ(events->raycast(centre), &back.object());
    front.group(1.0f, true, true);
    front.raycast(false);
    EXPECT_EQ(events->raycast(centre), &back.object());
    front.raycast(true);
    // With the group and raycast flags back on, only the inactive state can take Front out of the
    // hit test.
    front.active(false);
    EXPECT_EQ(events->raycast(centre), &back.object());
    back.active(false);
    EXPECT_FALSE(events->isPointerOverUi(centre));

    // A canvas with a higher sorting order gets the pointer first.
    back.active(true);
    auto top = ui::canvas(world, "Popups", 5);
    // Full transparency does not let the pointer through: the stretched image still takes the hit.
    auto blocker = ui::image(top, "Blocker", "", colors::kTransparent).stretch();
    EXPECT_EQ(events->raycast(centre), &blocker.object());
    // Below the root canvas's order the popup loses the centre to Back, and the new order counts
    // without a tick.
    top.object().getComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(events->raycast(centre), &back.object());
}

TEST_F(UiFixture, MaskedChildrenMissOutsideTheMask) {
    // The mask spans 100 units either side of the centre and the item 300, so x offsets between
    // 100 and 300 are on the item but clipped.
    auto view = ui::image(*root, "View", "").size(200, 200).rectMask();
    auto item = ui::image(view, "Item", "").size(600, 100);
    EXPECT_EQ(events->raycast(px(720 + 50, 1280)), &item.object());
    // Inside the item, outside the mask: the item is clipped away, and nothing else is there.
    EXPECT_EQ(events->raycast(px(720 + 250, 1280)), nullptr);
    // Clipping of hits depends on the mask being enabled; the same point finds the item once it is
    // off.
    view.object().getComponent<RectMask>()->setEnabled(false);
    EXPECT_EQ(events->raycast(px(720 + 250, 1280)), &item.object());
}

TEST_F(UiFixture, ClickGoesToTheButtonAboveTheHitAndThrowingHandlersAreContained) {
    int clicks = 0;
    auto button = ui::button(*root, "Ok", "", [&] { ++clicks; }).size(300, 150);
    // The stretched label covers the button and takes the hit, so the click has to climb from it
    // to its parent.
    ui::text(button, "Label", "OK", 40).stretch();
    // An exception that escaped the event system would fail the test inside tap, before the count
    // is checked.
    button.get<Button>().onClick.add([] { throw std::runtime_error("boom"); });
    tap(px(720, 1280));
    EXPECT_EQ(clicks, 1);
    // Releasing outside the button is no click.
    input().pointerDown(px(720, 1280).x, px(720, 1280).y);
    // The press gets a tick of its own, so the release in the far corner arrives as a separate
    // step.
    tick();
    input().pointerUp(5, 5);
    tick();
    EXPECT_EQ(clicks, 1);
    // Not interactable, directly or through a canvas group.
    button.get<Button>().interactable = false;
    tap(px(720, 1280));
    button.get<Button>().interactable = true;
    // The button itself is interactable again here; only the group's second argument, false, stops
    // the click, while the third keeps it hittable.
    button.group(1, false, true);
    tap(px(720, 1280));
    EXPECT_EQ(clicks, 1);
}

// Six rows of 400 units make 2400 of content in a view of 1000, which leaves 1400 to scroll. The
// view's top is at y 1780, so the centre at 1280 falls in Row1 (1380 down to 980), the row whose
// clicks and releases are checked.
TEST_F(UiFixture, DragPastTheThresholdCancelsTheClickAndScrollsTheViewBehind) {
    auto sv = ui::scrollView(*root, "Scroll");
    sv.view.size(1000, 1000);
    // Sized before the loop because the handlers keep a reference to it and index it by row.
    std::vector<int> clicks(6, 0);
    std::vector<std::string> ups;
    for (int i = 0; i < 6; ++i) {
        auto row = ui::button(sv.content, "Row" + std::to_string(i), "", [&clicks, i] { ++clicks[i]; });
        row.preferred(-1, 400);
        // Records each release with its row, to show later which row was let go.
        row.get<UiEventHooks>().pointerUp = [&ups, i](PointerEventData&) {
            ups.push_back("row" + std::to_string(i));
        };
    }
    tick();
    RectTransform& content = *sv.scroll.content;
    EXPECT_NEAR(content.height(), 2400, 1e-3);
    // Later positions are compared with this resting value rather than with an assumed zero.
    const float startY = content.anchoredPosition().y;

    // 8 px of travel stays a tap.
    drag(px(720, 1280), px(720, 1280) + glm::vec2(0, -8), 2);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_NEAR(content.anchoredPosition().y, startY, 1e-3);

    // A drag up by 200 px (400 units) moves the content up and clicks nothing.
    drag(px(720, 1280), px(720, 1280) + glm::vec2(0, -200), 8);
    EXPECT_EQ(clicks[1], 1);
    // Exactly one row has a count of 1, and it is Row1 from the earlier tap, so the drag clicked
    // no other row.
    EXPECT_EQ(std::count(clicks.begin(), clicks.end(), 1), 1);
    // The bound is 300 and not the full 400, leaving room for travel spent before the drag takes
    // over.
    EXPECT_GT(content.anchoredPosition().y, startY + 300);
    // The row let go when the drag took over.
    EXPECT_EQ(ups.back(), "row1");

    // Clamped: dragging far down stops at the top.
    sv.scroll.inertia = false;
    // With inertia off, no leftover speed moves the content after the release, so the position
    // checked is the one the drag left.
    drag(px(720, 1000), px(720, 1000) + glm::vec2(0, 1000), 4);
    EXPECT_NEAR(content.anchoredPosition().y, startY, 1e-3);
    // The normalized position runs from 1 at the top to 0 at the bottom.
    EXPECT_NEAR(sv.scroll.verticalNormalizedPosition(), 1.0f, 1e-4);
    // And far up stops with the content's bottom at the view's bottom.
    drag(px(720, 800), px(720, 800) + glm::vec2(0, -3000), 4);
    // 2400 of content less 1000 of view is the furthest the content can move.
    EXPECT_NEAR(content.anchoredPosition().y, startY + 1400, 1e-3);
    EXPECT_NEAR(sv.scroll.verticalNormalizedPosition(), 0.0f, 1e-4);
}

// Passes a drop on to a function set by the test. The function must be set before a drop arrives,
// since calling an empty std::function throws.
struct DropTarget : Component, IDropHandler {
    std::function<void()> dropped;
    void onDrop(PointerEventData&) override { dropped(); }
};

// Source and target are 300 wide and centred 400 units either side of the middle, so the drag
// starts well inside one and ends well inside the other. The shared list keeps the order of the
// two callbacks, and the drop has to come first.
TEST_F(UiFixture, ADragEndsWithADropOnTheHandlerUnderThePointerBeforeTheEndDrag) {
    std::vector<std::string> heard;
    auto source = ui::image(*root, "Source", "").size(300, 300).pos(-400, 0);
    source.get<UiEventHooks>().drag = [](PointerEventData&) {};
    source.get<UiEventHooks>().endDrag = [&](PointerEventData&) { heard.push_back("end drag"); };
    auto target = ui::panel(*root, "Target").size(300, 300).pos(400, 0);
    // get creates the component when the element lacks it: DropTarget is declared in this test, so
    // no ui helper could have added it.
    target.get<DropTarget>().dropped = [&] { heard.push_back("drop"); };
    // The hit is the target's picture; the drop goes to the handler above it.
    ui::image(target, "Picture", "").stretch();

    drag(px(720 - 400, 1280), px(720 + 400, 1280), 4);
    EXPECT_EQ(heard, (std::vector<std::string>{"drop", "end drag"}));

    // No drag, no drop.
    heard.clear();
    // A plain press and release over the same target must reach neither callback.
    tap(px(720 + 400, 1280));
    EXPECT_TRUE(heard.empty());
}

TEST_F(UiFixture, WheelScrollsBySensitivityWithinLimits) {
    auto sv = ui::scrollView(*root, "Scroll");
    sv.view.size(1000, 1000);
    // One wheel step then moves the content 46 units; 1500 of content in a view of 1000 leaves 500
    // of room, so the first step is not clamped.
    sv.scroll.scrollSensitivity = 46;
    ui::panel(sv.content, "Tall").preferred(-1, 1500);
    tick();
    RectTransform& content = *sv.scroll.content;
    const float top = content.anchoredPosition().y;
    input().pointerMove(px(720, 1280).x, px(720, 1280).y);
    input().wheel(-1); // toward the user: further down the page
    tick();
    EXPECT_NEAR(content.anchoredPosition().y, top + 46, 1e-3);
    // Five steps back would be 230 units, but only 46 were scrolled, so the content stops at its
    // top.
    input().wheel(5);
    tick();
    EXPECT_NEAR(content.anchoredPosition().y, top, 1e-3);

    // Content swap: a new page shows from its top with no leftover motion.
    sv.scroll.setVelocity({0, 500});
    // Anchored and pivoted at the view's top edge, so an anchored y of 0 means the page's top
    // lines up with the view's.
    auto page = ui::vstack(sv.view, "Page2").anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 0);
    page.fit(ContentSizeFitter::FitMode::Unconstrained, ContentSizeFitter::FitMode::PreferredSize);
    sv.scroll.setContent(&page.rect());
    EXPECT_EQ(sv.scroll.velocity(), glm::vec2(0));
    sv.scroll.setVerticalNormalizedPosition(1);
    tick();
    EXPECT_NEAR(page.rect().anchoredPosition().y, 0, 1e-3);
}

// The list, a plain panel and bare canvas each get the same wheel turn. Over the list it scrolls,
// over the panel it does nothing, and only beside the UI does it reach the camera.
TEST_F(UiFixture, AWheelOverTheUiIsTheUisAndNeverAlsoZoomsTheFloorCamera) {
    auto& cam = world.createObject("Camera").addComponent<TouchCameraController>();
    cam.setViewHeight(100);
    auto sv = ui::scrollView(*root, "Scroll");
    sv.view.size(1000, 1000).pos(0, 300);
    ui::panel(sv.content, "Tall").preferred(-1, 3000);
    ui::image(*root, "Panel", "").size(400, 200).pos(0, -500);
    tick();
    RectTransform& content = *sv.scroll.content;
    const float top = content.anchoredPosition().y;
    struct Case {
        const char* where;
        glm::vec2 at;
        float scrolled; // canvas units, with the default sensitivity
        bool zoomed;
    };
    // The list is centred at y 1580 (1280 + 300) and the panel at 780 (1280 - 500). Three steps
    // move the list 300 units, so the default sensitivity is 100 a step.
    for (const Case& c : {Case{"over the list", px(720, 1580), 300, false},
                          Case{"over a panel that does not scroll", px(720, 780), 0, false},
                          Case{"beside the UI", px(40, 40), 0, true}}) {
        SCOPED_TRACE(c.where);
        // List and camera both go back to their start, so a case does not inherit the scroll or
        // zoom of the one before.
        content.setAnchoredPosition({content.anchoredPosition().x, top});
        cam.setViewHeight(100);
        input().pointerMove(c.at.x, c.at.y);
        input().wheel(-3); // toward the user: further down the list, or out
        tick();
        EXPECT_NEAR(content.anchoredPosition().y, top + c.scrolled, 1e-3);
        // A view height above the starting 100 means the camera zoomed out.
        EXPECT_EQ(cam.viewHeight() > 100.0f, c.zoomed) << cam.viewHeight();
    }
}

// Camera blocks are kept per owner: the event system holds one while a press that began on the UI
// lasts, and other objects can hold their own. isInputBlocked asks about any owner,
// isInputBlockedBy about a single one.
TEST_F(UiFixture, PressOnTheUiBlocksTheFloorCamera) {
    GameObject& camObj = world.createObject("Camera");
    auto& cam = camObj.addComponent<TouchCameraController>();
    ui::image(*root, "Panel", "").size(400, 400);
    input().pointerDown(px(720, 1280).x, px(720, 1280).y);
    tick();
    EXPECT_TRUE(events->pressTakenByUi());
    EXPECT_TRUE(cam.isInputBlockedBy(*events));
    input().pointerUp(px(720, 1280).x, px(720, 1280).y);
    tick();
    EXPECT_FALSE(cam.isInputBlocked());
    // A press beside the panel is the floor's.
    input().pointerDown(10, 10);
    tick();
    EXPECT_FALSE(events->pressTakenByUi());
    EXPECT_FALSE(cam.isInputBlocked());
    input().pointerUp(10, 10);
    tick();
    // A window's block outlasts the press's.
    GameObject& window = world.createObject("Window");
    cam.blockInput(window);
    // The tap lands on the panel, so the event system takes and drops its own block while the
    // window's stays.
    tap(px(720, 1280));
    EXPECT_TRUE(cam.isInputBlocked());
    EXPECT_FALSE(cam.isInputBlockedBy(*events));
}

TEST_F(UiFixture, InputFieldTypesUpToItsLimitAndEndsOnEnter) {
    auto box = ui::image(*root, "Name", "").size(600, 120);
    auto label = ui::text(box, "Text", "", 40, colors::kBlack).stretch();
    auto& field = box.get<InputField>();
    field.textComponent = &label.get<Text>();
    field.characterLimit = 5;
    std::vector<std::string> changes, ends;
    field.onValueChanged.add([&](const std::string& s) { changes.push_back(s); });
    field.onEndEdit.add([&](const std::string& s) { ends.push_back(s); });

    UiEvents::textInput("ignored"); // no focus yet
    tick();
    EXPECT_EQ(field.text(), "");
    tap(px(720, 1280));
    ASSERT_TRUE(field.isFocused());
    EXPECT_TRUE(UiEvents::wantsTextInput());
    // Three characters but six bytes in UTF-8, so a limit counted in bytes would already be passed
    // here.
    UiEvents::textInput("Жук");
    // The literal is split because a, b, c and d are hex digits and would otherwise be read as
    // part of the \x01 escape. Two places are left under the limit, so "ab" goes in and "cd" is
    // cut.
    UiEvents::textInput("\x01"
                        "abcd");
    tick();
    EXPECT_EQ(field.text(), "Жукab"); // five characters, not bytes; control characters dropped
    EXPECT_EQ(label.get<Text>().text, "Жукab");
    // The caret goes from 5 to 4, Backspace removes the "a" before it, and "Z" goes in at 3,
    // leaving the caret at 4.
    UiEvents::key(KeyCode::Left);
    UiEvents::key(KeyCode::Backspace);
    UiEvents::textInput("Z");
    tick();
    EXPECT_EQ(field.text(), "ЖукZb");
    EXPECT_EQ(field.caretPosition(), 4);
    // Typing over a full selection replaces it. The select, the text and Enter all fall in one
    // tick, so they must be handled in the order sent.
    UiEvents::key(KeyCode::SelectAll);
    UiEvents::textInput("ok");
    UiEvents::key(KeyCode::Enter);
    tick();
    EXPECT_EQ(field.text(), "ok");
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(UiEvents::wantsTextInput());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], "ok");
    EXPECT_EQ(changes.back(), "ok");
    // setText obeys the limit too; malformed bytes become replacement characters.
    field.setText("abcdefgh");
    EXPECT_EQ(field.text(), "abcde");
    // A lone 0xFF byte is never valid UTF-8; the three bytes expected below encode U+FFFD.
    field.setText("a\xff");
    EXPECT_EQ(field.text(), "a\xEF\xBF\xBD");
}

TEST_F(UiFixture, TapElsewhereEndsTheEdit) {
    auto box = ui::image(*root, "Name", "").size(600, 120);
    auto& field = box.get<InputField>();
    int ends = 0;
    field.onEndEdit.add([&](const std::string&) { ++ends; });
    tap(px(720, 1280));
    EXPECT_TRUE(field.isFocused());
    // The corner holds no UI, so losing focus needs no other element to take it; the edit still
    // ends exactly once.
    tap({5, 5});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, 1);
}

TEST_F(UiFixture, TogglesOfAGroupAndSliderValues) {
    auto g = ui::panel(*root, "Group").stretch();
    auto& group = g.get<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) {
        // The toggles stand at x offsets -300, 0 and 300, which puts the middle one under a tap at
        // the canvas centre.
        auto t = ui::image(g, "T" + std::to_string(i), "").size(100, 100).pos(-300 + 300.0f * i, 0);
        auto& tg = t.get<Toggle>();
        tg.setGroup(&group);
        toggles.push_back(&tg);
    }
    toggles[0]->setIsOn(true);
    // Listens only from here on, so the list holds just the changes the taps cause.
    toggles[1]->onValueChanged.add([&](bool on) { seen.push_back(on); });
    tap(px(720, 1280)); // the middle toggle
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    tap(px(720, 1280)); // the last one on cannot switch off
    EXPECT_TRUE(toggles[1]->isOn());
    // The second tap changed nothing and so raised no event; only the first switch-on is in the
    // list.
    EXPECT_EQ(seen, std::vector<bool>{true});
    group.allowSwitchOff = true;
    tap(px(720, 1280));
    EXPECT_FALSE(group.anyTogglesOn());

    // The track runs from x 220 to 1220 at y 680.
    auto s = ui::image(*root, "Slider", "").size(1000, 60).pos(0, -600);
    auto fill = ui::image(s, "Fill", "").stretch();
    auto& slider = s.get<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.fillRect = &fill.rect();
    std::vector<float> values;
    slider.onValueChanged.add([&](float v) { values.push_back(v); });
    // Whole numbers round 3.4 to 3, and the 99 below is clamped to the maximum of 10.
    slider.setValue(3.4f);
    EXPECT_FLOAT_EQ(slider.value(), 3);
    slider.setValue(99);
    EXPECT_FLOAT_EQ(slider.value(), 10);
    // Changes the value silently, so the list still ends with the 10.
    slider.setValueWithoutNotify(5);
    EXPECT_EQ(values, (std::vector<float>{3, 10}));
    // A press at 3/4 of the track, then a drag to its left end.
    drag(px(720 + 250, 680), px(100, 680), 4);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_FLOAT_EQ(values[2], 8); // 7.5 rounds to 8
    // The fill shows the value through its right anchor, which reaches the left edge at the
    // minimum.
    EXPECT_NEAR(fill.rect().anchorMax().x, 0, 1e-6);
}

TEST_F(UiFixture, LocateUiFindsObjectsByPath) {
    auto hud = ui::panel(*root, "HUD").anchor({0, 1}).pivot({0, 1}).size(200, 100);
    ui::panel(hud, "Money").size(100, 50);
    // The result is the element's centre in screen pixels from the top left: Money's centre is 100
    // units across and 50 down in the HUD, which is 50 and 25 pixels.
    auto at = locateUi(world, "HUD/Money");
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 50, 1e-3);
    EXPECT_NEAR(at->y, 25, 1e-3);
    EXPECT_TRUE(locateUi(world, "Canvas/HUD/Money"));
    EXPECT_FALSE(locateUi(world, "HUD/Nope"));
    // Hiding the parent is enough to make the child impossible to locate.
    hud.active(false);
    EXPECT_FALSE(locateUi(world, "HUD/Money"));
}

TEST_F(UiFixture, ShowTweenReachesItsEndAndFiresItsExit) {
    auto win = ui::panel(*root, "Window").stretch();
    auto& anim = win.get<WindowAnimator>();
    int exits = 0;
    anim.onExit("WindowFullscreenShow", [&](Animator&, const std::string&) { ++exits; });
    ASSERT_TRUE(anim.play("WindowFullscreenShow"));
    // play applies the first pose at once, before a tick: slightly shrunk and fully transparent.
    EXPECT_NEAR(win.object().transform().localScale.x, 0.85f, 1e-4);
    EXPECT_NEAR(win.get<CanvasGroup>().alpha, 0.0f, 1e-4);
    tick(10);
    EXPECT_GT(anim.normalizedTime(), 0.5f);
    // More than halfway through, yet the exit callback must wait for the end of the state.
    EXPECT_EQ(exits, 0);
    tick(20);
    EXPECT_EQ(exits, 1);
    EXPECT_NEAR(win.object().transform().localScale.x, 1.0f, 1e-4);
    EXPECT_NEAR(win.get<CanvasGroup>().alpha, 1.0f, 1e-4);

    ASSERT_TRUE(anim.play("WindowFullscreenHide"));
    tick(30);
    EXPECT_NEAR(win.get<CanvasGroup>().alpha, 0.0f, 1e-4);
    // An unknown state is refused with false instead of starting anything.
    EXPECT_FALSE(anim.play("NoSuchState"));

    // A button tap played straight on the animator pulses and comes back to rest.
    auto b = ui::panel(*root, "Button");
    auto& bAnim = b.get<WindowAnimator>();
    bAnim.animator().rebind();
    bAnim.animator().play("ButtonTap");
    // Caught in mid-pulse, while the button is still visibly smaller than at rest.
    tick(6);
    EXPECT_LT(b.object().transform().localScale.x, 0.99f);
    tick(10);
    EXPECT_NEAR(b.object().transform().localScale.x, 1.0f, 1e-4);
}

} // namespace

namespace {

// A column of three 200-unit rows from y 1680 down (centred at y 1580, 1380 and 1180) and a
// free element to its left, laid out and hit once, so their rectangles are kept; then one change.
struct LayoutChange {
    const char* what;
    // Edits the scene that was already laid out; the fixture is passed for changes that go through
    // the input, such as a new screen size.
    std::function<void(UiFixture& f, GameObject& canvas, ui::El& column, ui::El& free)> change;
    glm::vec2 at; // canvas units, on the 720 x 1280 screen unless the change resizes it
    // Name of the object that should be hit, or "nothing" when no object should be.
    const char* expected;
};

class HitAfterLayoutChange : public UiFixture, public ::testing::WithParamInterface<LayoutChange> {};

// Hits the scene once to settle its rectangles, applies the change, then hits it both before and
// after a tick. The first hit fails if an old rectangle is still used, the second if the tick
// undoes the result.
TEST_P(HitAfterLayoutChange, FindsTheNewRect) {
    const LayoutChange& c = GetParam();
    auto column = ui::vstack(*root, "Column").size(400, 800);
    for (int i = 0; i < 3; ++i)
        ui::image(column, "Row" + std::to_string(i), "").preferred(-1, 200);
    auto free = ui::image(*root, "Free", "").size(100, 100).pos(-500, 0);
    tick();
    ASSERT_EQ(events->raycast(px(720, 1580)), column.object().findChild("Row0"));

    c.change(*this, *root, column, free);
    // Read after the change, since one case resizes the screen. The point is scaled by width /
    // 1440 and its y flipped: on 1080 x 1920, (720, 1580) becomes pixel (540, 735).
    const glm::vec2 size = input().screenSize();
    const float s = size.x / 1440.0f;
    const glm::vec2 at{c.at.x * s, size.y - c.at.y * s};
    GameObject* hit = events->raycast(at);
    EXPECT_EQ(hit ? hit->name() : "nothing", c.expected) << c.what;
    tick();
    hit = events->raycast(at);
    EXPECT_EQ(hit ? hit->name() : "nothing", c.expected) << c.what << ", a tick later";
}

// Cases are named by index because their descriptions contain spaces and punctuation, which test
// names may not.
INSTANTIATE_TEST_SUITE_P(
    Changes, HitAfterLayoutChange,
    ::testing::Values(LayoutChange{"a row hidden: the next moves up",
                                   [](UiFixture&, GameObject&, ui::El& column, ui::El&) {
                                       // Row1 takes over the span from 1680 to 1480, where Row0
                                       // was.
                                       ui::El(*column.object().findChild("Row0")).active(false);
                                   },
                                   {720, 1580},
                                   "Row1"},
                      LayoutChange{"a row grown: the next moves down",
                                   [](UiFixture&, GameObject&, ui::El& column, ui::El&) {
                                       // Row0 now reaches from 1680 down to 1280, so Row1 covers
                                       // 1280 to 1080, the place Row2 had.
                                       ui::El(*column.object().findChild("Row0")).preferred(-1, 400);
                                   },
                                   {720, 1180},
                                   "Row1"},
                      LayoutChange{"an element moved",
                                   [](UiFixture&, GameObject&, ui::El&, ui::El& free) { free.pos(300, 0); },
                                   {1020, 1280},
                                   "Free"},
                      LayoutChange{"the column moved by its transform",
                                   [](UiFixture&, GameObject&, ui::El& column, ui::El&) {
                                       // The column's centre moves to x 1120, beyond its old right
                                       // edge at 920.
                                       column.object().transform().localPosition.x = 400;
                                   },
                                   {1120, 1580},
                                   "Row0"},
                      LayoutChange{"a window opened over the column",
                                   [](UiFixture&, GameObject& canvas, ui::El&, ui::El&) {
                                       // Created last on the canvas, so it lies above the rows it
                                       // covers.
                                       ui::image(canvas, "Window", "").size(600, 600);
                                   },
                                   {720, 1280},
                                   "Window"},
                      LayoutChange{"a new screen size",
                                   [](UiFixture& f, GameObject&, ui::El&, ui::El&) {
                                       // The aspect ratio is unchanged, so the canvas stays 1440 x
                                       // 2560 and only the scale goes from 0.5 to 0.75.
                                       f.input().setScreenSize(1080, 1920);
                                   },
                                   {720, 1580},
                                   "Row0"}),
    [](const ::testing::TestParamInfo<LayoutChange>& test) { return "case" + std::to_string(test.index); });

} // namespace
