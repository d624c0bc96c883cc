// The breakdown popups on the real first factory: a tap on a station in trouble opens its popup
// through the floor, the popup manager and the window templates of the game's start-up, and the
// popup's button mends the station.
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/graphics.hpp"
#include "game/core/game_events.hpp"
#include "game/factory/belt_item.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/gui/workshop_damaged.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace cftest;
using BT = BeltHandler;

constexpr int kMarkedCol = 0, kMarkedRow = 2; // the free tile of the default line
const std::string kCentre = "FactoryUI/Popups/LayoutCenter/";

class BreakdownPopupsTest : public GameStartFixture {
protected:
    BreakdownPopupsTest() : GameStartFixture(tempDataDir("carfactory-breakdown-popups")) {}

    // The game started, its first popups (company founding, tutorial) closed by the player.
    void start() {
        ASSERT_TRUE(startGame());
        run(3.0);
        for (engine::GameObject* w : centre()->children())
            if (auto* p = w->getComponent<PopupController>()) p->Hide();
        run(1.2);
        ASSERT_EQ(centre()->childCount(), 0);
    }
    engine::GameObject* centre() { return world->find("FactoryUI")->findChild("Popups/LayoutCenter"); }
    // The popup last opened in the centre.
    WorkshopDamaged* popup() {
        engine::GameObject* c = centre();
        return c->childCount() ? c->child(c->childCount() - 1)->getComponent<WorkshopDamaged>() : nullptr;
    }
    static std::string spriteOf(const engine::Ref<engine::GameObject>& o) {
        return o->getComponent<engine::UiImage>()->sprite;
    }
};

TEST_F(BreakdownPopupsTest, AWornOutPressOpensTheRepairPopupWhoseRepairSetsItGoingAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    WorkshopHandler* press =
        static_cast<WorkshopHandler*>(build({1, BT::Simple, kMarkedCol, kMarkedRow, kDown}));
    ASSERT_NE(press, nullptr);
    run(10.0);
    // Worn out: its run count at its durability, the player's tap before the technician's visit.
    auto row = player().GetBuilding(press->UID);
    row->produced = press->durability;
    G::O->Metrics->UpdateRowData(row);
    engine::LogCapture log;
    tapBuilding(*press);
    WorkshopDamaged* repair = popup();
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->repairPrice, 100) << "one press";
    EXPECT_EQ(spriteOf(repair->workshopImage), "WorkShops/Damage/Workshop_body_press");
    // Every change of money while the player repairs; the line sells and buys parts meanwhile.
    std::vector<std::int64_t> changes;
    std::int64_t last = money();
    engine::Subscription watch = GameEvents::moneyChanged.subscribe([&] {
        changes.push_back(money() - last);
        last = money();
    });
    tapUi(kCentre + "WorkshopDamaged/RepairButton");
    watch.reset();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), -100), 1) << "the repair paid once";
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.text == "questEvent typeValue = 8"; }),
              1);
    EXPECT_LT(player().GetBuilding(press->UID)->produced, 3);
    run(20.0);
    EXPECT_FALSE(press->isBroken);
    EXPECT_GT(player().GetBuilding(press->UID)->produced, 0) << "the press works again";
}

TEST_F(BreakdownPopupsTest, AWrongPartsPopupShowsWhatTheStationTakesAndTakesThePartAway) {
    ASSERT_NO_FATAL_FAILURE(start());
    // A welder where the press belongs: metal bricks reach it, and it takes body panels.
    BeltHandler* welder = build({2, BT::Simple, kMarkedCol, kMarkedRow, kDown});
    ASSERT_NE(welder, nullptr);
    for (int i = 0; i < 20 && !welder->isWrongPart; ++i)
        run(1.0);
    ASSERT_TRUE(welder->isWrongPart);
    const std::string part = welder->wrongPartName;
    ASSERT_NE(world->find(part), nullptr);
    tapBuilding(*welder);
    WorkshopDamaged* wrong = popup();
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->gameObject().name(), "WorkshopWrongPart");
    EXPECT_TRUE(wrong->correctPart->activeSelf());
    EXPECT_EQ(spriteOf(wrong->correctPart), "WorkShops/Upgrade/Stage_1");
    EXPECT_EQ(spriteOf(wrong->wrongPart), "WorkShops/Upgrade/MetalBrick");
    engine::Ref<engine::GameObject> item = world->find(part);
    tapUi(kCentre + "WorkshopWrongPart/RemovePartButton");
    EXPECT_FALSE(item) << "the part is gone";
    EXPECT_FALSE(welder->isWrongPart);
}

} // namespace
