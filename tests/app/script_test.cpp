/*
 * Checks the script language in two steps: parseScript turns text into commands or throws a
 * ScriptError, and ScriptRunner carries the commands out against a World. The runner tests share a
 * fixture whose host callbacks append to events, stamped with the world's frameCount, so an
 * expected list fixes both the order of the actions and the tick they fall on. The run loop calls
 * beforeTick before world.tick, so an action marked @0 happened before the world's first tick.
 */
#include "app/script.hpp"

#include "engine/core/world.hpp"

#include <gtest/gtest.h>

using namespace app;

TEST(ScriptParse, CommandsCommentsAndBlankLines) {
    auto cmds =
        parseScript("# start\nwait 1.5\n\ntap 10 20\ntap-ui HUD/Scroll View/Money\n"
                    "drag 0 0 100 50 0.5\nscreenshot out/a b.png\ndump d.json\nexpect-log Demo tap at\n"
                    "wheel 30 40 -2.5\ntype Ada  <b>@@1</b>\n");
    // Eleven lines give nine commands, since the comment and the blank line yield none.
    ASSERT_EQ(cmds.size(), 9u);
    EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_DOUBLE_EQ(cmds[0].seconds, 1.5);
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[1].from, glm::vec2(10, 20));
    // A path or file name runs to the end of its line, so the space in it does not split it into
    // two arguments.
    EXPECT_EQ(cmds[2].text, "HUD/Scroll View/Money");
    EXPECT_EQ(cmds[3].to, glm::vec2(100, 50));
    EXPECT_EQ(cmds[4].text, "out/a b.png");
    EXPECT_EQ(cmds[6].text, "Demo tap at");
    EXPECT_EQ(cmds[7].kind, ScriptCommand::Kind::Wheel);
    EXPECT_EQ(cmds[7].from, glm::vec2(30, 40));
    EXPECT_FLOAT_EQ(cmds[7].wheelSteps, -2.5f);
    EXPECT_EQ(cmds[8].kind, ScriptCommand::Kind::Type);
    EXPECT_EQ(cmds[8].text, "Ada  <b>@@1</b>") << "the rest of the line, as written";
}

TEST(ScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // Each number must use up its whole word, so 2x is refused rather than read as 2. Spaces alone
    // after type count as no text.
    const Case cases[] = {
        {"wait 1\nfly 3\n", 2, "unknown command 'fly'"},
        {"wait soon\n", 1, "SECONDS must be a number"},
        {"wait -1\n", 1, "must not be negative"},
        {"\n\ntap 1\n", 3, "usage: tap X Y"},
        {"drag 1 2 3 4\n", 1, "usage: drag"},
        {"screenshot\n", 1, "usage: screenshot FILE"},
        {"expect-log\n", 1, "usage: expect-log TEXT"},
        {"tap 1 2x\n", 1, "Y must be a number"},
        {"wheel 1 2\n", 1, "usage: wheel X Y STEPS"},
        {"wheel 1 2 many\n", 1, "STEPS must be a number"},
        {"type   \n", 1, "usage: type TEXT"},
    };
    for (const auto& c : cases) {
        try {
            parseScript(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The number has to be in the message as well as in line(), so that printing what() is
            // enough to find the bad line.
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos);
        }
    }
}

namespace {

struct RunnerFixture : ::testing::Test {
    engine::World world;
    std::vector<std::string> events;
    // The callbacks hold a pointer to the fixture and read frameCount when they are called, not
    // when the host is built. The fixture must therefore outlive the runner that receives them.
    ScriptHost host() {
        ScriptHost h;
        auto at = [this](const char* what) {
            return [this, what](glm::vec2 p) {
                events.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," +
                                 std::to_string(int(p.y)) + " @" + std::to_string(world.time().frameCount));
            };
        };
        h.pointerDown = at("down");
        h.pointerMove = at("move");
        h.pointerUp = at("up");
        h.wheel = [this](float steps) {
            events.push_back("wheel " + std::to_string(int(steps)) + " @" +
                             std::to_string(world.time().frameCount));
        };
        // One path is known; the empty result for others is how the host reports that no such
        // object exists.
        h.locateUi = [](const std::string& path) -> std::optional<glm::vec2> {
            if (path == "HUD/Money") return glm::vec2(7, 8);
            return std::nullopt;
        };
        h.screenshot = [this](const std::string& f) {
            events.push_back("shot " + f + " @" + std::to_string(world.time().frameCount));
            return f != "bad.png";
        };
        h.dump = [](const std::string&) { return true; };
        h.textInput = [this](const std::string& text) {
            events.push_back("type " + text + " @" + std::to_string(world.time().frameCount));
        };
        return h;
    }
    // The tick limit keeps a script that never finishes from hanging the test. An error ends the
    // loop too, leaving r.error() for the caller to inspect.
    void run(ScriptRunner& r, int maxTicks = 1000) {
        for (int i = 0; i < maxTicks && !r.finished() && !r.error(); ++i) {
            r.beforeTick();
            world.tick();
        }
    }
};

} // namespace

TEST_F(RunnerFixture, TapPressesAndReleasesOnSeparateTicks) {
    ScriptRunner r(parseScript("tap 5 6\ntap-ui HUD/Money\n"), host(), world);
    run(r);
    // A tap takes two ticks, down then up, so the second tap cannot begin before frame 2.
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,6 @0", "up 5,6 @1", "down 7,8 @2", "up 7,8 @3"}));
    EXPECT_FALSE(r.error());
}

TEST_F(RunnerFixture, WheelMovesThePointerThereAndRollsOnItsOwnTick) {
    ScriptRunner r(parseScript("wheel 5 6 3\nwheel 7 8 -1\n"), host(), world);
    run(r);
    // The move and the roll share one tick, with the move first so that the roll lands at the new
    // position. The next wheel command waits for the following tick.
    EXPECT_EQ(events, (std::vector<std::string>{"move 5,6 @0", "wheel 3 @0", "move 7,8 @1", "wheel -1 @1"}));
}

TEST_F(RunnerFixture, TypingNeedsNoTickOfItsOwn) {
    ScriptRunner r(parseScript("type Ada\ntype  B\ntap 1 2\n"), host(), world);
    run(r);
    // Both texts and the press of the tap fall on frame 0. The extra space before B is dropped,
    // although spaces inside a text are kept.
    EXPECT_EQ(events, (std::vector<std::string>{"type Ada @0", "type B @0", "down 1,2 @0", "up 1,2 @1"}));
}

TEST_F(RunnerFixture, WaitCountsScaledGameSeconds) {
    world.time().timeScale = 4.0f;
    ScriptRunner r(parseScript("wait 1\nscreenshot a.png\n"), host(), world);
    run(r);
    EXPECT_EQ(events, std::vector<std::string>{"shot a.png @15"}); // one game second at four times the speed
}

TEST_F(RunnerFixture, DragMovesEveryTickThenReleases) {
    // 0.05 s is three ticks of 1/60 s, so the 60 units are covered in steps of 20. The release
    // comes one tick after the last move.
    ScriptRunner r(parseScript("drag 0 0 60 0 0.05\n"), host(), world);
    run(r);
    EXPECT_EQ(events, (std::vector<std::string>{"down 0,0 @0", "move 20,0 @1", "move 40,0 @2", "move 60,0 @3",
                                                "up 60,0 @4"}));
}

TEST_F(RunnerFixture, FailuresStopTheRunAndNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\ntap-ui HUD/Nothing\ntap 1 1\n", "script line 2: no UI object at 'HUD/Nothing'"},
        {"expect-log never logged\n", "script line 1: the log has no line containing 'never logged'"},
        {"screenshot bad.png\n", "script line 1: could not write the screenshot"},
    };
    for (const auto& c : cases) {
        // The cases share one world whose frame count runs on, but each needs an empty event list,
        // or actions of an earlier script would be checked again.
        events.clear();
        ScriptRunner r(parseScript(c.script), host(), world);
        run(r);
        ASSERT_TRUE(r.error()) << c.script;
        EXPECT_NE(r.error()->find(c.message), std::string::npos) << *r.error();
        for (auto& e : events)
            EXPECT_EQ(e.find("down 1,1"), std::string::npos); // nothing after the failure
    }
}

TEST_F(RunnerFixture, ExpectLogSeesLinesLoggedDuringTheRun) {
    ScriptRunner r(parseScript("wait 0.05\nexpect-log conveyor started\n"), host(), world);
    // Logged after the runner is built but before its first beforeTick, so the lines it searches
    // must reach back to its construction.
    engine::logInfo("conveyor started");
    run(r);
    EXPECT_FALSE(r.error());
    EXPECT_TRUE(r.finished());
}
