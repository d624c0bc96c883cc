// The game's real start-up, headless, on a data folder of its own, and the build menu's calls that
// lay a line on the first factory's floor: shared by the scenario tests.
#pragma once

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/events.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/player/player_data.hpp"
#include "game/scenes/game_scenes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cftest {

namespace fs = std::filesystem;

constexpr float kDown = 180.0f; // flows -Z
constexpr float kRight = 90.0f; // flows +X
constexpr float kLeft = 270.0f; // flows -X

// The centre of floor tile (column, row) of the factory scenes.
inline glm::vec3 tileCentre(int col, int row) {
    return {-35.0f + 10.0f * static_cast<float>(col), 0.0f, 25.0f + 10.0f * static_cast<float>(row)};
}

// One purchase of the build menu: a station (dictID above 0) or a conveyor piece (dictID -1 and its
// kind), put with its yaw on the tile (column, row) of the floor.
struct Piece {
    int dictID;
    BeltHandler::BeltType kind;
    int col, row;
    float yaw;
};

// A fresh player data folder for the test, with the built data as the program's own.
class DataFolderTest : public ::testing::Test {
protected:
    explicit DataFolderTest(fs::path folder, bool keepAfterRun = false)
        : dir(std::move(folder)), keep(keepAfterRun) {}

    // A folder under the temporary directory, unique to this process.
    static fs::path tempDataDir(const std::string& name) {
        return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    }

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Paths::setPersistentDataPathOverride(dir.string());
        engine::Paths::setApplicationDataPathOverride(CF_DATA_OUT);
    }
    void TearDown() override {
        engine::Paths::setPersistentDataPathOverride("");
        engine::Paths::setApplicationDataPathOverride("");
        if (!keep) fs::remove_all(dir);
    }

    fs::path dir;
    bool keep;
};

class GameStartFixture : public DataFolderTest {
protected:
    using DataFolderTest::DataFolderTest;

    std::unique_ptr<engine::World> world;
    engine::RecordingAudio* audio = nullptr;
    double clock = 0; // game seconds run since the last start

    void TearDown() override {
        world.reset();
        engine::setAudio(nullptr);
        DataFolderTest::TearDown();
    }

    // The program's start-up, headless: input, UI events, physics, the recording audio and the
    // game's scenes, with the launch scene loading.
    void launch(GameSetup setup = {}) {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Input::install(*world);
        engine::UiEventSystem::install(*world);
        engine::Physics::install(*world);
        engine::Input::instance().setScreenSize(540, 960);
        auto recorder = std::make_unique<engine::RecordingAudio>();
        audio = recorder.get();
        engine::setAudio(std::move(recorder));
        registerGameScenes(*world, std::move(setup));
        world->scenes().loadScene(kLaunchScene);
        clock = 0;
    }

    // The start-up through to the first factory's floor, and its first second.
    bool startGame() {
        launch();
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
        clock += seconds;
    }

    // Written into the player database between two starts (the game not running).
    void grantMoney(std::int64_t money) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        SQLite::Statement st(db, "UPDATE Variables SET number = ? WHERE name = 'money'");
        st.bind(1, static_cast<std::int64_t>(money));
        ASSERT_EQ(st.exec(), 1);
    }
    // Zones of the first factory, as bought.
    void openZones(const std::vector<int>& zones = {1, 2, 3}) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        for (int zone : zones) {
            SQLite::Statement st(db, "INSERT INTO opened_zones (factory, zone_id) VALUES (0, ?)");
            st.bind(1, zone);
            ASSERT_EQ(st.exec(), 1);
        }
    }

    // Entrance gates of the first factory, as bought, at a level; a gate already open is raised to it.
    void openGates(const std::vector<int>& gates, int level = 1) {
        SQLite::Database db((dir / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
        for (int gate : gates) {
            SQLite::Statement up(db, "UPDATE entrance_gates SET level = ? WHERE factory = 0 AND gate_id = ?");
            up.bind(1, level);
            up.bind(2, gate);
            if (up.exec() > 0) continue;
            SQLite::Statement st(db, "INSERT INTO entrance_gates (level, factory, gate_id) VALUES (?, 0, ?)");
            st.bind(1, level);
            st.bind(2, gate);
            ASSERT_EQ(st.exec(), 1);
        }
    }

    // A tap on a placed building, as the floor takes it, and the opening of what it opens.
    void tapBuilding(BeltHandler& b) {
        floor().HandleTap(b.gameObject());
        run(1.0);
    }
    // A tap on a button of the interface by its path from the canvas, and its action 0.2 s later.
    void tapUi(const std::string& path) {
        engine::GameObject* b = world->find("FactoryUI")->findChild(path.substr(path.find('/') + 1));
        ASSERT_NE(b, nullptr) << path;
        engine::PointerEventData e;
        engine::uiExecute<engine::IPointerDownHandler>(
            b, [&](engine::IPointerDownHandler& h) { h.onPointerDown(e); });
        engine::uiExecute<engine::IPointerUpHandler>(b,
                                                     [&](engine::IPointerUpHandler& h) { h.onPointerUp(e); });
        run(0.3);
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
    BeltHandler* build(const Piece& p, int price = 10) {
        FactoryManager::BuildWorkshop(p.dictID, p.kind, price);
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

    // The default line goes: a test line takes its tiles.
    void clearDefaultLine() {
        for (int row : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            demolish(0, row);
    }

    // The runs counted in the buildings row of the placed station of a kind; -1 without one.
    int producedOf(int dictID) {
        WorkshopHandler* w = stationOf(dictID);
        if (!w) return -1;
        auto row = player().GetBuilding(w->UID);
        return row ? row->produced : -1;
    }

    // What the body press makes, as its research window sets it.
    void pressBody(int body) {
        WorkshopHandler* press = stationOf(1);
        ASSERT_NE(press, nullptr);
        auto row = player().GetBuilding(press->UID);
        ASSERT_NE(row, nullptr);
        row->product_dict_id = body;
        G::O->Metrics->UpdateRowData(row);
        FactoryManager::UpdateWorkshopLevel(1, press->UID);
    }

    WorkshopHandler* stationOf(int dictID) {
        for (WorkshopHandler* w : world->findObjectsOfType<WorkshopHandler>())
            if (w->dictID == dictID && w->isPlaced && !w->gameObject().parent()) return w;
        return nullptr;
    }
};

} // namespace cftest
