// The real game, headless, as the program runs it: a game year (twelve months of 60 s) of the
// default floor, of the line of every station kind and of a floor with a belt on every tile, each
// loaded from the player's saved layout at start; and one frame of those floors with the HUD and the
// build menu open, drawn in the software renderer at 1080 x 1920.
//
// The data folders are made once per process (the line is bought through the build menu's calls)
// and copied for every run, so each year starts from the same saved game.
#include "app/frame.hpp"
#include "engine/audio/audio_service.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw.hpp"
#include "game/factory/layout_save.hpp"
#include "tests/game/scenes/every_station_line.hpp"
#include "tests/game/scenes/game_start_fixture.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;
using cftest::Piece;

constexpr int kYearTicks = 12 * 60 * 60;
constexpr int kFrameWidth = 1080;
constexpr int kFrameHeight = 1920;

enum Floor { kDefaultFloor, kEveryStationLine, kBeltOnEveryTile };

const char* floorName(int floor) {
    switch (floor) {
    case kEveryStationLine:
        return "every station line";
    case kBeltOnEveryTile:
        return "belt on every tile";
    default:
        return "default floor";
    }
}

// The game's start-up and the build menu's calls of the scenario tests, outside a test.
class Game : public cftest::GameStartFixture {
public:
    Game(fs::path folder, bool keep) : GameStartFixture(std::move(folder), keep) {}
    void TestBody() override {}

    using GameStartFixture::build;
    using GameStartFixture::clearDefaultLine;
    using GameStartFixture::grantMoney;
    using GameStartFixture::openGates;
    using GameStartFixture::openZones;
    using GameStartFixture::run;
    using GameStartFixture::SetUp;
    using GameStartFixture::startGame;
    using GameStartFixture::TearDown;
    using GameStartFixture::world;

    // A start on a copy of a prepared data folder.
    bool startFrom(const fs::path& prepared) {
        SetUp();
        engine::Random::seed(1);
        fs::copy(prepared, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return startGame();
    }

    // What the program's headless loop does each tick.
    void tick() {
        world->tick();
        engine::audio().update(world->time().unscaledDeltaTime);
    }

    int buildings() {
        int n = 0;
        for (BeltHandler* b : world->findObjectsOfType<BeltHandler>())
            if (b->isPlaced && !b->gameObject().parent()) ++n;
        return n;
    }

    // A tap on a UI object by its path, as the script's tap-ui does; false when it is not there.
    bool tapUi(const std::string& path) {
        const auto at = engine::locateUi(*world, path);
        if (!at) return false;
        engine::Input::instance().pointerDown(at->x, at->y);
        tick();
        engine::Input::instance().pointerUp(at->x, at->y);
        tick();
        run(1.5);
        return true;
    }
};

fs::path preparedFolder(int floor) {
    return fs::temp_directory_path() /
           ("carfactory-bench-game-" + std::to_string(::getpid()) + "-" + std::to_string(floor));
}

// The prepared folders go when the program ends.
struct PreparedFolders {
    std::set<int> floors;
    ~PreparedFolders() {
        for (int floor : floors)
            fs::remove_all(preparedFolder(floor));
    }
};

// The saved layout with a straight belt on every free tile right of the default line's column.
void fillWithBelts(const fs::path& folder) {
    SQLite::Database db((folder / "metrics.bytes").string(), SQLite::OPEN_READWRITE);
    SQLite::Statement read(db, "SELECT text FROM Variables WHERE name = 'factory_save_data'");
    SaveGameStruct s;
    if (read.executeStep()) SaveGameStruct::FromJson(read.getColumn(0).getString(), s);
    int uid = 0;
    for (int id : s.UID)
        uid = std::max(uid, id);
    for (int col = 1; col < 14; ++col)
        for (int row = 0; row < 13; ++row) {
            const glm::vec3 at = cftest::tileCentre(col, row);
            s.buildingID.push_back(BeltHandler::Simple);
            s.UID.push_back(++uid);
            s.position.push_back({at.x * 10000.0, 0.0, at.z * 10000.0});
            s.rotation.push_back(static_cast<int>(cftest::kDown) * 10000);
        }
    SQLite::Statement write(db, "UPDATE Variables SET text = ? WHERE name = 'factory_save_data'");
    write.bind(1, s.ToJson());
    write.exec();
}

// Makes the data folder of a floor once; empty when the game could not be set up.
fs::path prepare(int floor) {
    static PreparedFolders prepared;
    const fs::path folder = preparedFolder(floor);
    if (prepared.floors.count(floor)) return folder;
    engine::setConsoleLogLevel(engine::LogLevel::Error);
    Game game(folder, true);
    game.SetUp();
    engine::Random::seed(1);
    bool ok = game.startGame();
    if (ok && floor != kDefaultFloor) {
        game.world.reset();
        game.grantMoney(10'000'000);
        game.openZones();
        game.openGates({1, 2, 3});
        if (floor == kBeltOnEveryTile) fillWithBelts(folder);
        ok = game.startGame();
        if (ok && floor == kEveryStationLine) {
            game.clearDefaultLine();
            for (const Piece& p : cftest::everyStationLine())
                ok = ok && game.build(p) != nullptr;
            game.run(1.0);
        }
    }
    game.world.reset();
    game.TearDown();
    if (!ok || ::testing::Test::HasFailure()) {
        fs::remove_all(folder);
        return {};
    }
    prepared.floors.insert(floor);
    return folder;
}

void BM_GameYear(benchmark::State& state) {
    const int floor = static_cast<int>(state.range(0));
    const fs::path prepared = prepare(floor);
    if (prepared.empty()) {
        state.SkipWithError("the game could not be set up");
        return;
    }
    int buildings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game(prepared.string() + "-run", false);
        if (!game.startFrom(prepared)) {
            state.SkipWithError("the game did not start");
            return;
        }
        buildings = game.buildings();
        state.ResumeTiming();
        for (int i = 0; i < kYearTicks; ++i)
            game.tick();
        state.PauseTiming();
        game.world.reset();
        game.TearDown();
        state.ResumeTiming();
    }
    state.counters["buildings"] = buildings;
    state.SetLabel(floorName(floor));
}
BENCHMARK(BM_GameYear)
    ->Arg(kDefaultFloor)
    ->Arg(kEveryStationLine)
    ->Arg(kBeltOnEveryTile)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A frame after a minute of play, the start's popups closed and the build menu opened from the HUD.
void BM_GameFrameWithBuildMenu(benchmark::State& state) {
    const int floor = static_cast<int>(state.range(0));
    const fs::path prepared = prepare(floor);
    if (prepared.empty()) {
        state.SkipWithError("the game could not be set up");
        return;
    }
    Game game(prepared.string() + "-frame", false);
    if (!game.startFrom(prepared)) {
        state.SkipWithError("the game did not start");
        return;
    }
    engine::Input::instance().setScreenSize(kFrameWidth, kFrameHeight);
    game.run(60.0);
    // The founding, then the newspapers and tutorial pages that follow it, until none comes.
    game.tapUi("FactoryUI/Popups/LayoutCenter/NewCompany/ChooseButton");
    // A closed window stays until its hide animation ends; the loop ends when none is left.
    for (int i = 0; i < 30; ++i) {
        const bool open = game.tapUi("FactoryUI/Popups/LayoutCenter/Newspaper/Page/CloseButton") ||
                          game.tapUi("FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton");
        if (!open) break;
        game.run(1.0);
    }
    if (!game.tapUi("FactoryUI/HUD/BottomBar/BuildButton") ||
        !engine::findUi(*game.world, "FactoryUI/Popups/LayoutCenter/Construction")) {
        state.SkipWithError("the build menu did not open");
        return;
    }
    if (engine::findUi(*game.world, "FactoryUI/Popups/LayoutCenter/Newspaper") ||
        engine::findUi(*game.world, "FactoryUI/Popups/LayoutCenter/Tutorial")) {
        state.SkipWithError("a window stayed open under the build menu");
        return;
    }
    auto renderer = engine::Renderer::createOffscreen(kFrameWidth, kFrameHeight);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    renderer->setDataRoot(CF_DATA_OUT);
    for (auto _ : state) {
        app::drawFrame(*renderer, *game.world);
        renderer->endFrame();
    }
    state.counters["buildings"] = game.buildings();
    state.SetLabel(floorName(floor));
    game.world.reset();
    game.TearDown();
}
BENCHMARK(BM_GameFrameWithBuildMenu)
    ->Arg(kEveryStationLine)
    ->Arg(kBeltOnEveryTile)
    ->Unit(benchmark::kMillisecond);

} // namespace
