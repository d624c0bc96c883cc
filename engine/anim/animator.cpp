/*
 * Steps named states through time and tells listeners when a state is over. play, crossFade and
 * the exit transitions in advance all go through enter, which switches the state first and hands
 * back the one whose exit is still unsent; the caller then passes that to sendExit. Callbacks
 * therefore see the new state and may change it again, or destroy the animator, so code that goes
 * on after sendExit checks a Ref and the entry's serial. States are held by index and never
 * removed, which keeps stored indices valid.
 */
#include "engine/anim/animator.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Accessors return it by reference when there is no state, so it has to outlive the call.
const std::string kNoState;
constexpr int kMaxChainedExits = 16; // ends met in one step; stops zero-length loops
} // namespace

// Tries the whole name first, then drops the text up to the first dot and tries again: "A.B.C" is
// looked up as "A.B.C", "B.C" and "C". Returns -1 when none matches.
int Animator::find(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    size_t dot = name.find('.');
    if (dot != std::string_view::npos) return find(name.substr(dot + 1));
    return -1;
}

void Animator::addState(const std::string& name, float lengthSeconds, bool loop) {
    float length = lengthSeconds > 0.0f && std::isfinite(lengthSeconds) ? lengthSeconds : 0.0f;
    // find also matches without the prefix, so the exact comparison stops a new "Base.Open" from
    // overwriting "Open". Adding an existing name keeps its index, exit transition and listeners.
    if (int i = find(name); i >= 0 && states_[i].name == name) {
        states_[i].length = length;
        states_[i].loop = loop;
        return;
    }
    states_.push_back({name, length, loop});
    if (defaultState_ < 0) {
        defaultState_ = static_cast<int>(states_.size()) - 1;
        current_ = {defaultState_, 0.0f, false, nextSerial_++};
    }
}

bool Animator::hasState(std::string_view name) const {
    return find(name) >= 0;
}

// Affects only a later rebind; the current state stays as it is.
bool Animator::setDefaultState(std::string_view name) {
    int i = find(name);
    if (i < 0) return false;
    defaultState_ = i;
    return true;
}

bool Animator::addExitTransition(std::string_view from, std::string_view to, float fadeSeconds) {
    int a = find(from), b = find(to);
    if (a < 0 || b < 0) {
        logWarning("Animator of '{}': no state '{}' for a transition", name(), a < 0 ? from : to);
        return false;
    }
    // A state has one exit, so a second call replaces the first.
    states_[a].exitTo = b;
    states_[a].exitFade = std::max(0.0f, fadeSeconds);
    return true;
}

int Animator::enter(int state, float seconds, float fade) {
    int left = -1;
    if (current_.state >= 0 && !current_.exitSent) {
        // Set before the copy to previous_ below, so each entry sends its exit at most once.
        current_.exitSent = true;
        left = current_.state;
    }
    if (fade > 0.0f && current_.state >= 0) {
        // Only one state can fade out: a cross-fade begun during another drops the older one at
        // once.
        previous_ = current_;
        fadeDuration_ = fade;
        fadeElapsed_ = 0.0f;
    } else {
        previous_ = {};
        fadeDuration_ = fadeElapsed_ = 0.0f;
    }
    // Each entry gets a new serial, even into the same state, which is how advance notices a
    // restart.
    current_ = {state, std::max(0.0f, seconds), false, nextSerial_++};
    return left;
}

void Animator::sendExit(int state) {
    // Copied, because a callback may add states and so move the vector's contents.
    const std::string stateName = states_[state].name;
    Ref<Animator> self = ref<Animator>();
    // Collects the ids first, since callbacks may change the map. Listeners run in the order they
    // were added; one added during this exit waits for the next, one removed before its turn is
    // skipped.
    std::vector<int> ids;
    for (auto& [id, l] : listeners_)
        if (l.state < 0 || l.state == state) ids.push_back(id);
    for (int id : ids) {
        if (!self) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        StateCallback fn = it->second.fn; // the callback may remove itself
        World::guarded("onStateExit", &gameObject(), [&] { fn(*this, stateName); });
    }
}

bool Animator::play(std::string_view state, float normalizedTime) {
    int s = find(state);
    if (s < 0) {
        logWarning("Animator of '{}' has no state '{}'", name(), state);
        return false;
    }
    float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    // For a 2 second state, 0.5 enters at 1 second; enter raises negative times to 0.
    int left = enter(s, t * states_[s].length, 0.0f);
    if (left >= 0) sendExit(left);
    return true;
}

bool Animator::crossFade(std::string_view state, float fixedSeconds) {
    int s = find(state);
    if (s < 0) {
        logWarning("Animator of '{}' has no state '{}'", name(), state);
        return false;
    }
    float fade = std::isfinite(fixedSeconds) ? std::max(0.0f, fixedSeconds) : 0.0f;
    int left = enter(s, 0.0f, fade);
    if (left >= 0) sendExit(left);
    return true;
}

void Animator::rebind() {
    previous_ = {};
    fadeDuration_ = fadeElapsed_ = 0.0f;
    // The new serial also lets an advance in progress see that its entry is gone.
    current_ = {defaultState_, 0.0f, false, nextSerial_++};
}

bool Animator::reachedEnd(const Entry& e) const {
    return e.state >= 0 && e.seconds >= states_[e.state].length;
}

void Animator::advance(float seconds) {
    if (!std::isfinite(seconds) || current_.state < 0) return;
    float step = seconds * (std::isfinite(speed) ? speed : 0.0f);
    if (previous_.state >= 0) {
        previous_.seconds = std::max(0.0f, previous_.seconds + step);
        // The fade uses the size of the step, so it still completes when a negative speed runs the
        // states backwards.
        fadeElapsed_ += std::abs(step);
        if (fadeElapsed_ >= fadeDuration_) previous_ = {};
    }
    current_.seconds = std::max(0.0f, current_.seconds + step);

    Ref<Animator> self = ref<Animator>();
    for (int n = 0; n < kMaxChainedExits && self && reachedEnd(current_); ++n) {
        const State& st = states_[current_.state];
        long long serial = current_.serial;
        if (!st.loop && !current_.exitSent) {
            current_.exitSent = true;
            sendExit(current_.state);
            // Comparing serials also catches a callback that replayed the same state, where the
            // index would look unchanged.
            if (!self || current_.serial != serial) continue; // a callback changed the state
        }
        // Without an exit transition the state stays current and its seconds keep growing. With
        // one, even a looping state is left at its first end.
        if (st.exitTo < 0) break;
        // The overshoot goes to the next state: a 1 second state at 1.25 enters its successor at
        // 0.25.
        float carry = current_.seconds - st.length;
        int left = enter(st.exitTo, carry, st.exitFade);
        if (left >= 0) sendExit(left);
    }
}

void Animator::update() {
    advance(world().time().deltaTime);
}

const std::string& Animator::currentState() const {
    return current_.state >= 0 ? states_[current_.state].name : kNoState;
}

float Animator::stateLength() const {
    return current_.state >= 0 ? states_[current_.state].length : 0.0f;
}

float Animator::normalizedTime() const {
    if (current_.state < 0) return 0.0f;
    float length = states_[current_.state].length;
    // Not wrapped for loops: 3 seconds into a 2 second state gives 1.5. A zero length counts as
    // finished.
    return length > 0.0f ? current_.seconds / length : 1.0f;
}

bool Animator::isPlaying(std::string_view state) const {
    int s = find(state);
    if (s < 0 || s != current_.state) return false;
    return states_[s].loop || !reachedEnd(current_);
}

float Animator::blendWeight() const {
    if (previous_.state < 0 || fadeDuration_ <= 0.0f) return 1.0f;
    return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

const std::string& Animator::fadingState() const {
    return previous_.state >= 0 ? states_[previous_.state].name : kNoState;
}

// Ids start at 1, so 0 marks failure.
int Animator::onStateExit(std::string_view state, StateCallback fn) {
    int s = find(state);
    if (s < 0) {
        logWarning("Animator of '{}' has no state '{}' to watch", name(), state);
        return 0;
    }
    int id = nextListener_++;
    listeners_[id] = {s, std::move(fn)};
    return id;
}

int Animator::addStateExitListener(StateCallback fn) {
    int id = nextListener_++;
    listeners_[id] = {-1, std::move(fn)};
    return id;
}

void Animator::removeListener(int id) {
    listeners_.erase(id);
}

} // namespace engine
