// A car line built on the real first factory through the build menu's own calls (BuildWorkshop, the
// ghost put on a tile, Build), from a fresh data folder, then run until its cars are sold at the exit.
// It runs in process rather than through the program's script runner: the line takes some forty
// placements whose ghosts are put on tiles by coordinates, which taps at screen points could only
// reach through the camera, and the checks read the player's rows and the live stations.
#include "tests/game/scenes/car_line.hpp"
#include "tests/game/scenes/car_watch.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include "engine/core/log.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_item.hpp"
#include "game/gui/popup_controller.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace cftest;
using BT = BeltHandler;

constexpr std::int64_t kGrantedMoney = 10'000'000;

class FullLineTest : public GameStartFixture {
protected:
    // Kept after the run (cleared at the next), so the built line can be opened in the program with
    // --data-dir.
    FullLineTest() : GameStartFixture(fs::path(CF_DATA_OUT).parent_path() / "full_line_data", true) {}
};

TEST_F(FullLineTest, ALineBuiltThroughTheBuildMenuMakesCarsThatAreSoldAtTheExit) {
    // First run on a fresh folder: the player database and the default line are made.
    ASSERT_TRUE(startGame());
    world.reset();
    grantMoney(kGrantedMoney);
    openZones();

    ASSERT_TRUE(startGame());
    ASSERT_EQ(money(), kGrantedMoney);
    clearDefaultLine();
    for (const Piece& p : carLine())
        ASSERT_NE(build(p), nullptr);
    // An elevator bought from the menu spans five tiles of column 9: it holds its middle and end
    // tiles and leaves the two between free, where a belt can pass under the bridge.
    ASSERT_NE(build({-1, BT::Elevator, 9, 2, 0.0f}), nullptr);
    auto tileFree = [&](int col, int row) {
        return FactoryManager::IsTileFree(*floor().TileAt(tileCentre(col, row)));
    };
    EXPECT_FALSE(tileFree(9, 0));
    EXPECT_FALSE(tileFree(9, 2));
    EXPECT_FALSE(tileFree(9, 4));
    EXPECT_TRUE(tileFree(9, 1));
    EXPECT_TRUE(tileFree(9, 3));
    ASSERT_NE(build({-1, BT::Simple, 9, 3, kLeft}), nullptr);
    const std::vector<int> stations = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
    for (int id : stations) {
        WorkshopHandler* w = stationOf(id);
        ASSERT_NE(w, nullptr) << "station " << id;
        EXPECT_GT(w->UID, 0);
        ASSERT_NE(player().GetBuilding(w->UID), nullptr) << "station " << id;
    }

    // Watch the cars: every finished car by name with its price, and the labels the exit shows.
    DataManager& design = *G::O->Dictionary;
    const int carPrice = expectedCarPrice(design, 1, false);
    // Every finished car is sold at the exit, where its label shows: the car park has tests of its own.
    G::O->Settings->salePercent = 100;
    CarWatch cars(*world);

    engine::LogCapture log;
    cars.run(300.0);
    ASSERT_GE(cars.finished.size(), 3u) << "cars finished in five minutes";
    for (auto& [name, car] : cars.finished)
        EXPECT_EQ(car.price, carPrice) << name;
    // The exit sold each finished car that reached it at its price, raised by the manager's share.
    const auto sale = static_cast<std::int64_t>(player().updateProfit(carPrice));
    EXPECT_GE(cars.labelsOf(sale),
              static_cast<long>(cars.finished.size()) - 1); // the last one may still be on its way
    // Each station counted every run: the scanner one per finished car.
    for (int id : stations)
        EXPECT_GT(producedOf(id), 0) << "station " << id;
    EXPECT_GE(producedOf(13), static_cast<int>(cars.finished.size()) - 1);
    EXPECT_LE(producedOf(13), static_cast<int>(cars.finished.size()));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);

    // A station that reaches its durability breaks on its next run ("Damage1"); the HUD's technician
    // repairs it at once for a fee (run count back to 0), and the line goes on.
    WorkshopHandler* welding = stationOf(2);
    auto row = player().GetBuilding(welding->UID);
    row->produced = welding->durability - 1;
    G::O->Metrics->UpdateRowData(row);
    const int damageSounds = audio->countEvents("playOneShot Damage1");
    cars.run(30.0);
    EXPECT_EQ(audio->countEvents("playOneShot Damage1"), damageSounds + 1);
    EXPECT_TRUE(log.contains("questEvent typeValue = 8")); // the repair
    EXPECT_FALSE(welding->isBroken);
    EXPECT_LT(producedOf(2), 5);

    // The body press switched to the sedan through its buildings row: a sedan needs seats, so final
    // assembly refuses it (wrong part) and the line backs up.
    pressBody(2);
    EXPECT_EQ(stationOf(1)->productPrefab, "Sedan");
    WorkshopHandler* final = stationOf(10);
    for (int i = 0; i < 40 && !final->isWrongPart; ++i)
        cars.run(5.0);
    ASSERT_TRUE(final->isWrongPart);
    std::string wrongCar;
    for (auto& r : FactoryManager::beltItems)
        if (BeltItem* it = r.get(); it && it->stage == 9 && it->bodyType == 2)
            wrongCar = it->gameObject().name();
    ASSERT_FALSE(wrongCar.empty());
    cars.run(120.0);
    EXPECT_TRUE(final->isWrongPart);

    // Back to the hatchback; the player takes the sedans away (the wrong-part popup's button) and the
    // line runs again.
    pressBody(1);
    for (int round = 0; round < 10; ++round) {
        std::vector<std::string> sedans;
        for (auto& r : FactoryManager::beltItems)
            if (BeltItem* it = r.get(); it && it->bodyType == 2) sedans.push_back(it->gameObject().name());
        for (const std::string& name : sedans)
            FactoryManager::RemovePart(name);
        cars.run(10.0);
    }
    EXPECT_FALSE(final->isWrongPart);
    const std::size_t carsBefore = cars.finished.size();
    cars.run(120.0);
    EXPECT_GT(cars.finished.size(), carsBefore);
    for (int id : stations)
        EXPECT_FALSE(stationOf(id)->isOverloaded) << id;

    // Without the motor-and-suspension station the engines pile up on their belts, one more laid
    // where its engine side stood, until more wait on the floor than the motor press's overload
    // limit: the press shows it. The chassis belt below the new belt goes, so that it stays a dead
    // end, and so does the metal belt to the idle chassis line, whose full belt would otherwise
    // hold the metal splitter above the press. The player taps the press and its overload popup's
    // button takes the waiting engines away, and once the line is bought back it sells again.
    demolish(6, 6);
    demolish(5, 5);
    demolish(6, 12);
    ASSERT_NE(build({-1, BT::Simple, 5, 6, kDown}), nullptr);
    WorkshopHandler* motorPress = stationOf(5);
    for (int i = 0; i < 40 && !motorPress->isOverloaded; ++i)
        cars.run(5.0);
    ASSERT_TRUE(motorPress->isOverloaded);
    engine::GameObject* centre = world->find("FactoryUI")->findChild("Popups/LayoutCenter");
    for (engine::GameObject* w : centre->children()) // the founding and tutorial popups of the start
        if (auto* p = w->getComponent<PopupController>()) p->Hide();
    run(1.2);
    tapBuilding(*motorPress);
    ASSERT_NO_FATAL_FAILURE(tapUi("FactoryUI/Popups/LayoutCenter/WorkshopOverloaded/RemovePartsButton"));
    EXPECT_FALSE(motorPress->isOverloaded);
    const auto enginesOnBelts =
        std::count_if(FactoryManager::beltItems.begin(), FactoryManager::beltItems.end(), [](const auto& r) {
            BeltItem* it = r.get();
            BeltHandler* on = it ? it->currentBeltHandler.get() : nullptr;
            return it && it->stage == 7 && on && on->dictID == 0;
        });
    EXPECT_EQ(enginesOnBelts, 0);
    demolish(5, 6);
    ASSERT_NE(build({-1, BT::Simple, 5, 5, kLeft}), nullptr);
    ASSERT_NE(build({-1, BT::Simple, 6, 12, kRight}), nullptr);
    ASSERT_NE(build({7, BT::Simple, 6, 6, kDown}), nullptr);
    const std::size_t carsBeforeRebuild = cars.finished.size();
    cars.run(150.0);
    EXPECT_GT(cars.finished.size(), carsBeforeRebuild);
    EXPECT_FALSE(motorPress->isOverloaded);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

} // namespace
