// A car line built on the real first factory through the build menu's own calls (BuildWorkshop, the
// ghost put on a tile, Build), from a fresh data folder, then run until its cars are sold at the exit.
// It runs in process rather than through the program's script runner: the line takes some forty
// placements whose ghosts are put on tiles by coordinates, which taps at screen points could only
// reach through the camera, and the checks read the player's rows and the live stations.
#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/events.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/dict_types.hpp"
#include "game/core/global.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"
#include "game/scenes/game_scenes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using BT = BeltHandler;

constexpr float kDown = 180.0f; // flows -Z
constexpr float kRight = 90.0f; // flows +X
constexpr float kLeft = 270.0f; // flows -X
constexpr std::int64_t kGrantedMoney = 10'000'000;

// One purchase of the build menu: a station (dictID above 0) or a conveyor piece (dictID -1 and its
// kind), put with its yaw on the tile (column, row) of the floor.
struct Piece {
    int dictID;
    BT::BeltType kind;
    int col, row;
    float yaw;
};

glm::vec3 tileCentre(int col, int row) {
    return {-35.0f + 10.0f * static_cast<float>(col), 0.0f, 25.0f + 10.0f * static_cast<float>(row)};
}

class FullLineTest : public ::testing::Test {
protected:
    // Kept after the run (cleared at the next), so the built line can be opened in the program with
    // --data-dir.
    fs::path dir = fs::path(CF_DATA_OUT).parent_path() / "full_line_data";
    std::unique_ptr<engine::World> world;
    engine::RecordingAudio* audio = nullptr;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Paths::setPersistentDataPathOverride(dir.string());
        engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
    }

    void TearDown() override {
        world.reset();
        engine::setAudio(nullptr);
        engine::Paths::setPersistentDataPathOverride("");
        engine::Paths::setApplicationDataPathOverride("");
    }

    // The program's start-up, headless: input, UI events, physics, the recording audio, the game's
    // scenes from the launch scene to the first factory.
    bool startGame() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Input::install(*world);
        engine::UiEventSystem::install(*world);
        engine::Physics::install(*world);
        engine::Input::instance().setScreenSize(540, 960);
        auto recorder = std::make_unique<engine::RecordingAudio>();
        audio = recorder.get();
        engine::setAudio(std::move(recorder));
        registerGameScenes(*world);
        world->scenes().loadScene(kLaunchScene);
        for (int tick = 0; tick < 1200; ++tick) {
            world->tick();
            auto* active = world->scenes().activeScene();
            if (active && active->name() == "Factory2" && !world->scenes().getScene("LoadingScene")) {
                run(1.0);
                return FactoryManager::Find(*world) != nullptr;
            }
        }
        return false;
    }

    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0)); i < n; ++i)
            world->tick();
    }

    // The fixture's grant, written into the player database between two runs.
    void grantMoney(std::int64_t money) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        SQLite::Statement st(db, "UPDATE Variables SET number = ? WHERE name = 'money'");
        st.bind(1, static_cast<std::int64_t>(money));
        ASSERT_EQ(st.exec(), 1);
    }

    FactoryManager& floor() { return *FactoryManager::Find(*world); }
    PlayerData& player() { return *G::O->PlayerData; }
    std::int64_t money() { return static_cast<std::int64_t>(player().money); }

    // The placed top-level building on a tile, else null.
    BeltHandler* buildingAt(int col, int row) {
        const glm::vec3 at = tileCentre(col, row);
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>()) {
            if (!b->isPlaced || b->gameObject().parent()) continue;
            glm::vec3 p = b->transform().position();
            if (std::abs(p.x - at.x) < 1.0f && std::abs(p.z - at.z) < 1.0f) return b;
        }
        return nullptr;
    }

    // Select and demolish, as the HUD's demolish button does.
    void demolish(int col, int row) {
        BeltHandler* b = buildingAt(col, row);
        ASSERT_NE(b, nullptr) << "nothing to demolish at " << col << "," << row;
        floor().selectedObject = b;
        floor().RemoveBuilding();
        run(0.3);
    }

    // Buy, put the ghost on its tile with its yaw, confirm: what the build menu, the drag and the
    // build button do.
    BeltHandler* build(const Piece& p) {
        FactoryManager::BuildWorkshop(p.dictID, p.kind, 10);
        FactoryManager& fm = floor();
        engine::GameObject* ghost = fm.currentBelt.get();
        if (!ghost) {
            ADD_FAILURE() << "no ghost for " << p.dictID << "/" << p.kind;
            return nullptr;
        }
        ghost->transform().setEulerAngles({0.0f, p.yaw, 0.0f});
        CellSnapper* tile = fm.TileAt(tileCentre(p.col, p.row));
        if (!tile) {
            ADD_FAILURE() << "no tile at " << p.col << "," << p.row;
            return nullptr;
        }
        fm.PutGhostOn(*tile);
        fm.UpdateCurrentBeltPlacementHighlight();
        fm.Build();
        // The button guard, then the building's first frame.
        run(0.3);
        BeltHandler* b = buildingAt(p.col, p.row);
        EXPECT_NE(b, nullptr) << "not placed: " << p.dictID << "/" << p.kind << " at " << p.col << ","
                              << p.row;
        EXPECT_FALSE(FactoryManager::inConstructionMode);
        return b;
    }

    WorkshopHandler* stationOf(int dictID) {
        for (WorkshopHandler* w : world->findObjectsOfType<WorkshopHandler>())
            if (w->dictID == dictID && w->isPlaced && !w->gameObject().parent()) return w;
        return nullptr;
    }

    int producedOf(int dictID) {
        WorkshopHandler* w = stationOf(dictID);
        if (!w) return -1;
        auto row = player().GetBuilding(w->UID);
        return row ? row->produced : -1;
    }
};

// The line, on the first factory's open floor (columns 0..5; row 12 lies under the entrances, entrance
// 1 feeds column 0 with metal bricks; the exit takes from the left edge of tile 0,0). Splitters with
// one linked output serve as turns.
//   column 0: metal in, body press, welding, assembly, painting, down to the body pillar of the
//             body-and-motor station; lower down the default line's belts carry the car to the exit.
//   column 1: metal across, the motor press, the engine down to the motor side of the
//             motor-and-suspension station; the body-and-motor station; the car's way back.
//   column 2: metal across, suspension press, wheels, motor and suspension, the chassis pillar; the
//             car leaves it down through final assembly and the scanner.
const std::vector<Piece> kLine = {
    // The car's way out, built first so that every later building finds its neighbour below.
    {-1, BT::Cross, 0, 4, kLeft},
    {-1, BT::Simple, 0, 2, kDown},
    {-1, BT::Simple, 1, 4, kLeft},
    {-1, BT::Cross, 2, 4, kDown},
    {13, BT::Simple, 2, 5, kDown},
    {10, BT::Simple, 2, 6, kDown},
    // The body and the chassis meet.
    {9, BT::Simple, 1, 7, kDown},
    // Body line.
    {4, BT::Simple, 0, 8, kDown},
    {3, BT::Simple, 0, 9, kDown},
    {2, BT::Simple, 0, 10, kDown},
    {1, BT::Simple, 0, 11, kDown},
    // Chassis and engine.
    {7, BT::Simple, 2, 8, kDown},
    {8, BT::Simple, 2, 9, kDown},
    {6, BT::Simple, 2, 10, kDown},
    {-1, BT::Simple, 1, 9, kDown},
    {5, BT::Simple, 1, 10, kDown},
    // Metal from entrance 1: down column 0, across to columns 1 and 2.
    {-1, BT::Cross, 2, 11, kRight},
    {-1, BT::Cross, 1, 11, kDown},
    {-1, BT::Cross, 1, 12, kRight},
    {-1, BT::Cross, 0, 12, kDown},
};

// The price of a finished car of body 1 with suspension 1 and engine 1, by the rules of the stations
// and the rows of Car_Parts: body parts and the chassis set their price stage by stage, the engine
// and the stage-8 rows are added to the chassis, body and chassis are joined at the price factor,
// final assembly adds the stage-10 rows, the scanner keeps the price.
int expectedCarPrice(DataManager& design) {
    auto last = [&](int stage, int car) {
        int price = 1;
        for (auto& r : design.GetTableData<DictTypes::Car_Parts>())
            if (r->Stage == stage && r->Car == car) price = r->Price;
        return price;
    };
    auto sum = [&](int stage, int car) {
        int total = 0;
        for (auto& r : design.GetTableData<DictTypes::Car_Parts>())
            if (r->Stage == stage && r->Car == car) total += r->Price;
        return total;
    };
    const int body = last(4, 1);
    const int chassis = last(6, 1) + last(7, 1) + sum(8, 1);
    double joined = body + chassis;
    for (auto& f : design.GetTableData<DictTypes::Car_price_factor>())
        if (f->body == 1 && f->suspention == 1 && f->motor == 1) {
            joined *= f->coefficient / 100.0;
            break;
        }
    return static_cast<int>(joined) + sum(10, 1);
}

TEST_F(FullLineTest, ALineBuiltThroughTheBuildMenuMakesCarsThatAreSoldAtTheExit) {
    // First run on a fresh folder: the player database and the default line are made.
    ASSERT_TRUE(startGame());
    world.reset();
    grantMoney(kGrantedMoney);

    ASSERT_TRUE(startGame());
    ASSERT_EQ(money(), kGrantedMoney);
    // The default line's belts where this line goes.
    for (int row : {4, 7, 8, 9, 10, 11, 12})
        demolish(0, row);
    for (const Piece& p : kLine)
        ASSERT_NE(build(p), nullptr);
    const std::vector<int> stations = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
    for (int id : stations) {
        WorkshopHandler* w = stationOf(id);
        ASSERT_NE(w, nullptr) << "station " << id;
        EXPECT_GT(w->UID, 0);
        ASSERT_NE(player().GetBuilding(w->UID), nullptr) << "station " << id;
    }

    // Watch the cars: every finished car by name with its price, and the labels the exit shows.
    DataManager& design = *G::O->Dictionary;
    const int carPrice = expectedCarPrice(design);
    std::map<std::string, int> finished;
    std::vector<int> exitLabels;
    std::vector<engine::Ref<FlyingCoin>> seenLabels;
    BeltHandler* exitBuilding = nullptr;
    for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
        if (b->isExit) exitBuilding = b;
    ASSERT_NE(exitBuilding, nullptr);
    const glm::vec3 exitAt = exitBuilding->transform().position();
    std::function<void()> perTick;
    auto watch = [&](double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0)); i < n; ++i) {
            world->tick();
            if (perTick) perTick();
            for (auto& r : FactoryManager::beltItems)
                if (BeltItem* it = r.get(); it && it->stage == 11)
                    finished[it->gameObject().name()] = it->price;
            for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>()) {
                bool known = false;
                for (auto& s : seenLabels)
                    known = known || s.get() == c;
                if (known) continue;
                seenLabels.emplace_back(c);
                glm::vec3 at = c->transform().position();
                if (std::abs(at.x - exitAt.x) < 1.0f && std::abs(at.z - exitAt.z) < 1.0f)
                    exitLabels.push_back(c->value);
            }
            std::erase_if(seenLabels, [](const engine::Ref<FlyingCoin>& r) { return !r; });
        }
    };

    engine::LogCapture log;
    watch(300.0);
    ASSERT_GE(finished.size(), 3u) << "cars finished in five minutes";
    for (auto& [name, price] : finished)
        EXPECT_EQ(price, carPrice) << name;
    // The exit sold each finished car that reached it at its price, raised by the manager's share.
    const int sale = static_cast<int>(player().updateProfit(carPrice));
    const auto sales = std::count(exitLabels.begin(), exitLabels.end(), sale);
    EXPECT_GE(sales, static_cast<long>(finished.size()) - 1); // the last one may still be on its way
    // Each station counted every run: the scanner one per finished car.
    for (int id : stations)
        EXPECT_GT(producedOf(id), 0) << "station " << id;
    EXPECT_GE(producedOf(13), static_cast<int>(finished.size()) - 1);
    EXPECT_LE(producedOf(13), static_cast<int>(finished.size()));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);

    // A station that reaches its durability breaks on its next run ("Damage1"); the HUD's technician
    // repairs it at once for a fee (run count back to 0), and the line goes on.
    WorkshopHandler* welding = stationOf(2);
    auto row = player().GetBuilding(welding->UID);
    row->produced = welding->durability - 1;
    G::O->Metrics->UpdateRowData(row);
    const int damageSounds = audio->countEvents("playOneShot Damage1");
    watch(30.0);
    EXPECT_EQ(audio->countEvents("playOneShot Damage1"), damageSounds + 1);
    EXPECT_TRUE(log.contains("questEvent typeValue = 8")); // the repair
    EXPECT_FALSE(welding->isBroken);
    EXPECT_LT(producedOf(2), 5);

    // The body press switched to the sedan through its buildings row: a sedan needs seats, so final
    // assembly refuses it (wrong part) and the line backs up.
    WorkshopHandler* press = stationOf(1);
    auto pressRow = player().GetBuilding(press->UID);
    pressRow->product_dict_id = 2;
    G::O->Metrics->UpdateRowData(pressRow);
    FactoryManager::UpdateWorkshopLevel(1, press->UID);
    EXPECT_EQ(press->productPrefab, "Sedan");
    WorkshopHandler* final = stationOf(10);
    std::map<int, bool> overloaded;
    perTick = [&] {
        for (int id : stations)
            if (WorkshopHandler* w = stationOf(id);
                w && w->isOverloaded && w->overloadSign && w->overloadSign->activeSelf())
                overloaded[id] = true;
    };
    for (int i = 0; i < 40 && !final->isWrongPart; ++i)
        watch(5.0);
    ASSERT_TRUE(final->isWrongPart);
    std::string wrongCar;
    for (auto& r : FactoryManager::beltItems)
        if (BeltItem* it = r.get(); it && it->stage == 9 && it->bodyType == 2)
            wrongCar = it->gameObject().name();
    ASSERT_FALSE(wrongCar.empty());
    watch(120.0);
    EXPECT_TRUE(final->isWrongPart);
    // The engines pile up in front of the blocked motor-and-suspension station: the motor press is
    // overloaded, with its sign.
    EXPECT_TRUE(overloaded[5]);
    perTick = nullptr;

    // Back to the hatchback; the player takes the sedans away (the wrong-part popup's button) and the
    // line runs again.
    pressRow->product_dict_id = 1;
    G::O->Metrics->UpdateRowData(pressRow);
    FactoryManager::UpdateWorkshopLevel(1, press->UID);
    for (int round = 0; round < 10; ++round) {
        std::vector<std::string> sedans;
        for (auto& r : FactoryManager::beltItems)
            if (BeltItem* it = r.get(); it && it->bodyType == 2) sedans.push_back(it->gameObject().name());
        for (const std::string& name : sedans)
            FactoryManager::RemovePart(name);
        watch(10.0);
    }
    EXPECT_FALSE(final->isWrongPart);
    const std::size_t carsBefore = finished.size();
    watch(120.0);
    EXPECT_GT(finished.size(), carsBefore);
    for (int id : stations)
        EXPECT_FALSE(stationOf(id)->isOverloaded) << id;
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
}

} // namespace
