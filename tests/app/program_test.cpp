// Drives the real program headless, as a tester would from the shell.
#include <SDL_image.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    int code;
    std::string output;
};

Run runProgram(const std::string& args) {
    std::string cmd = std::string(CF_CARFACTORY) + " " + args + " 2>&1";
    Run r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct ProgramTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("carfactory-program-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string headless(const std::string& extra) const {
        return "--headless --seed 7 --data-dir " + path("data") + " " + extra;
    }
};

} // namespace

TEST_F(ProgramTest, RunsGameSecondsAndDumpsTheState) {
    auto r = runProgram(headless("--seconds 2 --time-scale 2 --dump-state " + path("state.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(std::ifstream(path("state.json")));
    EXPECT_EQ(state["engine"]["frame"], 60);               // two game seconds at twice the speed
    EXPECT_EQ(state["engine"]["activeScene"], "Factory2"); // through "Main" and the loading scene
    EXPECT_FALSE(state["engine"]["objects"].empty());
}

TEST_F(ProgramTest, ScreenshotShowsTheScene) {
    auto r = runProgram(headless("--seconds 5 --screenshot " + path("shot.png")));
    ASSERT_EQ(r.code, 0) << r.output;
    SDL_Surface* s = IMG_Load(path("shot.png").c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::set<Uint32> colours;
    auto* px = static_cast<Uint32*>(rgba->pixels);
    for (int i = 0; i < rgba->w * rgba->h; i += 7)
        colours.insert(px[i]);
    EXPECT_GT(colours.size(), 8u); // floor, belts, cars and the label, not a blank frame
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST_F(ProgramTest, ScriptTapsReachTheGame) {
    // Close the two popups a new factory opens, then the HUD's money button opens the store.
    write("tap.txt", "wait 3\ntap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 1.5\n"
                     "tap-ui FactoryUI/Popups/LayoutCenter/NewCompany/CloseButton\nwait 1.5\n"
                     "tap-ui FactoryUI/HUD/TopBar/Money\nwait 0.5\nexpect-log RATIO:\ndump " +
                         path("d.json") + "\n");
    auto r = runProgram(headless("--script " + path("tap.txt")));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(path("d.json")));
}

TEST_F(ProgramTest, AnOpenPopupKeepsTapsOffTheFloor) {
    // The first entrance, on the offscreen 540 x 960 screen.
    const std::string gate = "tap 90 188\nwait 1\n";
    write("lock.txt", "wait 3\n" + gate +
                          "tap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 1.5\n" +
                          "tap-ui FactoryUI/Popups/LayoutCenter/NewCompany/CloseButton\nwait 1.5\n" + gate);
    auto r = runProgram(headless("--script " + path("lock.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    // The gate popup opens only after both first popups have played their hide animation.
    size_t hidden = r.output.find("WindowFullscreenHide");
    ASSERT_NE(hidden, std::string::npos) << r.output;
    hidden = r.output.find("WindowFullscreenHide", hidden + 1);
    ASSERT_NE(hidden, std::string::npos) << r.output;
    size_t gateOpened = r.output.find("ShowGateUpgrade: 1");
    ASSERT_NE(gateOpened, std::string::npos) << r.output;
    EXPECT_GT(gateOpened, hidden);
    EXPECT_EQ(r.output.find("ShowGateUpgrade", gateOpened + 1), std::string::npos);
}

TEST_F(ProgramTest, ALineBuiltThroughTheMenuIsFoundAgainAfterARestart) {
    // Buy a belt for the tile x -15, z 55 and a body press for the free tile x -35, z 45 of the
    // default line, each through the build menu, a tap on the tile and the confirm button.
    auto buy = [](const std::string& item, const std::string& tile) {
        return "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 0.5\n"
               "tap-ui FactoryUI/Popups/LayoutCenter/Construction/Scroll/Content/" +
               item + "\nwait 1.5\ntap " + tile +
               "\nwait 0.5\ntap-ui FactoryUI/HUD/ConstructionBar/Confirm\nwait 1\n";
    };
    write("build.txt", "wait 3\ntap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 1.5\n"
                       "tap-ui FactoryUI/Popups/LayoutCenter/NewCompany/CloseButton\nwait 1.5\n" +
                           buy("Item-1", "180 637") + buy("Item1", "90 682") + "dump " + path("first.json") +
                           "\n");
    write("again.txt", "wait 3\ndump " + path("second.json") + "\n");
    auto database = [&] {
        SQLite::Database db(path("data/metrics.bytes"));
        std::string text =
            db.execAndGet("SELECT text FROM Variables WHERE name = 'factory_save_data'").getString();
        SQLite::Statement rows(db,
                               "SELECT UID, workshop_dict_id, product_dict_id FROM buildings ORDER BY UID");
        std::vector<std::vector<int>> stations;
        while (rows.executeStep())
            stations.push_back(
                {rows.getColumn(0).getInt(), rows.getColumn(1).getInt(), rows.getColumn(2).getInt()});
        return std::pair{text, stations};
    };
    auto r = runProgram(headless("--script " + path("build.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto [layout, stations] = database();
    auto first = nlohmann::json::parse(std::ifstream(path("first.json")))["factory"]["buildings"];
    // Twelve default buildings, the three entrances and the exit, and the two bought ones.
    ASSERT_EQ(first.size(), 18u) << first.dump();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0][1], 1); // the body press has its row

    r = runProgram(headless("--script " + path("again.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto second = nlohmann::json::parse(std::ifstream(path("second.json")))["factory"]["buildings"];
    EXPECT_EQ(second, first);
    auto [layoutAgain, stationsAgain] = database();
    // The reloaded layout was saved again, byte-identical.
    EXPECT_NE(r.output.find("savedInfo: " + layout), std::string::npos);
    EXPECT_EQ(layoutAgain, layout);
    EXPECT_EQ(stationsAgain, stations);
    EXPECT_NE(r.output.find("checkForDouble True"), std::string::npos);
}

TEST_F(ProgramTest, PickingABuildingInMassDeleteLeavesTheViewWhereItWas) {
    // A 2.5 s press on the free tile (3, 6), then a tap on the belt beside it in the first column,
    // on the offscreen 540 x 960 screen.
    write("mass.txt", "wait 3\ntap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 1.5\n"
                      "tap-ui FactoryUI/Popups/LayoutCenter/NewCompany/CloseButton\nwait 1.5\ndump " +
                          path("before.json") +
                          "\ndrag 225 502 225 502 2.5\nwait 0.5\ntap 90 502\nwait 0.5\n"
                          "expect-log SetGUIMode: MassDelete\ndump " +
                          path("after.json") + "\n");
    auto r = runProgram(headless("--script " + path("mass.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto camera = [&](const std::string& file) {
        return nlohmann::json::parse(std::ifstream(path(file)))["engine"]["camera"];
    };
    ASSERT_TRUE(camera("before.json").is_object());
    EXPECT_EQ(camera("after.json"), camera("before.json"));
}

TEST_F(ProgramTest, BadInputGetsAClearMessageAndNonZeroExit) {
    write("bad.txt", "wait 1\nlaunch rocket\n");
    write("fails.txt", "wait 0.1\nexpect-log nothing like this\n");
    write("file-not-folder", "x");
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"--frobnicate", 2, "--help"},
        {headless("--script " + path("bad.txt")), 2, "script line 2: unknown command 'launch'"},
        {headless("--script " + path("fails.txt")), 1, "script line 2: the log has no line containing"},
        {"--headless --seconds 0 --data-dir " + path("file-not-folder"), 2, path("file-not-folder")},
    };
    for (const auto& c : cases) {
        auto r = runProgram(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}
