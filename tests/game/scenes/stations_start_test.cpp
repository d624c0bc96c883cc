// Stations as a player meets them through the game's real start-up: bought on the first factory's
// floor, then found again at the next start on the same data folder. The fixtures of the station
// tests wire the HUD and the level values by hand; here the scenes do.
#include "tests/game/scenes/car_watch.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/settings.hpp"
#include "game/gui/main_gui.hpp"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <string>

namespace {

using namespace cftest;
using BT = BeltHandler;

// The free tile of the default line, where the tutorial marks the first body press.
constexpr int kMarkedCol = 0, kMarkedRow = 2;
// A free tile of the open floor with room for a 3 x 3 station around it.
constexpr int kFreeCol = 3, kFreeRow = 6;

// The upgrade table of each station kind, by its dictID.
constexpr std::array<const char*, 16> kLevelTables = {
    "",
    "Workshop_body_press",
    "Workshop_welding",
    "Workshop_assembly",
    "Workshop_painting",
    "Workshop_motor_press",
    "Workshop_suspension_press",
    "Workshop_suspensionandmotor",
    "Workshop_wheels",
    "Workshop_bodyandmotor",
    "Workshop_final_assembly",
    "Workshop_seatmanufacturing",
    "Workshop_seatInstalling",
    "Workshop_scanner",
    "Workshop_dashboard",
    "Workshop_dashboardinstalling",
};

bool isProductStation(int dictID) {
    return dictID == 1 || dictID == 4 || dictID == 5 || dictID == 6;
}

class StationsStartTest : public GameStartFixture {
protected:
    StationsStartTest() : GameStartFixture(tempDataDir("carfactory-stations-start")) {}

    // One slot value of the shipped design database.
    static int levelValue(int dictID, int slot, int level) {
        SQLite::Database db((fs::path(CF_DATA_OUT) / "design.bytes").string());
        SQLite::Statement st(db, "SELECT slot" + std::to_string(slot) + "_value FROM \"" +
                                     kLevelTables.at(dictID) + "\" WHERE id = ?");
        st.bind(1, level);
        EXPECT_TRUE(st.executeStep()) << kLevelTables.at(dictID) << " has no row " << level;
        return st.getColumn(0).getInt();
    }

    // The station runs on the values of its kind's levels: speed, (second speed,) durability.
    static void expectLevelValues(const WorkshopHandler& w, int l1, int l2, int l3) {
        SCOPED_TRACE(::testing::Message() << "station " << w.dictID << " UID " << w.UID);
        EXPECT_EQ(w.productionDelay, levelValue(w.dictID, 1, l1));
        if (isProductStation(w.dictID)) {
            EXPECT_EQ(w.durability, levelValue(w.dictID, 2, l2));
        } else {
            EXPECT_EQ(w.productionDelay2, levelValue(w.dictID, 2, l2));
            EXPECT_EQ(w.durability, levelValue(w.dictID, 3, l3));
        }
    }

    // Written into the player database between two starts, as the workshop window stores levels.
    void setLevels(int dictID, int l1, int l2, int l3) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        SQLite::Statement st(db, "UPDATE workshops SET slot1_level = ?, slot2_level = ?, slot3_level = ? "
                                 "WHERE factory = 0 AND workshop_dict_id = ?");
        st.bind(1, l1);
        st.bind(2, l2);
        st.bind(3, l3);
        st.bind(4, dictID);
        ASSERT_EQ(st.exec(), 1);
    }

    // The first factory as a new player finds it, with money to spend.
    void freshFactory() {
        ASSERT_TRUE(startGame());
        world.reset();
        grantMoney(1'000'000);
        ASSERT_TRUE(startGame());
    }

    // The body press on the marked tile, its output on the default line below it.
    WorkshopHandler* buildPressOnTheMarkedTile() {
        BeltHandler* b = build({1, BT::Simple, kMarkedCol, kMarkedRow, kDown});
        return b ? b->AsWorkshop() : nullptr;
    }
};

TEST_F(StationsStartTest, AStationBoughtRunsOnItsLevelValuesFromThePlacementOn) {
    freshFactory();
    // Every kind, bought on the free tile and taken away again.
    for (int dictID = 1; dictID <= 15; ++dictID) {
        BeltHandler* b = build({dictID, BT::Simple, kFreeCol, kFreeRow, kDown});
        ASSERT_NE(b, nullptr) << "station " << dictID;
        WorkshopHandler* w = stationOf(dictID);
        ASSERT_NE(w, nullptr) << "station " << dictID;
        expectLevelValues(*w, 1, 1, 1);
        floor().selectedObject = w;
        floor().RemoveBuilding();
        run(0.3);
        ASSERT_EQ(stationOf(dictID), nullptr) << "station " << dictID;
    }
    ASSERT_NE(buildPressOnTheMarkedTile(), nullptr);
    world.reset();

    // Upgrades bought since: the press found again, and one bought after the start, run on them.
    setLevels(1, 3, 5, 1);
    ASSERT_TRUE(startGame());
    WorkshopHandler* loaded = stationOf(1);
    ASSERT_NE(loaded, nullptr);
    expectLevelValues(*loaded, 3, 5, 1);
    ASSERT_NE(build({1, BT::Simple, kFreeCol, kFreeRow, kDown}), nullptr);
    BeltHandler* bought = buildingAt(kFreeCol, kFreeRow);
    ASSERT_NE(bought, nullptr);
    ASSERT_NE(bought->AsWorkshop(), nullptr);
    EXPECT_NE(bought->UID, loaded->UID);
    expectLevelValues(*bought->AsWorkshop(), 3, 5, 1);
}

TEST_F(StationsStartTest, APressFoundAgainAtTheNextStartWearsOutAndIsRepairedByTheTechnician) {
    freshFactory();
    WorkshopHandler* press = buildPressOnTheMarkedTile();
    ASSERT_NE(press, nullptr);
    CarWatch first(*world);
    first.run(60.0);
    ASSERT_GT(first.exitLabels.size(), 0u) << "bodies sold in the first run";
    const int runsBefore = producedOf(1);
    ASSERT_GT(runsBefore, 0);
    world.reset();

    // The second start: the press comes from the saved layout, created before the scene's HUD.
    ASSERT_TRUE(startGame());
    press = stationOf(1);
    ASSERT_NE(press, nullptr);
    ASSERT_GT(press->durability, runsBefore);
    MainGUI* hud = G::O->mainGUI.get();
    ASSERT_NE(hud, nullptr);
    const int fee = G::O->Settings->autoRepairPrice; // one buildings row of the kind
    engine::LogCapture log;
    CarWatch cars(*world);

    // Tick by tick until the press's run count goes back to 0.
    std::int64_t moneyChange = 0;
    int wornAt = -1;
    for (int tick = 0; tick < 600 * 60 && wornAt < 0; ++tick) {
        const int before = producedOf(1);
        const std::int64_t moneyBefore = money();
        cars.tick();
        if (before >= press->durability - 1 && producedOf(1) < before) {
            wornAt = before;
            moneyChange = money() - moneyBefore;
        }
    }
    ASSERT_GE(wornAt, 0) << "the press was never repaired; runs: " << producedOf(1) << " of "
                         << press->durability << ", broken " << press->isBroken;
    EXPECT_EQ(audio->countEvents("playOneShot Damage1"), 1);
    EXPECT_TRUE(log.contains("questEvent typeValue = 8")); // the repair
    EXPECT_EQ(moneyChange, -fee);
    EXPECT_FALSE(press->isBroken);
    // The HUD tells the player a second later.
    bool repairedShown = false;
    for (int tick = 0; tick < 90; ++tick) {
        cars.tick();
        repairedShown = repairedShown || (hud->repairedAlert && hud->repairedAlert->activeSelf());
    }
    EXPECT_TRUE(repairedShown);

    // And it goes on: new runs counted from 0, bodies sold.
    const std::size_t soldBefore = cars.exitLabels.size();
    cars.run(30.0);
    EXPECT_FALSE(press->isBroken);
    EXPECT_GT(producedOf(1), 0);
    EXPECT_LT(producedOf(1), press->durability);
    EXPECT_GT(cars.exitLabels.size(), soldBefore);
}

} // namespace
