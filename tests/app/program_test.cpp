// Drives the real program headless, as a tester would from the shell.
#include "tests/support/test_backend.hpp"

#include <SDL_image.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A new factory's first popups closed as a player closes them: the founding (an empty name founds
// "Player" with a random brand), the founding newspaper, the tutorial page it opens and the line's page
// that follows once it is closed. After the last wait every window is gone and the floor takes taps.
const std::string kFoundingClosed =
    "tap-ui FactoryUI/Popups/LayoutCenter/NewCompany/ChooseButton\nwait 1\n"
    "tap-ui FactoryUI/Popups/LayoutCenter/Newspaper/Page/CloseButton\nwait 1\n"
    "tap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 3\n"
    "tap-ui FactoryUI/Popups/LayoutCenter/Tutorial/CloseButton\nwait 3\n";
// The floor comes up about 4.2 s after the launch, the founding window half a second later.
const std::string kFirstPopupsClosed = "wait 5\n" + kFoundingClosed;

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

// One quest event of a run's log.
struct QuestEvent {
    int stage = 0;
    long long number = 0;
    int type = 0;
};

// The quest events a run logged, in order: each is a block of lines that ends with its type.
std::vector<QuestEvent> questEvents(const std::string& output) {
    auto valueAfter = [](const std::string& line, const std::string& key) -> std::optional<long long> {
        const size_t at = line.find(key);
        if (at == std::string::npos) return std::nullopt;
        return std::stoll(line.substr(at + key.size()));
    };
    std::vector<QuestEvent> out;
    QuestEvent e;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (auto stage = valueAfter(line, "questEvent stageValue = ")) {
            e = QuestEvent{static_cast<int>(*stage), 0, 0};
        } else if (auto number = valueAfter(line, "questEvent numberValue = ")) {
            e.number = *number;
        } else if (auto type = valueAfter(line, "questEvent typeValue = ")) {
            e.type = static_cast<int>(*type);
            out.push_back(e);
        }
    }
    return out;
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
    std::string database() const { return path("data/metrics.bytes"); }
    nlohmann::json state(const std::string& name) const {
        return nlohmann::json::parse(std::ifstream(path(name)));
    }
    // The names in the player's data folder.
    std::set<std::string> dataFolder() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path("data")))
            names.insert(e.path().filename().string());
        return names;
    }
};

std::string fileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The placed buildings of a state dump; none when it shows no floor.
nlohmann::json buildingsOf(const nlohmann::json& state) {
    return state.contains("factory") ? state["factory"].value("buildings", nlohmann::json::array())
                                     : nlohmann::json::array();
}

// The placed building of a kind at a point of the floor in a state dump, if there is one.
std::optional<nlohmann::json> buildingAt(const nlohmann::json& state, int kind, float x, float z) {
    for (const auto& b : buildingsOf(state))
        if (b["kind"] == kind && std::abs(b["position"][0].get<float>() - x) < 0.5f &&
            std::abs(b["position"][2].get<float>() - z) < 0.5f)
            return b;
    return std::nullopt;
}

} // namespace

TEST_F(ProgramTest, RunsGameSecondsAndDumpsTheState) {
    auto r = runProgram(headless("--seconds 6 --time-scale 2 --dump-state " + path("state.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(std::ifstream(path("state.json")));
    EXPECT_EQ(state["engine"]["frame"], 180);              // six game seconds at twice the speed
    EXPECT_EQ(state["engine"]["activeScene"], "Factory2"); // through "Main", "Janus" and the loading scene
    EXPECT_FALSE(state["engine"]["objects"].empty());
}

TEST_F(ProgramTest, TheDumpShowsTheShownCarParkWhichTheSameSeedLaysOutAgain) {
    auto carPark = [&](int seed, const std::string& folder) {
        auto r = runProgram("--headless --seed " + std::to_string(seed) + " --data-dir " + path(folder) +
                            " --seconds 6 --dump-state " + path("park.json"));
        EXPECT_EQ(r.code, 0) << r.output;
        return state("park.json")["parking"];
    };
    const auto first = carPark(7, "first");
    ASSERT_EQ(first.size(), 1u) << "only the largest car park is shown: " << first.dump();
    const auto& shown = first["parking3"];
    EXPECT_EQ(shown["dimension"], 10);
    EXPECT_EQ(shown["cells"].size(), 100u);
    EXPECT_GE(shown["obstacles"].size(), 1u);
    EXPECT_LE(shown["obstacles"].size(), 10u);
    EXPECT_GE(shown["roadblocks"].size(), 10u);
    EXPECT_LE(shown["roadblocks"].size(), 14u);
    EXPECT_TRUE(shown["cars"].empty()) << "a new car park starts empty";
    EXPECT_EQ(carPark(7, "second"), first);
    const auto other = carPark(8, "third")["parking3"];
    EXPECT_TRUE(other["obstacles"] != shown["obstacles"] || other["roadblocks"] != shown["roadblocks"]);
}

TEST_F(ProgramTest, ScreenshotShowsTheSceneAtTheAskedSize) {
    for (const auto& [size, w, h] : {std::tuple{"", 540, 960}, std::tuple{"--size 1080x1920 ", 1080, 1920}}) {
        SCOPED_TRACE(w);
        auto r = runProgram(headless(std::string(size) + "--seconds 9 --screenshot " + path("shot.png")));
        ASSERT_EQ(r.code, 0) << r.output;
        SDL_Surface* s = IMG_Load(path("shot.png").c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        std::set<Uint32> colours;
        auto* px = static_cast<Uint32*>(rgba->pixels);
        for (int i = 0; i < rgba->w * rgba->h; i += 7)
            colours.insert(px[i]);
        EXPECT_GT(colours.size(), 8u); // floor, belts, cars and the label, not a blank frame
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
    }
}

TEST_F(ProgramTest, ScriptTapsReachTheGame) {
    // Close the popups a new factory opens, then the HUD's money button opens the store.
    write("tap.txt", kFirstPopupsClosed +
                         "tap-ui FactoryUI/HUD/TopBar/Money\nwait 0.5\nexpect-log RATIO:\ndump " +
                         path("d.json") + "\n");
    auto r = runProgram(headless("--script " + path("tap.txt")));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(path("d.json")));
}

TEST_F(ProgramTest, TheDumpListsTheOpenWindowsWithWhatAPlayerSeesOnThem) {
    // The founding window a new factory opens; the tutorial page its newspaper leads to, closing; the
    // line's page after it; then the build menu.
    const std::string center = "FactoryUI/Popups/LayoutCenter/";
    write("ui.txt", "wait 5\ndump " + path("open.json") + "\ntap-ui " + center +
                        "NewCompany/ChooseButton\nwait 1\ntap-ui " + center +
                        "Newspaper/Page/CloseButton\nwait 1\ntap-ui " + center +
                        "Tutorial/CloseButton\nwait 0.5\ndump " + path("closing.json") + "\nwait 2.5\ndump " +
                        path("line.json") + "\ntap-ui " + center + "Tutorial/CloseButton\nwait 3\n" +
                        "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 1\n");
    auto r = runProgram(headless("--script " + path("ui.txt") + " --dump-state " + path("menu.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    auto windows = [&](const std::string& file) {
        std::map<std::string, nlohmann::json> out;
        const auto state = nlohmann::json::parse(std::ifstream(path(file)));
        for (const auto& w : state["ui"]["windows"])
            out[w["path"].get<std::string>()] = w;
        return out;
    };
    auto has = [](const nlohmann::json& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };

    // The founding comes alone: no tutorial page before the company stands.
    auto open = windows("open.json");
    ASSERT_EQ(open.size(), 1u);
    const nlohmann::json& founding = open.at(center + "NewCompany");
    EXPECT_FALSE(founding["placeholder"]);
    EXPECT_FALSE(founding["closing"]);
    EXPECT_TRUE(has(founding["texts"], "Found your company")) << founding.dump();
    EXPECT_TRUE(has(founding["buttons"], "ChooseButton"));
    EXPECT_TRUE(has(founding["buttons"], "Logos/Content/Brand8/Button"));

    auto closing = windows("closing.json");
    ASSERT_TRUE(closing.count(center + "Tutorial"));
    EXPECT_TRUE(closing.at(center + "Tutorial")["closing"]);
    EXPECT_EQ(closing.at(center + "Tutorial")["buttons"], nlohmann::json::array())
        << "its buttons no longer act";
    EXPECT_FALSE(closing.count(center + "NewCompany"));

    auto line = windows("line.json");
    ASSERT_TRUE(line.count(center + "Tutorial")) << "the line's page follows the first one";
    const nlohmann::json& tutorial = line.at(center + "Tutorial");
    EXPECT_FALSE(tutorial["placeholder"]);
    EXPECT_FALSE(tutorial["closing"]);
    EXPECT_TRUE(has(tutorial["texts"], "STEP 2/6")) << tutorial.dump();
    EXPECT_TRUE(has(tutorial["buttons"], "CloseButton")) << tutorial.dump();

    auto menu = windows("menu.json");
    ASSERT_EQ(menu.size(), 1u);
    const nlohmann::json& m = menu.at(center + "Construction");
    EXPECT_FALSE(m["placeholder"]);
    EXPECT_FALSE(m["closing"]);
    EXPECT_TRUE(has(m["texts"], "Conveyor")) << m.dump();
    EXPECT_FALSE(has(m["texts"], "Dashboard installation")) << "the last entry lies below the fold";
    EXPECT_TRUE(has(m["buttons"], "CloseButton"));
    EXPECT_TRUE(has(m["buttons"], "Scroll/Content/Item-1"));
    EXPECT_TRUE(has(m["buttons"], "Scroll/Content/Item1"));
    EXPECT_FALSE(has(m["buttons"], "Scroll/Content/Item2")) << "locked until a quest is done";
}

// What the tutorial points at in a state dump: the paths of the controls under its markers.
std::vector<std::string> pointedAt(const nlohmann::json& state) {
    std::vector<std::string> out;
    for (const auto& p : state["ui"]["tutorial"]["pointers"])
        if (p.contains("on")) out.push_back(p["on"]);
    return out;
}

// The open windows of a state dump by their paths.
std::map<std::string, nlohmann::json> windowsOf(const nlohmann::json& state) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& w : state["ui"]["windows"])
        out[w["path"].get<std::string>()] = w;
    return out;
}

TEST_F(ProgramTest, ANewPlayerWhoFollowsTheTutorialAloneGetsABodyPressThatSellsBodies) {
    // Each step: dump what is shown, then tap exactly what the page or the marker points at.
    const std::string center = "FactoryUI/Popups/LayoutCenter/";
    struct Step {
        std::string tap; // the control tapped after the dump
        bool pointed;    // a marker points at it (else it is the open page's or popup's own button)
        double wait = 1.5;
    };
    const std::vector<Step> steps = {
        {center + "NewCompany/ChooseButton", false},    // the company is founded
        {center + "Newspaper/Page/CloseButton", false}, // its newspaper
        {center + "Tutorial/CloseButton", false, 3.0},  // page 1 welcomes; the line's page follows
        {center + "Tutorial/CloseButton", false},       // page 2 says: tap Build, put the press
        {"FactoryUI/HUD/BottomBar/BuildButton", true},   {center + "Construction/Scroll/Content/Item1", true},
        {"FactoryUI/HUD/ConstructionBar/Confirm", true}, {"FactoryUI/HUD/RightButtons/QuestsButton", true},
    };
    std::string script = "wait 5\n";
    for (std::size_t i = 0; i < steps.size(); ++i)
        script += "dump " + path("s" + std::to_string(i) + ".json") + "\ntap-ui " + steps[i].tap + "\nwait " +
                  std::to_string(steps[i].wait) + "\n";
    // A few game minutes of the line running, whatever the quest rewards open meanwhile.
    script += "wait 150\n";
    write("tutorial.txt", script);
    auto r = runProgram(headless("--script " + path("tutorial.txt") + " --dump-state " + path("end.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    const auto first = state("s0.json");
    EXPECT_FALSE(windowsOf(first).count(center + "Tutorial")) << "the founding comes first";
    for (const auto& [file, step] : {std::pair{"s2.json", "STEP 1/6"}, std::pair{"s3.json", "STEP 2/6"}}) {
        const auto page = windowsOf(state(file)).at(center + "Tutorial");
        EXPECT_NE(std::find(page["texts"].begin(), page["texts"].end(), step), page["texts"].end())
            << page.dump();
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].tap);
        const auto shown = state("s" + std::to_string(i) + ".json");
        const auto pointers = pointedAt(shown);
        if (steps[i].pointed) {
            EXPECT_EQ(pointers, std::vector<std::string>{steps[i].tap})
                << "the tutorial points at it, and only at it";
        }
    }
    EXPECT_TRUE(pointedAt(first).empty()) << "no marker before the first page";

    const auto end = state("end.json");
    const auto press = buildingAt(end, 4, -35.0f, 45.0f); // the body press on the line's empty tile
    ASSERT_TRUE(press.has_value()) << end["factory"]["buildings"].dump();
    // Sales at the exit; a steel block sells for 1, a body panel for far more.
    constexpr int kIncome = 1, kSteelSale = 1;
    const auto events = questEvents(r.output);
    EXPECT_GT(std::count_if(events.begin(), events.end(),
                            [&](const QuestEvent& e) { return e.type == kIncome && e.number > kSteelSale; }),
              10)
        << "bodies are sold";
    EXPECT_GT(end["player"]["money"].get<long long>(), 2000);
}

TEST_F(ProgramTest, TheSoundSwitchesHoldAfterARestartAndTheEncyclopediaOpensFromTheTutorial) {
    const std::string center = "FactoryUI/Popups/LayoutCenter/";
    const std::string encyclopedia = center + "Tutorial/Encyclopedia/";
    write("first.txt",
          "wait 5\ntap-ui " + center + "NewCompany/ChooseButton\nwait 1\ntap-ui " + center +
              "Newspaper/Page/CloseButton\nwait 1\ntap-ui " + center +
              "Tutorial/Page/EncyclopediaButton\nwait 1\ndump " + path("catalogue.json") + "\ntap-ui " +
              encyclopedia + "Scroll View/Catalogue/Workshop section/Workshop 2\nwait 0.5\ndump " +
              path("recipe.json") + "\ntap-ui " + encyclopedia +
              "Scroll View/Workshop details/Back to catalogue\nwait 0.5\ndump " + path("back.json") +
              "\ntap-ui " + encyclopedia + "Header/Close\nwait 0.5\ndump " + path("page.json") + "\ntap-ui " +
              center + "Tutorial/CloseButton\nwait 3\ntap-ui " + center +
              "Tutorial/CloseButton\nwait 3\ntap-ui FactoryUI/HUD/RightButtons/SettingsButton\nwait "
              "1\ntap-ui " +
              center + "Settings/Rows/Sound/SoundOn\nwait 1\ndump " + path("switched.json") + "\n");
    auto r = runProgram(headless("--script " + path("first.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    auto texts = [&](const std::string& file) {
        return windowsOf(state(file)).at(center + "Tutorial")["texts"];
    };
    auto has = [](const nlohmann::json& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };
    EXPECT_TRUE(has(texts("catalogue.json"), "Encyclopedia")) << texts("catalogue.json").dump();
    EXPECT_FALSE(has(texts("catalogue.json"), "Got it")) << "the page is hidden under the encyclopedia";
    EXPECT_TRUE(has(texts("recipe.json"), "Welding")) << texts("recipe.json").dump();
    EXPECT_TRUE(has(texts("recipe.json"), "All workshops")) << texts("recipe.json").dump();
    EXPECT_TRUE(has(texts("back.json"), "Questions and answers")) << texts("back.json").dump();
    EXPECT_TRUE(has(texts("page.json"), "Got it")) << "closing the encyclopedia brings the page back";
    EXPECT_FALSE(has(texts("page.json"), "Questions and answers"));

    const auto switched = state("switched.json");
    EXPECT_EQ(switched["audio"]["sounds"], false);
    EXPECT_EQ(switched["audio"]["music"], true);
    {
        SQLite::Database db(database());
        EXPECT_EQ(db.execAndGet("SELECT number FROM Variables WHERE name = 'sound_mode'").getInt(), 4);
    }

    // The second start applies the stored mode, and the settings show it. The privacy page, shipped
    // with the game, is logged instead of opened by a scripted run.
    write("second.txt", "wait 7\n"
                        "tap-ui FactoryUI/HUD/RightButtons/SettingsButton\nwait 1\ndump " +
                            path("again.json") + "\ntap-ui " + center +
                            "Settings/Rows/PrivacyButton\nwait 0.5\n");
    r = runProgram(headless("--script " + path("second.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Opening address: file://"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/privacy/privacy-policy.html"), std::string::npos);
    EXPECT_EQ(r.output.find("Refusing to open"), std::string::npos);
    const auto again = state("again.json");
    EXPECT_EQ(again["audio"]["sounds"], false);
    EXPECT_EQ(again["audio"]["music"], true);
    EXPECT_EQ(again["audio"]["musicPlaying"], true);
    const auto settingsWindow = windowsOf(again).at(center + "Settings");
    std::vector<std::string> buttons = settingsWindow["buttons"];
    EXPECT_TRUE(std::find(buttons.begin(), buttons.end(), "Rows/Sound/SoundOff") != buttons.end())
        << settingsWindow.dump();
    EXPECT_TRUE(std::find(buttons.begin(), buttons.end(), "Rows/Music/MusicOn") != buttons.end());
    EXPECT_TRUE(std::find(buttons.begin(), buttons.end(), "Rows/Sound/SoundOn") == buttons.end());
}

TEST_F(ProgramTest, TheSettingsResetAsksFirstThenStartsTheFactoryAgain) {
    const std::string center = "FactoryUI/Popups/LayoutCenter/";
    const std::string question = "FactoryUI/Popups/LayoutTop/ResetConfirm/Window/Buttons/";
    const std::string settings = "tap-ui FactoryUI/HUD/RightButtons/SettingsButton\nwait 1\ntap-ui " +
                                 center + "Settings/Rows/ResetButton\nwait 1\n";
    write("reset.txt", kFirstPopupsClosed +
                           "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 1.5\n"
                           "tap-ui " +
                           center +
                           "Construction/Scroll/Content/Item1\nwait 1.5\n"
                           "tap-ui FactoryUI/HUD/ConstructionBar/Confirm\nwait 3\n" +
                           settings + "tap-ui " + question + "CancelButton\nwait 3\ndump " +
                           path("kept.json") + "\ntap-ui " + center + "Settings/CloseButton\nwait 1.5\n" +
                           settings + "tap-ui " + question + "ConfirmButton\nwait 10\ndump " +
                           path("reset.json") + "\n");
    auto r = runProgram(headless("--script " + path("reset.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_TRUE(buildingAt(state("kept.json"), 4, -35.0f, 45.0f).has_value()) << "cancel keeps the factory";
    const auto reset = state("reset.json");
    EXPECT_FALSE(buildingAt(reset, 4, -35.0f, 45.0f).has_value());
    EXPECT_GE(reset["player"]["money"].get<long long>(), 1990) << "the starting money again";
    EXPECT_TRUE(windowsOf(reset).count(center + "NewCompany")) << "a new start founds the company again";
    EXPECT_FALSE(windowsOf(reset).count(center + "Tutorial")) << "the tutorial waits for the founding";
}

TEST_F(ProgramTest, TwoRunsOfTheSameSeededScriptDumpTheSameState) {
    // Taps on the UI and the floor, a drag of the camera and a belt bought and placed, then the line
    // runs: each run on a fresh data folder.
    write("play.txt",
          kFirstPopupsClosed +
              "drag 270 700 300 650 0.5\nwait 1\n"
              "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 0.5\n"
              "tap-ui FactoryUI/Popups/LayoutCenter/Construction/Scroll/Content/Item-1\nwait 1.5\n"
              "tap 180 637\nwait 0.5\ntap-ui FactoryUI/HUD/ConstructionBar/Confirm\nwait 30\n");
    auto run = [&](const std::string& name) {
        auto r = runProgram("--headless --seed 11 --data-dir " + path(name) + " --script " +
                            path("play.txt") + " --dump-state " + path(name + ".json"));
        EXPECT_EQ(r.code, 0) << r.output;
        std::ifstream in(path(name + ".json"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string first = run("first");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run("second"), first);
}

TEST_F(ProgramTest, AnOpenPopupKeepsTapsOffTheFloor) {
    // The first entrance, on the offscreen 540 x 960 screen.
    const std::string gate = "tap 90 188\nwait 1\n";
    write("lock.txt", "wait 6\n" + gate + kFirstPopupsClosed + gate);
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
    write("build.txt", kFirstPopupsClosed + buy("Item-1", "180 637") + buy("Item1", "90 682") + "dump " +
                           path("first.json") + "\n");
    write("again.txt", "wait 7\ndump " + path("second.json") + "\n");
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

TEST_F(ProgramTest, APressBuiltOnTheMarkedTileWearsOutAfterARestartAndTheTechnicianRepairsIt) {
    constexpr int kIncome = 1, kStageReached = 2, kRepair = 8;
    constexpr long long kRepairFee = 100; // the technician's fee for a kind with one station
    constexpr int kBody = 1;              // the stage the press makes
    // First run: the player closes the first popups, buys a body press and puts it on the tile the
    // tutorial marks, the free tile of the default line, without turning it, then lets the line sell
    // bodies.
    write("first.txt",
          kFirstPopupsClosed +
              "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 0.5\n"
              "tap-ui FactoryUI/Popups/LayoutCenter/Construction/Scroll/Content/Item1\nwait 1.5\n"
              "tap 90 682\nwait 0.5\n"
              "tap-ui FactoryUI/HUD/ConstructionBar/Confirm\nwait 60\n");
    // Second run on the same folder: ten game minutes.
    write("second.txt", "wait 600\n");
    struct Stored {
        long long money, steel;
        std::vector<int> produced; // of each body press
    };
    auto stored = [&] {
        SQLite::Database db(path("data/metrics.bytes"));
        auto variable = [&](const char* name) {
            return db.execAndGet(std::string("SELECT number FROM Variables WHERE name = '") + name + "'")
                .getInt64();
        };
        Stored out{variable("money"), variable("steel_price"), {}};
        SQLite::Statement rows(db, "SELECT produced FROM buildings WHERE workshop_dict_id = 1");
        while (rows.executeStep())
            out.produced.push_back(rows.getColumn(0).getInt());
        return out;
    };
    auto count = [](const std::vector<QuestEvent>& events, int type, int stage = -2) {
        return std::count_if(events.begin(), events.end(), [&](const QuestEvent& e) {
            return e.type == type && (stage == -2 || e.stage == stage);
        });
    };
    auto income = [](const std::vector<QuestEvent>& events) {
        long long sum = 0;
        for (const QuestEvent& e : events)
            if (e.type == kIncome) sum += e.number;
        return sum;
    };

    auto r = runProgram(headless("--script " + path("first.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto first = questEvents(r.output);
    const Stored atFirst = stored();
    ASSERT_EQ(atFirst.produced.size(), 1u) << "one body press";
    const int producedFirst = atFirst.produced[0];
    EXPECT_GT(producedFirst, 0);
    EXPECT_GT(income(first), 0) << "bodies sold";
    EXPECT_EQ(count(first, kRepair), 0);

    // The press wears out at its durability, level 1 of its table.
    SQLite::Database design(
        (fs::path(CF_CARFACTORY).parent_path().parent_path() / "share/design.bytes").string());
    const int durability =
        design.execAndGet("SELECT slot2_value FROM Workshop_body_press WHERE id = 1").getInt();
    ASSERT_LT(producedFirst, durability);

    // The state at exit, which is what the database holds.
    r = runProgram(headless("--script " + path("second.txt") + " --dump-state " + path("end.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto second = questEvents(r.output);
    const Stored atSecond = stored();
    ASSERT_EQ(atSecond.produced.size(), 1u);
    const long long runs = count(second, kStageReached, kBody);
    const long long repairs = count(second, kRepair);
    ASSERT_GE(producedFirst + runs, durability) << "the press wore out";
    ASSERT_GE(repairs, 1) << "the technician repaired it";
    // Each repair reset the count at the run that reached the durability ... The run ends while the
    // line works: the press counts a run a second before it reports the stage, and an entrance
    // charges a part before it drops it, so one run and one part may be in flight at the exit.
    const long long inFlightRun = atSecond.produced[0] - (producedFirst + runs - repairs * durability);
    EXPECT_GE(inFlightRun, 0);
    EXPECT_LE(inFlightRun, 1);
    EXPECT_EQ(repairs, (producedFirst + runs + inFlightRun) / durability);
    // ... and cost the fee. Sales are the only income; every raw part costs the steel price, and
    // each was sold or is still on the floor, which starts empty (the price of the first year holds).
    const auto end = nlohmann::json::parse(std::ifstream(path("end.json")));
    const long long parts = count(second, kIncome) + static_cast<long long>(end["factory"]["items"].size());
    const long long chargedNotDropped =
        (atFirst.money + income(second) - repairs * kRepairFee - parts * atSecond.steel) - atSecond.money;
    EXPECT_GE(chargedNotDropped, 0);
    EXPECT_LE(chargedNotDropped, atSecond.steel);
    // The press went on: bodies made and sold after the last repair.
    const auto lastRepair =
        std::find_if(second.rbegin(), second.rend(), [](const QuestEvent& e) { return e.type == kRepair; });
    const std::vector<QuestEvent> afterRepair(second.rbegin(), lastRepair);
    EXPECT_GT(count(afterRepair, kStageReached, kBody), 0);
    EXPECT_GT(count(afterRepair, kIncome), 0);
}

TEST_F(ProgramTest, AFreshPlayerCompletesTheFirstMainQuestAndCollectsItsRewardInTheQuestsWindow) {
    const std::string window = "FactoryUI/Popups/LayoutCenter/NewQuests";
    const std::string collect = "Scroll/Content/MainQuest/Content/Actions/BlockGetRewardMoney/CollectButton";
    const std::string collectWorkshop =
        "Scroll/Content/MainQuest/Content/Actions/BlockGetReward/CollectButton";
    const std::string quests = "tap-ui FactoryUI/HUD/RightButtons/QuestsButton\nwait 1\n";
    // The player looks at the quests, builds the body press on the tile the tutorial marks, lets it
    // run and comes back for the reward; then watches quest 2 fill up with the window open.
    write("first.txt",
          kFirstPopupsClosed + quests + "dump " + path("open.json") + "\ntap-ui " + window +
              "/CloseButton\nwait 1.5\n"
              "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 0.5\n"
              "tap-ui FactoryUI/Popups/LayoutCenter/Construction/Scroll/Content/Item1\nwait 1.5\n"
              "tap 90 682\nwait 0.5\ntap-ui FactoryUI/HUD/ConstructionBar/Confirm\nwait 10\n" +
              quests + "dump " + path("reward.json") + "\ntap-ui " + window + "/" + collect +
              "\nwait 0.3\ndump " + path("collected.json") + "\nwait 40\ndump " + path("live.json") +
              // The first body panels and the month's income record made the news over the window;
              // the player closes both pages.
              "\ntap-ui FactoryUI/Popups/LayoutCenter/Newspaper/Page/CloseButton\nwait 1.2"
              "\ntap-ui FactoryUI/Popups/LayoutCenter/Newspaper/Page/CloseButton\nwait 3.5" +
              "\ntap-ui " + window + "/" + collectWorkshop + "\nwait 0.3\ndump " + path("second.json") +
              "\n");
    // The company stands: no popup opens at this start.
    write("again.txt", "wait 8.5\n" + quests + "dump " + path("again.json") + "\n");
    auto windowIn = [&](const std::string& file) {
        const auto dumped = state(file);
        for (const auto& w : dumped["ui"]["windows"])
            if (w["path"] == window) return w;
        return nlohmann::json();
    };
    auto has = [](const nlohmann::json& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    auto count = [](const nlohmann::json& list, const std::string& item) {
        return std::count(list.begin(), list.end(), item);
    };

    auto r = runProgram(headless("--script " + path("first.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    // Three cards, each with its title, text and reward; nothing to collect yet.
    const auto open = windowIn("open.json");
    ASSERT_FALSE(open.is_null());
    EXPECT_FALSE(open["placeholder"]);
    for (const char* text : {"Quests", "Main quest", "Quest 1", "Build 1 × “Body press”", "100", "0 / 1",
                             "Extra quest", "Collect scrap piles: 1", "Produce 20 × Welded hatchback body"})
        EXPECT_TRUE(has(open["texts"], text)) << text << " in " << open["texts"].dump();
    EXPECT_EQ(open["buttons"], nlohmann::json::array({"CloseButton"}));

    // The press is built: the card shows its reward, to collect without a video on this build.
    const auto reward = windowIn("reward.json");
    ASSERT_FALSE(reward.is_null());
    EXPECT_TRUE(has(reward["buttons"], collect)) << reward["buttons"].dump();
    EXPECT_FALSE(
        has(reward["buttons"], "Scroll/Content/MainQuest/Content/Actions/BlockGetRewardMoney/VideoButton"));
    EXPECT_TRUE(has(reward["texts"], "Collect"));
    EXPECT_EQ(count(open["texts"], "0 / 1"), 2) << "the main quest and the scrap quest";
    EXPECT_EQ(count(reward["texts"], "0 / 1"), 1) << "the main quest's bar gave way to its reward";

    // Collected: the prize, outside the month's income, and the next quest on the same card. The
    // quest was done while the window was closed, so its tutorial page was due then, not now.
    const auto before = state("reward.json")["player"], after = state("collected.json")["player"];
    const long long income = after["monthProfit"].get<long long>() - before["monthProfit"].get<long long>();
    ASSERT_GE(income, 0) << "no month ended in between";
    // A raw part that came in meanwhile cost its coin (one at most in that third of a second).
    const long long charged =
        before["money"].get<long long>() + 100 + income - after["money"].get<long long>();
    EXPECT_GE(charged, 0);
    EXPECT_LE(charged, 1);
    EXPECT_EQ(before["quests"][0]["sort_id"], 1);
    EXPECT_EQ(after["quests"][0]["sort_id"], 2);
    EXPECT_EQ(after["quests"][0]["progress"], 0);
    const auto collected = windowIn("collected.json");
    ASSERT_FALSE(collected.is_null());
    EXPECT_FALSE(collected["closing"]);
    EXPECT_TRUE(has(collected["texts"], "Quest 2"));
    EXPECT_TRUE(has(collected["texts"], "Produce 5 × Hatchback body panels"));
    EXPECT_TRUE(has(collected["texts"], "0 / 5"));
    EXPECT_EQ(r.output.find("ShowTutorial: 3"), std::string::npos);

    // Quest 2 fills up on the open card; its workshop prize pays nothing, and tutorial page 4 takes
    // the window's place.
    const auto live = windowIn("live.json");
    ASSERT_FALSE(live.is_null());
    EXPECT_TRUE(has(live["buttons"], collectWorkshop)) << live["texts"].dump();
    EXPECT_TRUE(has(live["texts"], "Welding"));
    const auto second = windowIn("second.json");
    ASSERT_FALSE(second.is_null());
    EXPECT_TRUE(second["closing"]);
    EXPECT_TRUE(has(second["texts"], "Quest 3")) << second["texts"].dump();
    EXPECT_EQ(state("second.json")["player"]["quests"][0]["sort_id"], 3);
    EXPECT_NE(r.output.find("ShowTutorial: 4"), std::string::npos);
    {
        SQLite::Database db(database());
        auto variable = [&](const char* name) {
            return db.execAndGet(std::string("SELECT number FROM Variables WHERE name = '") + name + "'")
                .getInt();
        };
        EXPECT_EQ(variable("new_quests_completed1"), 2);
        EXPECT_EQ(variable("active_main_quest_id"), 3);
        EXPECT_EQ(variable("first_quest_reward"), 1);
        EXPECT_EQ(variable("tutorial_step3"), 1);
    }

    // A second start on the same folder: the main card goes on with quest 3.
    r = runProgram(headless("--script " + path("again.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto again = windowIn("again.json");
    ASSERT_FALSE(again.is_null());
    EXPECT_TRUE(has(again["texts"], "Quest 3")) << again["texts"].dump();
    EXPECT_TRUE(has(again["texts"], "Build 1 × “Welding”"));
    EXPECT_FALSE(has(again["texts"], "Produce 5 × Hatchback body panels"));
}

TEST_F(ProgramTest, APlayerUpgradesThePressChoosesABodyBuysAGateAndAZoneAndRepairsTheWornPress) {
    constexpr int kIncome = 1, kStageReached = 2, kRepair = 8;
    const std::string bottom = "FactoryUI/Popups/LayoutBottom/";
    const std::string center = "FactoryUI/Popups/LayoutCenter/";
    const std::string press = "tap 90 682\nwait 1.2\n"; // the marked tile, at the start's zoom
    auto dump = [&](const std::string& name) { return "dump " + path(name) + "\n"; };
    auto tapUi = [](const std::string& at, double wait) {
        return "tap-ui " + at + "\nwait " + std::to_string(wait) + "\n";
    };

    SQLite::Database design(
        (fs::path(CF_CARFACTORY).parent_path().parent_path() / "share/design.bytes").string());
    auto designInt = [&](const std::string& sql) { return design.execAndGet(sql).getInt(); };
    auto windowsOf = [&](const std::string& file) {
        std::map<std::string, nlohmann::json> out;
        const nlohmann::json s = state(file);
        for (const auto& w : s["ui"]["windows"])
            out[w["path"].get<std::string>()] = w;
        return out;
    };
    auto has = [](const nlohmann::json& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    };
    auto pressOf = [](const nlohmann::json& s) {
        for (const auto& b : s["factory"]["buildings"])
            if (b["dictID"] == 1) return b;
        return nlohmann::json();
    };
    auto entrance = [](const nlohmann::json& s, int id) {
        for (const auto& b : s["factory"]["buildings"])
            if (b.value("entranceID", -1) == id) return b;
        return nlohmann::json();
    };
    auto stored = [&](const std::string& sql) {
        SQLite::Database db(database());
        return db.execAndGet(sql).getInt64();
    };
    auto setStored = [&](const std::string& sql) {
        SQLite::Database db(database(), SQLite::OPEN_READWRITE);
        db.exec(sql);
    };
    auto money = [&] { return stored("SELECT number FROM Variables WHERE name = 'money'"); };
    auto countOf = [](const std::string& text, const std::string& what) {
        long long n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // What a run took in and paid for its raw parts: sales are the only income, every part dropped
    // costs the steel price, and each entrance may have charged one part it has not dropped yet.
    struct Flow {
        long long income = 0, steel = 0;
    };
    auto flowOf = [&](const std::string& output) {
        Flow f;
        for (const auto& e : questEvents(output))
            if (e.type == kIncome) f.income += e.number;
        f.steel = countOf(output, "SpawnItem: ") *
                  stored("SELECT number FROM Variables WHERE name = 'steel_price'");
        return f;
    };

    // ---- first start: the press on the marked tile, its window, a speed level.
    const std::string workshop = bottom + "Workshop/";
    write("first.txt", kFirstPopupsClosed + "tap-ui FactoryUI/HUD/BottomBar/BuildButton\nwait 0.5\n" +
                           tapUi(center + "Construction/Scroll/Content/Item1", 1.5) +
                           "tap 90 682\nwait 0.5\n" + tapUi("FactoryUI/HUD/ConstructionBar/Confirm", 1) +
                           press + dump("window.json") +
                           tapUi(workshop + "Slots/Slot1/Buttons/UpgradeButton", 0.5) + dump("bought.json") +
                           tapUi(workshop + "Header/CloseButton", 1.5));
    auto r = runProgram(headless("--script " + path("first.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto window = windowsOf("window.json");
    ASSERT_EQ(window.count(bottom + "Workshop"), 1u) << state("window.json")["ui"].dump();
    const nlohmann::json& w = window.at(bottom + "Workshop");
    EXPECT_FALSE(w["placeholder"]);
    EXPECT_TRUE(has(w["texts"], "Body press")) << w.dump();
    EXPECT_TRUE(has(w["texts"], "Research")) << w.dump();
    const int price = designInt("SELECT slot1_price FROM Workshop_body_press WHERE id = 1");
    EXPECT_TRUE(has(w["texts"], std::to_string(price))) << w.dump();
    for (const char* slot : {"Slot1", "Slot2", "Slot3"})
        EXPECT_TRUE(has(w["buttons"], std::string("Slots/") + slot + "/Buttons/UpgradeButton")) << slot;
    EXPECT_TRUE(has(w["buttons"], "Products/Slider/Content/Product1"));
    EXPECT_FALSE(has(w["buttons"], "Products/Slider/Content/Product2")) << "the sedan waits for its quest";
    // The level bought: stored, and the press works faster at once.
    EXPECT_EQ(stored("SELECT slot1_level FROM workshops WHERE workshop_dict_id = 1"), 2);
    EXPECT_EQ(state("bought.json")["player"]["workshops"][0]["levels"], nlohmann::json::array({2, 1, 1}));
    EXPECT_EQ(pressOf(state("window.json"))["productionDelay"],
              designInt("SELECT slot1_value FROM Workshop_body_press WHERE id = 1"));
    EXPECT_EQ(pressOf(state("bought.json"))["productionDelay"],
              designInt("SELECT slot1_value FROM Workshop_body_press WHERE id = 2"));
    EXPECT_LT(pressOf(state("bought.json"))["productionDelay"],
              pressOf(state("window.json"))["productionDelay"]);
    // The money: the start, less the press and the level, with the run's sales and parts.
    const int pressPrice = designInt("SELECT build_price FROM Workshops WHERE id = 1");
    const Flow first = flowOf(r.output);
    const long long afterFirst = money();
    const long long unexplained = 2000 - pressPrice - price + first.income - first.steel - afterFirst;
    EXPECT_GE(unexplained, 0);
    EXPECT_LE(unexplained, 1) << "at most one part charged and not yet dropped";

    // ---- second start: the sedan unlocked by the main quests; the player now has 6000 to spend.
    setStored("UPDATE Variables SET number = 100 WHERE name = 'new_quests_completed1'");
    setStored("UPDATE Variables SET number = 6000 WHERE name = 'money'");
    // Zoomed out, the whole floor and its car parks show: the locker of zone 2 and the plastic gate beside
    // it, the tile inside the zone in front of the gate, and the locker of zone 1.
    const std::string zoom = "wheel 270 600 -20\nwait 1\n";
    const std::string zone2 = "tap 422 543\nwait 1\n", gate3 = "tap 518 553\nwait 1\n",
                      inFront = "tap 497 553\nwait 1\n", zone1 = "tap 422 639\nwait 1\n";
    // The company stands: no popup opens at this start.
    write("second.txt", "wait 8.5\n" + press + tapUi(workshop + "Products/Slider/Content/Product2", 0.5) +
                            dump("chosen.json") + tapUi(workshop + "Header/CloseButton", 1.5) + zoom + zone2 +
                            dump("zone.json") + tapUi(center + "ZoneExpand/ButtonMoney", 1.5) + gate3 +
                            dump("gate.json") + tapUi(center + "GatesOpen/ButtonMoney", 1.5) +
                            // the gate selected, its suggested belt bought
                            gate3 + inFront + "wait 10\n" + dump("fed.json") + gate3 +
                            dump("gatewindow.json") +
                            tapUi(bottom + "Gates/Slot/Buttons/UpgradeButton", 0.5) + dump("upgraded.json") +
                            tapUi(bottom + "Gates/Header/CloseButton", 1.5) +
                            // The sedan's first body panels make the news; the player closes the page.
                            "wait 2\n" + tapUi(center + "Newspaper/Page/CloseButton", 3.5) + zone1 +
                            tapUi(center + "ZoneExpand/ButtonMoney", 1) + dump("short.json"));
    r = runProgram(headless("--script " + path("second.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(stored("SELECT product_dict_id FROM buildings WHERE workshop_dict_id = 1"), 2);
    EXPECT_EQ(pressOf(state("chosen.json"))["productID"], 2) << "the press makes sedans now";

    const int zonePrice = designInt("SELECT price FROM MapZones WHERE id = 2");
    const int gatePrice = designInt("SELECT price FROM Cabin_open_price WHERE id = 1");
    EXPECT_TRUE(windowsOf("zone.json").count(center + "ZoneExpand"));
    EXPECT_TRUE(has(windowsOf("zone.json").at(center + "ZoneExpand")["texts"], std::to_string(zonePrice)));
    EXPECT_TRUE(windowsOf("gate.json").count(center + "GatesOpen"));
    EXPECT_TRUE(has(windowsOf("gate.json").at(center + "GatesOpen")["texts"], std::to_string(gatePrice)));
    EXPECT_EQ(state("fed.json")["player"]["zones"], nlohmann::json::array({2}));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM entrance_gates WHERE gate_id = 3"), 1);
    EXPECT_FALSE(entrance(state("fed.json"), 3)["entranceIsLocked"]);
    EXPECT_GT(countOf(r.output, "SpawnItem: Pounch"), 0) << "plastic comes in at the new gate";

    // The gate window, and a level that shortens the gate's interval at once.
    const auto gateWindow = windowsOf("gatewindow.json");
    ASSERT_EQ(gateWindow.count(bottom + "Gates"), 1u) << state("gatewindow.json")["ui"].dump();
    EXPECT_TRUE(has(gateWindow.at(bottom + "Gates")["texts"], "Conveyor line #3"));
    const int gateLevelPrice = designInt("SELECT price FROM Cabin_plastic_upgrade_price WHERE id = 1");
    EXPECT_EQ(entrance(state("gatewindow.json"), 3)["entranceDelay"].get<double>(),
              designInt("SELECT speed FROM Cabin_upgrade_price WHERE id = 1") / 1000.0);
    EXPECT_EQ(state("upgraded.json")["player"]["gates"][1]["level"], 2);
    EXPECT_NEAR(entrance(state("upgraded.json"), 3)["entranceDelay"].get<double>(),
                designInt("SELECT speed FROM Cabin_upgrade_price WHERE id = 2") / 1000.0, 1e-6);
    EXPECT_LT(entrance(state("upgraded.json"), 3)["entranceDelay"].get<double>(),
              entrance(state("gatewindow.json"), 3)["entranceDelay"].get<double>());

    // Zone 1 with too little money: the no-money popup, and nothing paid.
    const auto shortOf = windowsOf("short.json");
    EXPECT_TRUE(shortOf.count(center + "NoMoney")) << state("short.json")["ui"].dump();
    EXPECT_EQ(state("short.json")["player"]["zones"], nlohmann::json::array({2}));
    const int beltPrice = 15;
    const Flow second = flowOf(r.output);
    const long long afterSecond = money();
    const long long unexplainedSecond = 6000 - zonePrice - gatePrice - beltPrice - gateLevelPrice +
                                        second.income - second.steel - afterSecond;
    EXPECT_GE(unexplainedSecond, 0);
    EXPECT_LE(unexplainedSecond, 2) << "one part in flight at each of the two gates at most";

    // ---- third start: the press has worn out; the player taps it before the technician comes.
    const int durability = designInt("SELECT slot2_value FROM Workshop_body_press WHERE id = 1");
    setStored("UPDATE buildings SET produced = " + std::to_string(durability) +
              " WHERE workshop_dict_id = 1");
    const long long beforeThird = money();
    // A station looks at its count a second after the start and then calls the technician: the
    // player taps the press and repairs it before that. A sedan's body takes several bricks: the first
    // leaves the press about half a minute later. The floor comes up about 4.2 s after the launch,
    // behind the factory-switch scene.
    write("third.txt", "wait 4.4\n" + press.substr(0, press.find('\n') + 1) + "wait 0.3\n" +
                           dump("worn.json") + tapUi(center + "WorkshopDamaged/RepairButton", 0.5) +
                           "wait 44.5\n");
    r = runProgram(headless("--script " + path("third.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto worn = windowsOf("worn.json");
    ASSERT_EQ(worn.count(center + "WorkshopDamaged"), 1u) << state("worn.json")["ui"].dump();
    EXPECT_TRUE(has(worn.at(center + "WorkshopDamaged")["texts"], "100")) << "one press: 100";
    const auto events = questEvents(r.output);
    const auto repair =
        std::find_if(events.begin(), events.end(), [&](const QuestEvent& e) { return e.type == kRepair; });
    ASSERT_NE(repair, events.end());
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [&](const QuestEvent& e) { return e.type == kRepair; }),
        1);
    EXPECT_GT(std::count_if(repair, events.end(),
                            [&](const QuestEvent& e) { return e.type == kStageReached && e.stage == 1; }),
              0)
        << "the press works again";
    EXPECT_LT(stored("SELECT produced FROM buildings WHERE workshop_dict_id = 1"), durability);
    const Flow third = flowOf(r.output);
    const long long unexplainedThird = beforeThird - 100 + third.income - third.steel - money();
    EXPECT_GE(unexplainedThird, 0);
    EXPECT_LE(unexplainedThird, 2);
}

TEST_F(ProgramTest, PickingABuildingInMassDeleteLeavesTheViewWhereItWas) {
    // A 2.5 s press on the free tile (3, 6), then a tap on the belt beside it in the first column,
    // on the offscreen 540 x 960 screen.
    write("mass.txt", kFirstPopupsClosed + "dump " + path("before.json") +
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
    // Long enough for the floor to start and its first tutorial page to open.
    auto r = runProgram(headless("--seconds 8 --backend " + backend.baseUrl()));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto firstRun = backend.requests();
    ASSERT_FALSE(firstRun.empty()) << r.output;
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(testing_backend::decodeForm(firstRun[0].body),
              (Fields{{"action", "registerUser"}, {"init_version", "1.0.0"}}));
    // Then only the account syncs of the founding window, which opens meanwhile.
    for (std::size_t i = 1; i < firstRun.size(); ++i)
        EXPECT_EQ(testing_backend::decodeForm(firstRun[i].body).at(0),
                  (std::pair<std::string, std::string>{"action", "getUserData"}));
    long long storedMoney = 0; // the first run's steel blocks were paid for
    {
        SQLite::Database db(path("data/metrics.bytes"));
        EXPECT_EQ(db.execAndGet("SELECT number FROM Variables WHERE name = 'id'").getInt(), 4711);
        storedMoney = db.execAndGet("SELECT number FROM Variables WHERE name = 'money'").getInt64();
    }
    EXPECT_GT(storedMoney, 1900);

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
    ASSERT_GT(backend.requests().size(), firstRun.size()) << r.output;

    const auto upload = testing_backend::decodeForm(backend.requests()[firstRun.size()].body);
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
    EXPECT_EQ(values.at("money"), std::to_string(storedMoney));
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

TEST_F(ProgramTest, APlayerDatabaseThatCannotBeOpenedStopsTheGameAndIsLeftAsItWas) {
    ASSERT_EQ(runProgram(headless("--seconds 0.5")).code, 0);
    SQLite::Database(database(), SQLite::OPEN_READWRITE)
        .exec("UPDATE Variables SET number = 4321 WHERE name = 'money'");
    // Read before the lock is taken: closing a file releases every lock the process holds on it.
    const std::string before = fileText(database());
    {
        // Another running game holds the file, as the game holds its own.
        SQLite::Database other(database(), SQLite::OPEN_READWRITE);
        other.exec("PRAGMA locking_mode=EXCLUSIVE");
        other.execAndGet("SELECT COUNT(*) FROM Variables");
        const auto files = dataFolder();
        auto r = runProgram(headless("--seconds 3 --dump-state " + path("state.json")));
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find("The player database " + database() + " cannot be opened"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("in use by another program"), std::string::npos) << r.output;
        EXPECT_EQ(dataFolder(), files);
        EXPECT_FALSE(fs::exists(path("state.json"))); // it never played
    }
    EXPECT_TRUE(fileText(database()) == before) << "the file changed";
    // Once the other game is gone, the player's money is there.
    auto r = runProgram(headless("--seconds 3 --dump-state " + path("state.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(state("state.json")["player"]["money"], 4321);

    // A folder where the file should be is neither used nor moved.
    fs::create_directories(path("other/metrics.bytes"));
    r = runProgram("--headless --seconds 1 --data-dir " + path("other"));
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("Check that it is a file"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(path("other/metrics.bytes")));
}

TEST_F(ProgramTest, ATableLeftByAnInterruptedUpgradeGivesBackThePlayersRows) {
    // Long enough for the first floor, which stores its default layout.
    ASSERT_EQ(runProgram(headless("--seconds 5")).code, 0);
    {
        SQLite::Database db(database(), SQLite::OPEN_READWRITE);
        // The player's progress: money, a body press on the free tile of the default line, its row.
        db.exec("UPDATE Variables SET number = 123456 WHERE name = 'money'");
        auto layout = nlohmann::ordered_json::parse(
            db.execAndGet("SELECT text FROM Variables WHERE name = 'factory_save_data'").getString());
        layout["buildingID"].push_back(4);
        layout["UID"].push_back(20);
        layout["position"].push_back({{"x", -350000.0}, {"y", 0.0}, {"z", 450000.0}});
        layout["rotation"].push_back(1800000);
        SQLite::Statement store(db, "UPDATE Variables SET text = ? WHERE name = 'factory_save_data'");
        store.bind(1, layout.dump());
        ASSERT_EQ(store.exec(), 1);
        db.exec(
            "INSERT INTO buildings (id, workshop_dict_id, product_dict_id, produced, status, factory, UID) "
            "VALUES (1, 1, 1, 7, 0, 0, 20)");
        // The upgrade of an earlier version, interrupted once it had renamed the table and made it anew.
        const std::string made =
            db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'buildings'").getString();
        db.exec("UPDATE _db_info SET number = 0 WHERE name = 'db_version'");
        db.exec("ALTER TABLE buildings RENAME TO Old_buildings");
        db.exec(made);
    }
    auto stationRows = [&] {
        SQLite::Database db(database());
        return db.execAndGet("SELECT COUNT(*) || ' ' || MAX(produced) FROM buildings WHERE UID = 20")
            .getString();
    };
    for (const char* start : {"first", "next"}) {
        SCOPED_TRACE(start);
        auto r = runProgram(headless("--seconds 7 --dump-state " + path("state.json")));
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.output.find("were copied back") != std::string::npos, std::string(start) == "first");
        auto s = state("state.json");
        EXPECT_EQ(s["player"]["money"], 123456);
        const auto press = buildingAt(s, 4, -35, 45);
        ASSERT_TRUE(press) << buildingsOf(s).dump();
        EXPECT_EQ((*press)["UID"], 20);
        EXPECT_NE(r.output.find("checkForDouble True"), std::string::npos);
        EXPECT_EQ(stationRows(), "1 7");
        SQLite::Database db(database());
        EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'Old_%'").getInt(), 0);
        EXPECT_EQ(db.execAndGet("SELECT number FROM _db_info WHERE name = 'db_version'").getInt(), 1);
    }
}

TEST_F(ProgramTest, ADamagedLayoutLoadsWhatCanBeReadAndItsTextIsKeptForGood) {
    auto r = runProgram(headless("--seconds 7 --dump-state " + path("fresh.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    const std::size_t fresh = buildingsOf(state("fresh.json")).size();
    // The default layout with a NaN in the belt at z 55, cut off after its building arrays.
    std::string damaged;
    {
        SQLite::Database db(database(), SQLite::OPEN_READWRITE);
        damaged = db.execAndGet("SELECT text FROM Variables WHERE name = 'factory_save_data'").getString();
        const std::string x = "\"x\":-350000.0", belt = x + ",\"y\":0.0,\"z\":550000.0";
        ASSERT_NE(damaged.find(belt), std::string::npos) << damaged;
        damaged.replace(damaged.find(belt), x.size(), "\"x\":NaN");
        damaged.resize(damaged.find("\"outputRotationPlatform\"") + 10);
        SQLite::Statement store(db, "UPDATE Variables SET text = ? WHERE name = 'factory_save_data'");
        store.bind(1, damaged);
        ASSERT_EQ(store.exec(), 1);
    }
    r = runProgram(headless("--seconds 7 --dump-state " + path("damaged.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto loaded = buildingsOf(state("damaged.json"));
    EXPECT_EQ(loaded.size(), fresh - 1);
    EXPECT_FALSE(buildingAt(state("damaged.json"), 0, -35, 55));
    const std::string mark = "is kept as it was in ";
    const std::size_t at = r.output.find(mark);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string kept = r.output.substr(at + mark.size(), r.output.find('\n', at) - at - mark.size());
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(path("data")));
    EXPECT_EQ(fileText(kept), damaged);

    // The next start shows the floor as it was saved, and the kept text is still there.
    r = runProgram(headless("--seconds 7 --dump-state " + path("next.json")));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(buildingsOf(state("next.json")), loaded);
    EXPECT_EQ(r.output.find(mark), std::string::npos);
    EXPECT_EQ(fileText(kept), damaged);
}

namespace {

// The open window of a state dump whose path ends in name; null when none is open.
const nlohmann::json* openWindow(const nlohmann::json& state, const std::string& name) {
    if (!state.contains("ui")) return nullptr;
    for (const auto& w : state["ui"]["windows"]) {
        const std::string path = w["path"];
        if (path.size() >= name.size() + 1 &&
            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
            path[path.size() - name.size() - 1] == '/')
            return &w;
    }
    return nullptr;
}

bool showsText(const nlohmann::json& window, const std::string& text) {
    for (const auto& t : window["texts"])
        if (t.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST_F(ProgramTest, ANewPlayerFoundsTheCompanyAndItsNewspaperLeadsToTheTutorial) {
    const std::string center = "tap-ui FactoryUI/Popups/LayoutCenter/";
    std::string script;
    // The floor comes up about 4.2 s after the launch, behind the factory-switch scene.
    const int dumps = 30;
    script = "wait 3.5\n";
    for (int i = 0; i < dumps; ++i)
        script += "wait 0.1\ndump " + path("f" + std::to_string(i) + ".json") + "\n";
    script += "wait 1.5\n" + center + "NewCompany/Logos/Content/Brand3/Button\nwait 1.2\n" + center +
              "NewCompany/NameInputField\nwait 0.2\ntype   Ada <b>@@1</b>\n" + center +
              "NewCompany/ChooseButton\nwait 1\ndump " + path("paper.json") + "\n" + center +
              "Newspaper/Page/CloseButton\nwait 0.5\nexpect-log ShowTutorial: 1\ndump " +
              path("tutorial.json") + "\n";
    write("found.txt", script);
    testing_backend::TestBackend backend;
    backend.script({200, gatewayReply(R"({"action":"registerUser","id":4711})")});
    const std::string withBackend = " --backend " + backend.baseUrl();
    auto r = runProgram(headless("--script " + path("found.txt") + withBackend));
    ASSERT_EQ(r.code, 0) << r.output;

    // The founding window opens half a second after the floor starts.
    double floorAt = -1, foundingAt = -1;
    for (int i = 0; i < dumps; ++i) {
        const auto d = state("f" + std::to_string(i) + ".json");
        const double t = d["engine"]["time"];
        if (floorAt < 0 && objectsNamed(d, "FactoryManager") > 0) floorAt = t;
        if (foundingAt < 0 && openWindow(d, "NewCompany")) foundingAt = t;
        EXPECT_EQ(openWindow(d, "Tutorial"), nullptr) << "no tutorial page before the company stands";
    }
    ASSERT_GE(floorAt, 0);
    ASSERT_GE(foundingAt, 0);
    EXPECT_GE(foundingAt - floorAt, 0.4);
    EXPECT_LE(foundingAt - floorAt, 0.6);

    // The tapped brand and the typed name, blanks trimmed and kept as typed.
    const auto paper = state("paper.json");
    EXPECT_EQ(paper["player"]["player_brand"], 3);
    EXPECT_EQ(paper["player"]["username"], "Ada <b>@@1</b>");
    EXPECT_EQ(paper["factory"]["signs"], nlohmann::json::array({"Trademarks/Brand_3"}));
    {
        SQLite::Database db(database());
        EXPECT_EQ(db.execAndGet("SELECT text FROM Variables WHERE name = 'username'").getString(),
                  "Ada <b>@@1</b>");
        EXPECT_EQ(db.execAndGet("SELECT number FROM Variables WHERE name = 'player_brand'").getInt(), 3);
        SQLite::Statement years(db, "SELECT year, COUNT(*) FROM statistics WHERE factory = 0 GROUP BY year");
        std::map<int, int> rows;
        while (years.executeStep())
            rows[years.getColumn(0).getInt()] = years.getColumn(1).getInt();
        EXPECT_EQ(rows, (std::map<int, int>{{2022, 5}, {2023, 5}, {2024, 5}}));
    }
    const nlohmann::json* page = openWindow(paper, "Newspaper");
    ASSERT_NE(page, nullptr) << paper["ui"].dump();
    EXPECT_TRUE(showsText(*page, "01.01.2022"));
    EXPECT_TRUE(showsText(*page, "Ansel opens its doors!"));
    // The name shows as typed: its tags never become markup.
    EXPECT_TRUE(showsText(*page, "Director Ada <\u2060b>@@1<\u2060/b> promises")) << page->dump();

    const auto tutorial = state("tutorial.json");
    const nlohmann::json* step = openWindow(tutorial, "Tutorial");
    ASSERT_NE(step, nullptr) << tutorial["ui"].dump();
    EXPECT_FALSE((*step)["placeholder"]);
    const auto& pageTexts = (*step)["texts"];
    EXPECT_NE(std::find(pageTexts.begin(), pageTexts.end(), "STEP 1/6"), pageTexts.end()) << pageTexts.dump();

    // A second start on the same folder: the company stands, nothing asks for it again.
    write("again.txt", "wait 7\ndump " + path("again.json") + "\n");
    const std::size_t firstRun = backend.requests().size();
    r = runProgram(headless("--script " + path("again.txt") + withBackend));
    ASSERT_EQ(r.code, 0) << r.output;
    const auto again = state("again.json");
    EXPECT_EQ(openWindow(again, "NewCompany"), nullptr);
    // The line's page, not reached before the first run ended, comes now.
    const nlohmann::json* line = openWindow(again, "Tutorial");
    ASSERT_NE(line, nullptr) << again["ui"].dump();
    EXPECT_TRUE(showsText(*line, "STEP 2/6")) << line->dump();
    // The start's progress upload carries the name form-encoded.
    const auto requests = backend.requests();
    ASSERT_GT(requests.size(), firstRun);
    const auto upload = testing_backend::decodeForm(requests[firstRun].body);
    EXPECT_NE(std::find(upload.begin(), upload.end(),
                        std::pair<std::string, std::string>{"username", "Ada <b>@@1</b>"}),
              upload.end())
        << requests[firstRun].body;
    EXPECT_EQ(requests[firstRun].body.find('<'), std::string::npos);
    EXPECT_EQ(again["player"]["player_brand"], 3);
    EXPECT_EQ(again["factory"]["signs"], nlohmann::json::array({"Trademarks/Brand_3"}));
}

TEST_F(ProgramTest, AYearLedBringsTheResultsNewspaperAndPrizesThatTheStatisticsWindowPays) {
    write("found.txt", kFirstPopupsClosed);
    auto r = runProgram(headless("--script " + path("found.txt")));
    ASSERT_EQ(r.code, 0) << r.output;
    // A lead prepared for the end of 2022: December, and far more cars of every body type than any
    // rival sells.
    {
        SQLite::Database db(database(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE Variables SET number = 12 WHERE name = 'current_month'");
        db.exec("UPDATE statistics SET car1 = 1000, car2 = 1000, car3 = 1000, car4 = 1000, profit = 5000 "
                "WHERE factory = 0 AND year = 2022 AND player_number = 1");
    }
    const std::string hud = "tap-ui FactoryUI/HUD/RightButtons/StatsButton\nwait 1.5\n";
    write("year.txt", "wait 68\ndump " + path("results.json") +
                          "\ntap-ui FactoryUI/Popups/LayoutCenter/Newspaper/Page/CloseButton\nwait 3.5\n" +
                          hud + "dump " + path("stats.json") +
                          "\ntap-ui FactoryUI/Popups/LayoutCenter/Stats/Scroll/Content/Grid/Page/PrizeBlock/"
                          "PrizeButton\nwait 1.5\ndump " +
                          path("paid.json") + "\n");
    r = runProgram(headless("--script " + path("year.txt")));
    ASSERT_EQ(r.code, 0) << r.output;

    // The year's results: row 2 (the profit beat the year before), and the jingle 1.5 s after the
    // page's own sound.
    const auto results = state("results.json");
    EXPECT_EQ(results["calendar"]["year"], 2023);
    const nlohmann::json* page = openWindow(results, "Newspaper");
    ASSERT_NE(page, nullptr) << results["ui"].dump();
    EXPECT_TRUE(showsText(*page, "A record year for ")) << page->dump();
    EXPECT_TRUE(showsText(*page, "a profit of 5000 coins")) << page->dump();
    double paperAt = -1, jingleAt = -1;
    for (const auto& shot : results["audio"]["oneShots"]) {
        if (shot["clip"] == "Newspaper") paperAt = shot["time"];
        if (shot["clip"] == "JingleBells") jingleAt = shot["time"];
    }
    ASSERT_GE(paperAt, 0);
    ASSERT_GE(jingleAt, 0);
    EXPECT_NEAR(jingleAt - paperAt, 1.5, 0.02);

    // The statistics window: the player's row and the four rivals of 2023 at a twelfth of their
    // year (January), and the prizes of 2022: four body types and the market, 900,000 in all.
    const auto stats = state("stats.json");
    const nlohmann::json* window = openWindow(stats, "Stats");
    ASSERT_NE(window, nullptr) << stats["ui"].dump();
    EXPECT_EQ(stats["calendar"]["month"], 1);
    EXPECT_TRUE(showsText(*window, "You"));
    std::vector<std::string> texts;
    for (const auto& t : (*window)["texts"])
        texts.push_back(t);
    {
        SQLite::Database db(database());
        SQLite::Statement rivals(
            db, "SELECT car1, car2, car3, car4 FROM statistics WHERE factory = 0 AND year = 2023 AND "
                "player_number > 1");
        int seen = 0;
        while (rivals.executeStep()) {
            std::vector<std::string> row;
            int total = 0;
            for (int k = 0; k < 4; ++k) {
                const int shown = static_cast<int>(std::nearbyint(rivals.getColumn(k).getInt() / 12.0f));
                total += shown;
                row.push_back(std::to_string(shown));
            }
            row.push_back(std::to_string(total));
            EXPECT_NE(std::search(texts.begin(), texts.end(), row.begin(), row.end()), texts.end())
                << nlohmann::json(row).dump() << " in " << window->dump();
            ++seen;
        }
        EXPECT_EQ(seen, 4);
    }
    EXPECT_TRUE(showsText(*window, "Bonuses for 2022")) << window->dump();
    EXPECT_TRUE(showsText(*window, "900000"));
    EXPECT_TRUE(std::find((*window)["buttons"].begin(), (*window)["buttons"].end(),
                          "Scroll/Content/Grid/Page/PrizeBlock/PrizeButton") != (*window)["buttons"].end());

    // Paid: the money, not the month's profit, and the prize rows are gone.
    const auto paid = state("paid.json");
    const long long gained =
        paid["player"]["money"].get<long long>() - stats["player"]["money"].get<long long>();
    EXPECT_GE(gained, 900000 - 100) << "less what the line spent meanwhile";
    EXPECT_LT(paid["player"]["monthProfit"].get<long long>() -
                  stats["player"]["monthProfit"].get<long long>(),
              900000);
    SQLite::Database db(database());
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM stat_prizes").getInt(), 0);
    const nlohmann::json* after = openWindow(paid, "Stats");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(std::find((*after)["buttons"].begin(), (*after)["buttons"].end(),
                          "Scroll/Content/Grid/Page/PrizeBlock/PrizeButton") == (*after)["buttons"].end());
}
