/*
 * Runs game templates as live stations in one shared world. Each case instantiates its template,
 * places a loose item of the incoming stage at the station's centre point, waits until the station
 * sends an item on, and compares that item's stage with the expected one.
 */
#include "tests/game/factory/stations_fixture.hpp"

#include "game/templates/game_templates.hpp"

#include <gtest/gtest.h>

namespace stations_test {
namespace {

class StationTemplates : public StationsFixture {};

// The game's own station templates carry what their sequences need: every one of them turns its
// item into the next stage and sends it on.
TEST_F(StationTemplates, RunTheirSequences) {
    registerGameTemplates(*world);
    struct TemplateCase {
        const char* name;
        int stageIn;
        int stageOut;
    };
    const TemplateCase cases[] = {
        {"WorkShops/Workshop_body_press", 0, 1},       {"WorkShops/Workshop_welding", 1, 2},
        {"WorkShops/Workshop_assembly", 2, 3},         {"WorkShops/Workshop_painting", 3, 4},
        {"WorkShops/Workshop_suspension_press", 0, 5}, {"WorkShops/Workshop_wheels", 5, 6},
        {"WorkShops/Workshop_motor_press", 0, 7},      {"WorkShops/Workshop_final_assembly", 91, 10},
        {"WorkShops/Workshop_Scanner", 10, 11},        {"Elevator", 9, 9},
    };
    int uid = 500;
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++uid;
        engine::GameObject& o = world->instantiate(c.name);
        // The world keeps the earlier stations, so each gets its own place: uid 501 stands at x =
        // 15030, uid 502 at x = 15060.
        o.transform().setPosition({uid * 30.0f, 0, 0});
        auto* s = o.getComponent<WorkshopHandler>();
        ASSERT_NE(s, nullptr);
        // A station with a dictID needs a building record under its UID; the production count at
        // the end is read back through the same uid.
        if (s->dictID != 0) {
            s->UID = uid;
            addBuilding(uid, s->dictID);
        }
        s->CheckPositionAndActivateBeltPublic();
        s->productionDelay = s->productionDelay2 = 500;
        BeltItem& it = looseItem(s->centerPoint->transform().position(), c.stageIn);
        it.itemID = 1;
        s->AddItemToBelt(&it);
        BeltItem* out = nullptr;
        // The predicate also stores the sent item in out, which the stage check below reads.
        const double t = secondsUntil([&] { return (out = sentOn(*s)) != nullptr; }, 40.0);
        ASSERT_GT(t, 0.0);
        EXPECT_EQ(out->stage, c.stageOut);
        if (s->dictID != 0) {
            EXPECT_EQ(produced(uid), 1);
        }
    }
}

} // namespace
} // namespace stations_test
