// Drives the real program headless, as a tester would from the shell.
#include "tests/support/test_backend.hpp"

#include <SDL_image.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

namespace {

// The names of the objects in a state dump.
int objectsNamed(const nlohmann::json& state, const std::string& name) {
    int n = 0;
    for (const auto& o : state["engine"]["objects"])
        n += o["name"] == name ? 1 : 0;
    return n;
}

std::string gatewayReply(const std::string& data) {
    return nlohmann::json{{"result", 1}, {"data", data}}.dump();
}

} // namespace

TEST_F(ProgramTest, WithoutABackendTheGameSaysSoOnceAndSendsNothing) {
    auto r = runProgram(headless("--seconds 3"));
    ASSERT_EQ(r.code, 0) << r.output;
    size_t first = r.output.find("backend not configured");
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("backend not configured", first + 1), std::string::npos);
    EXPECT_EQ(r.output.find("REQUEST:"), std::string::npos);

    r = runProgram(headless("--seconds 1 --backend http://example.org/quill/"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("plain http is accepted for a loopback address only"), std::string::npos)
        << r.output;
}

TEST_F(ProgramTest, ABackendRegistersTheNewPlayerThenTakesTheProgressAndOffersTheWelcomeBack) {
    testing_backend::TestBackend backend;
    backend.script({200, gatewayReply(R"({"action":"registerUser","id":4711})")});
    auto r = runProgram(headless("--seconds 3 --backend " + backend.baseUrl()));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(backend.requests().size(), 1u) << r.output;
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(testing_backend::decodeForm(backend.requests()[0].body),
              (Fields{{"action", "registerUser"}, {"init_version", "1.0.0"}}));
    {
        SQLite::Database db(path("data/metrics.bytes"));
        EXPECT_EQ(db.execAndGet("SELECT number FROM Variables WHERE name = 'id'").getInt(), 4711);
    }

    // The second start uploads the progress; the backend says the player was away two hours. A
    // dump every half second shows when the floor starts and when the offer opens.
    backend.setDefault({200, gatewayReply(R"({"action":"getUserData","sync_diff":120})")});
    std::string script;
    const int dumps = 24;
    for (int i = 0; i < dumps; ++i)
        script += "wait 0.5\ndump " + path("d" + std::to_string(i) + ".json") + "\n";
    write("again.txt", script);
    r = runProgram(headless("--script " + path("again.txt") + " --backend " + backend.baseUrl()));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_EQ(backend.requests().size(), 2u) << r.output;

    const auto upload = testing_backend::decodeForm(backend.requests()[1].body);
    std::vector<std::string> names;
    for (const auto& f : upload)
        names.push_back(f.first);
    std::vector<std::string> expected = {"action",
                                         "id",
                                         "money",
                                         "ads_income",
                                         "source",
                                         "username",
                                         "platform",
                                         "lang",
                                         "quests_completed1",
                                         "quests_completed2",
                                         "quests_completed3",
                                         "new_quests_completed1",
                                         "new_quests_completed2",
                                         "new_quests_completed3",
                                         "nickname_showed",
                                         "nickname_closed",
                                         "first_conveyor",
                                         "first_workshop",
                                         "first_build_workshop_window",
                                         "first_quest_reward",
                                         "second_workshop",
                                         "active_quest",
                                         "tutorial_last",
                                         "income_highscore",
                                         "game_year",
                                         "version"};
    for (int n = 1; n <= 10; ++n)
        expected.push_back("challenge_stats_" + std::to_string(n));
    EXPECT_EQ(names, expected);
    const std::map<std::string, std::string> values(upload.begin(), upload.end());
    EXPECT_EQ(values.at("action"), "getUserData");
    EXPECT_EQ(values.at("id"), "4711");
    EXPECT_EQ(values.at("money"), "2000");
    EXPECT_EQ(values.at("ads_income"), "0");
    EXPECT_EQ(values.at("source"), "");
    EXPECT_EQ(values.at("platform"), "Kardo");
    EXPECT_FALSE(values.at("lang").empty());
    EXPECT_EQ(values.at("game_year"), "2022");
    EXPECT_EQ(values.at("challenge_stats_1"), "");

    double floorAt = -1, offerAt = -1;
    nlohmann::json last;
    for (int i = 0; i < dumps; ++i) {
        last = nlohmann::json::parse(std::ifstream(path("d" + std::to_string(i) + ".json")));
        const double t = last["engine"]["time"];
        if (floorAt < 0 && objectsNamed(last, "FactoryManager") > 0) floorAt = t;
        if (offerAt < 0 && objectsNamed(last, "IdleBonus") > 0) offerAt = t;
    }
    ASSERT_GE(floorAt, 0);
    ASSERT_GE(offerAt, 0) << r.output;
    // Dumps every half second: four seconds after the floor's start, give or take one step.
    EXPECT_GE(offerAt - floorAt, 3.4);
    EXPECT_LE(offerAt - floorAt, 4.6);
    EXPECT_EQ(objectsNamed(last, "IdleBonus"), 1) << "offered once";
    EXPECT_NE(r.output.find("sync_diff_value: 120"), std::string::npos);
}
