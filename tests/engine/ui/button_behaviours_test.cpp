#include "ui_fixture.hpp"

#include <string>

using namespace engine;

namespace {

// A vertical page with a horizontal list inside it; the router sits on the list.
struct NestedLists {
    ui::ScrollView page;
    ui::ScrollView list;
    NestedScrollRectRouter* router;
};

NestedLists nestedLists(GameObject& root) {
    auto page = ui::scrollView(root, "Page");
    page.view.size(1200, 1600);
    page.scroll.inertia = false;
    ui::panel(page.content, "Above").preferred(-1, 400);
    auto list = ui::scrollView(page.content, "List", false, true);
    list.view.preferred(-1, 600);
    list.scroll.inertia = false;
    // The list's content lays its cards out in a row.
    list.content.anchors({0, 0}, {0, 1}).pivot({0, 0.5f}).size(3000, 0).pos(0, 0);
    ui::panel(page.content, "Below").preferred(-1, 3000);
    auto& router = list.view.get<NestedScrollRectRouter>();
    router.childHorizontalScroll = &list.scroll;
    router.parentVerticalScroll = &page.scroll;
    return {page, list, &router};
}

} // namespace

TEST_F(UiFixture, TheNestedRouterPicksTheViewByTheFirstTwelveUnits) {
    auto lists = nestedLists(*root);
    tick();
    struct Case {
        glm::vec2 move;
        bool locked;
        bool toParent;
    };
    const Case cases[] = {
        {{5, 20}, true, true},  {{20, 5}, true, false},
        {{9, 9}, true, false},                          // 12.7 long; a tie of the axes goes to the list
        {{6, 6}, false, false}, {{0, -12}, true, true}, // exactly the threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
        PointerEventData e;
        e.position = px(720, 1280);
        lists.router->onBeginDrag(e);
        // The movement arrives in three steps.
        for (int i = 0; i < 3; ++i) {
            e.delta = c.move / 3.0f;
            e.position += e.delta;
            lists.router->onDrag(e);
        }
        EXPECT_EQ(lists.router->directionLocked, c.locked);
        EXPECT_EQ(lists.page.scroll.isDragging(), c.locked && c.toParent);
        EXPECT_EQ(lists.list.scroll.isDragging(), c.locked && !c.toParent);
        lists.router->onEndDrag(e);
        EXPECT_FALSE(lists.page.scroll.isDragging());
        EXPECT_FALSE(lists.list.scroll.isDragging());
    }
}

TEST_F(UiFixture, InANestedListVerticalDragsScrollThePageAndHorizontalOnesTheList) {
    auto lists = nestedLists(*root);
    tick();
    RectTransform& page = *lists.page.scroll.content;
    RectTransform& list = *lists.list.scroll.content;
    const glm::vec2 pageStart = page.anchoredPosition();
    const glm::vec2 listStart = list.anchoredPosition();
    const glm::vec2 onList = glm::vec2(list.parentRect()->screenCentre());

    // Mostly up the screen, a little sideways: the page scrolls, the list stays.
    drag(onList, onList + glm::vec2(-30, -200), 10);
    EXPECT_GT(page.anchoredPosition().y, pageStart.y + 300);
    EXPECT_EQ(list.anchoredPosition(), listStart);

    // Mostly sideways: the list scrolls, the page stays.
    const glm::vec2 pageNow = page.anchoredPosition();
    const glm::vec2 onListNow = glm::vec2(list.parentRect()->screenCentre());
    drag(onListNow, onListNow + glm::vec2(-200, 30), 10);
    EXPECT_LT(list.anchoredPosition().x, listStart.x - 300);
    EXPECT_EQ(page.anchoredPosition(), pageNow);
}

namespace {

// A button whose face is a child rectangle, built as a template so the face is known at creation.
PressAnimatedButton& pressButton(World& world, GameObject& root, int& clicks) {
    world.registerTemplate("PressButton", [](GameObject& o) {
        ui::El b(o);
        b.image("").size(300, 150);
        auto face = ui::image(o, "Face", "").size(300, 150).pos(0, 20);
        auto& button = o.addComponent<PressAnimatedButton>();
        button.face = &face.rect();
    });
    auto& button = *world.instantiate("PressButton", &root).getComponent<PressAnimatedButton>();
    button.onClick.add([&clicks] { ++clicks; });
    return button;
}

} // namespace

TEST_F(UiFixture, APressAnimatedButtonSinksWhileHeldAndClicksAfterItsRealTimeRelease) {
    int clicks = 0;
    PressAnimatedButton& button = pressButton(world, *root, clicks);
    RectTransform& face = *button.face;
    EXPECT_EQ(button.restingPosition, glm::vec2(0, 20));
    const glm::vec2 at = px(720, 1280);

    input().pointerDown(at.x, at.y);
    tick(2);
    EXPECT_EQ(face.anchoredPosition(), glm::vec2(0, 12)) << "8 units down while held";
    // Game time stopped: the release runs on real time all the same.
    world.time().timeScale = 0.0f;
    input().pointerUp(at.x, at.y);
    tick();
    EXPECT_EQ(clicks, 0) << "the click waits for the face";
    EXPECT_NEAR(face.anchoredPosition().y, 12, 1e-3) << "the first frame is drawn at depth 8";
    tick(8); // 0.15 s
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(face.anchoredPosition().y, 12);
    tick(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(face.anchoredPosition(), glm::vec2(0, 20));

    // A click with another pointer button does nothing.
    PointerEventData right;
    right.button = PointerButton::Right;
    button.onPointerClick(right);
    tick(20);
    EXPECT_EQ(clicks, 1);

    // Disabled during the release: the click is dropped and the face rests.
    PointerEventData left;
    button.onPointerClick(left);
    tick(3);
    button.setEnabled(false);
    EXPECT_EQ(face.anchoredPosition(), glm::vec2(0, 20));
    button.setEnabled(true);
    tick(20);
    EXPECT_EQ(clicks, 1);
    // A submit clicks like the pointer.
    button.onSubmit();
    tick(11);
    EXPECT_EQ(clicks, 2);
}
