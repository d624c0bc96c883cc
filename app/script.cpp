/*
 * Reads a script of input commands and plays it against the running game. parseScript checks the
 * form of the whole text first and throws on the first bad line, so a typing mistake is found
 * before anything is played. ScriptRunner then works through the list with one beforeTick call per
 * tick; between calls, phase_ remembers whether a wait, a tap or a drag is still open. The first
 * failure stops the script for good.
 */
#include "app/script.hpp"

#include "engine/core/world.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

namespace {

std::string_view trim(std::string_view s) {
    // The cast matters: isspace is undefined for negative values, which bytes above 127 can be
    // where char is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The words are views into the caller's text and last only as long as it does. parseScript reads
// them before the next line replaces its buffer, and copies what a command keeps.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        size_t end = 0;
        while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])))
            ++end;
        out.push_back(s.substr(0, end));
        s.remove_prefix(end);
    }
    return out;
}

double number(std::string_view w, int line, const char* what) {
    double v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars stops at the first character that does not fit, so "1.5s" is caught by the end
    // test. It also accepts "inf" and "nan", which isfinite refuses.
    if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
        throw ScriptError(line, std::string(what) + " must be a number, not '" + std::string(w) + "'");
    return v;
}

void expectCount(const std::vector<std::string_view>& w, size_t n, int line, const char* usage) {
    if (w.size() != n) throw ScriptError(line, std::string("usage: ") + usage);
}

} // namespace

std::vector<ScriptCommand> parseScript(std::string_view text) {
    std::vector<ScriptCommand> out;
    std::istringstream in{std::string(text)};
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::string_view l = trim(raw);
        if (l.empty() || l.front() == '#') continue;
        auto w = words(l);
        std::string_view verb = w[0];
        // Only the ends are trimmed; spaces inside are kept, so "type Red  Car" types both spaces
        // between the words.
        std::string_view rest = trim(l.substr(verb.size()));
        // Starts as a wait with everything zero; each other branch sets its own kind.
        ScriptCommand c{ScriptCommand::Kind::Wait, line, 0, {0, 0}, {0, 0}, {}};
        if (verb == "wait") {
            expectCount(w, 2, line, "wait SECONDS");
            c.seconds = number(w[1], line, "SECONDS");
            if (c.seconds < 0) throw ScriptError(line, "SECONDS must not be negative");
        } else if (verb == "tap") {
            expectCount(w, 3, line, "tap X Y");
            c.kind = ScriptCommand::Kind::Tap;
            c.from = {number(w[1], line, "X"), number(w[2], line, "Y")};
        } else if (verb == "tap-ui") {
            // The rest of the line: object names may hold spaces ("Scroll View").
            if (rest.empty()) throw ScriptError(line, "usage: tap-ui PATH");
            c.kind = ScriptCommand::Kind::TapUi;
            c.text = std::string(rest);
        } else if (verb == "drag") {
            expectCount(w, 6, line, "drag X1 Y1 X2 Y2 SECONDS");
            c.kind = ScriptCommand::Kind::Drag;
            c.from = {number(w[1], line, "X1"), number(w[2], line, "Y1")};
            c.to = {number(w[3], line, "X2"), number(w[4], line, "Y2")};
            c.seconds = number(w[5], line, "SECONDS");
            if (c.seconds < 0) throw ScriptError(line, "SECONDS must not be negative");
        } else if (verb == "wheel") {
            expectCount(w, 4, line, "wheel X Y STEPS");
            c.kind = ScriptCommand::Kind::Wheel;
            c.from = {number(w[1], line, "X"), number(w[2], line, "Y")};
            c.wheelSteps = static_cast<float>(number(w[3], line, "STEPS"));
        } else if (verb == "type") {
            if (rest.empty()) throw ScriptError(line, "usage: type TEXT");
            c.kind = ScriptCommand::Kind::Type;
            c.text = std::string(rest);
        } else if (verb == "screenshot" || verb == "dump") {
            if (rest.empty()) throw ScriptError(line, std::string("usage: ") + std::string(verb) + " FILE");
            c.kind = verb == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
            c.text = std::string(rest);
        } else if (verb == "expect-log") {
            if (rest.empty()) throw ScriptError(line, "usage: expect-log TEXT");
            c.kind = ScriptCommand::Kind::ExpectLog;
            c.text = std::string(rest);
        } else {
            throw ScriptError(line, "unknown command '" + std::string(verb) + "'");
        }
        out.push_back(std::move(c));
    }
    return out;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost host, engine::World& world)
    : commands_(std::move(commands)), host_(std::move(host)), world_(world) {}

// Moving next_ to the end keeps the remaining commands from running, and beforeTick returns at
// once while error_ is set. Returning nothing lets callers write "return fail(...)".
void ScriptRunner::fail(const ScriptCommand& c, const std::string& what) {
    error_ = "script line " + std::to_string(c.line) + ": " + what;
    next_ = commands_.size();
    phase_ = Phase::Idle;
}

// Runs commands until one needs ticks to pass: a wait, the release of a tap, or a drag.
void ScriptRunner::beforeTick() {
    if (error_) return;
    switch (phase_) {
    case Phase::Waiting:
        // The margin keeps rounding from adding a tick. When the wait is over, the next command
        // runs in this same call.
        if (world_.time().time + 1e-9 < waitUntil_) return;
        phase_ = Phase::Idle;
        break;
    case Phase::TapRelease:
        // The release comes one call after the press, so the game has a tick with the pointer
        // down. The next command starts a call later still.
        host_.pointerUp(tapAt_);
        phase_ = Phase::Idle;
        return;
    case Phase::Dragging: {
        ++dragTick_;
        // A drag of 0.1 s takes 6 ticks: calls 1 to 6 move the pointer by sixths of the way, the
        // sixth reaching the end point, and call 7 releases it there.
        float t = dragTicks_ > 0 ? std::min(1.0f, static_cast<float>(dragTick_) / dragTicks_) : 1.0f;
        glm::vec2 p = drag_->from + (drag_->to - drag_->from) * t;
        if (dragTick_ <= dragTicks_) {
            host_.pointerMove(p);
        } else {
            host_.pointerUp(drag_->to);
            phase_ = Phase::Idle;
        }
        return;
    }
    case Phase::Idle:
        break;
    }
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
        case ScriptCommand::Kind::Wait:
            // The time counts from this tick, and the check comes at the next call at the
            // earliest, so even "wait 0" lets one tick pass.
            waitUntil_ = world_.time().time + c.seconds;
            phase_ = Phase::Waiting;
            return;
        case ScriptCommand::Kind::Tap:
            tapAt_ = c.from;
            host_.pointerDown(c.from);
            phase_ = Phase::TapRelease;
            return;
        case ScriptCommand::Kind::TapUi: {
            // The object is looked up when the command runs, not when the script is read, so it
            // may have been created by an earlier command.
            auto at = host_.locateUi ? host_.locateUi(c.text) : std::nullopt;
            if (!at) return fail(c, "no UI object at '" + c.text + "'");
            tapAt_ = *at;
            host_.pointerDown(*at);
            phase_ = Phase::TapRelease;
            return;
        }
        case ScriptCommand::Kind::Drag:
            // Points into commands_, so that list must not change while a drag is open.
            drag_ = &c;
            dragTick_ = 0;
            // At least one step, so a drag of 0 seconds still moves to its end point before the
            // release.
            dragTicks_ = std::max(1, static_cast<int>(std::lround(c.seconds / engine::Time::kFixedStep)));
            host_.pointerDown(c.from);
            phase_ = Phase::Dragging;
            return;
        case ScriptCommand::Kind::Wheel:
            // The pointer goes there first: the wheel acts on what lies under it.
            host_.pointerMove(c.from);
            host_.wheel(c.wheelSteps);
            // Ends the call so that the tick handles the wheel before another command runs.
            return;
        case ScriptCommand::Kind::Type:
            // Typing, screenshots, dumps and log checks need no tick of their own, so the loop
            // goes straight on to the next command.
            if (host_.textInput) host_.textInput(c.text);
            break;
        case ScriptCommand::Kind::Screenshot:
            if (!host_.screenshot(c.text)) return fail(c, "could not write the screenshot '" + c.text + "'");
            break;
        case ScriptCommand::Kind::Dump:
            if (!host_.dump(c.text)) return fail(c, "could not write the state dump '" + c.text + "'");
            break;
        case ScriptCommand::Kind::ExpectLog:
            // Tested once, at this moment: the line must already have been logged, so a script
            // puts a wait before this when the event takes time.
            if (!log_.contains(c.text)) return fail(c, "the log has no line containing '" + c.text + "'");
            break;
        }
    }
}

} // namespace app
