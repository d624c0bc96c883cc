#pragma once

#include "engine/core/log.hpp"

#include <glm/vec2.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace app {

// One command of a test script: plain text, one command a line, '#' starts a comment.
struct ScriptCommand {
    enum class Kind { Wait, Tap, TapUi, Drag, Wheel, Type, Screenshot, Dump, ExpectLog };
    Kind kind;
    int line;
    double seconds = 0;
    glm::vec2 from{0.0f}, to{0.0f};
    std::string text;
    float wheelSteps = 0.0f; // positive rolls away from the user
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& what)
        : std::runtime_error("script line " + std::to_string(line) + ": " + what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Throws ScriptError naming the first bad line.
std::vector<ScriptCommand> parseScript(std::string_view text);

// What a script acts on: the pointer, the UI tree and the outputs.
struct ScriptHost {
    std::function<void(glm::vec2)> pointerDown, pointerMove, pointerUp;
    std::function<void(float)> wheel;
    // Text typed on the keyboard, for the focused input field.
    std::function<void(const std::string&)> textInput;
    // Screen point of a UI object by its path; none when there is no such object.
    std::function<std::optional<glm::vec2>(const std::string&)> locateUi;
    std::function<bool(const std::string&)> screenshot, dump;
};

// Plays a script against the running game, one step before each tick.
class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost host, engine::World& world);

    void beforeTick();
    bool finished() const { return next_ >= commands_.size() && phase_ == Phase::Idle; }
    const std::optional<std::string>& error() const { return error_; }

private:
    enum class Phase { Idle, Waiting, TapRelease, Dragging };
    void fail(const ScriptCommand& c, const std::string& what);

    std::vector<ScriptCommand> commands_;
    ScriptHost host_;
    engine::World& world_;
    engine::LogCapture log_;
    size_t next_ = 0;
    Phase phase_ = Phase::Idle;
    double waitUntil_ = 0;
    glm::vec2 tapAt_{0.0f};
    const ScriptCommand* drag_ = nullptr;
    int dragTick_ = 0, dragTicks_ = 0;
    std::optional<std::string> error_;
};

} // namespace app
