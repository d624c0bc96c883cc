#pragma once

#include "engine/core/object.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A state machine of named timed states, without drawing: visuals read its state and times.
// State names may be given with a layer prefix ("Base Layer.Open"); callbacks get the short name.
class Animator : public Component {
public:
    // Called with the animator and the short name of the state.
    using StateCallback = std::function<void(Animator&, const std::string& state)>;

    // Multiplies the time of states and fades; 0 holds the animation where it is.
    float speed = 1.0f;

    // The first state added is the default one and is entered at once. A length of 0 or less is
    // a state that ends as soon as it starts.
    void addState(const std::string& name, float lengthSeconds, bool loop = false);
    bool hasState(std::string_view name) const;
    bool setDefaultState(std::string_view name);
    // When `from` reaches its end it cross-fades to `to`.
    bool addExitTransition(std::string_view from, std::string_view to, float fadeSeconds = 0.0f);

    // Enter a state at a normalized time; an unknown state is logged and changes nothing.
    bool play(std::string_view state, float normalizedTime = 0.0f);
    // Enter a state at once, blending in over fixedSeconds (the weight rises from 0 to 1).
    bool crossFade(std::string_view state, float fixedSeconds);
    // Back to the default state at its start, with no fade and no exit callbacks.
    void rebind();
    // Steps the state machine by seconds of game time; an enabled animator does this every frame.
    void advance(float seconds);

    const std::string& currentState() const;
    // Seconds spent in the current state over its length; 1 or more once a state has run its length.
    float normalizedTime() const;
    float stateSeconds() const { return current_.seconds; }
    float stateLength() const;
    // The state is current and, unless it loops, has not reached its end.
    bool isPlaying(std::string_view state) const;
    bool isInTransition() const { return previous_.state >= 0; }
    // Weight of the current state in a cross-fade: 1 when not fading.
    float blendWeight() const;
    // The state fading out, or "" when not fading.
    const std::string& fadingState() const;

    // Called once per entry of the state, when a non-looping state reaches its end or when the state
    // is left, whichever comes first.
    int onStateExit(std::string_view state, StateCallback fn);
    // Same, for every state.
    int addStateExitListener(StateCallback fn);
    void removeListener(int id);

protected:
    void update() override;

private:
    struct State {
        std::string name;
        float length;
        bool loop;
        int exitTo = -1;
        float exitFade = 0.0f;
    };
    struct Entry {
        int state = -1;
        float seconds = 0.0f;
        bool exitSent = false;
        long long serial = 0;
    };
    struct Listener {
        int state; // -1: every state
        StateCallback fn;
    };

    int find(std::string_view name) const;
    bool reachedEnd(const Entry& e) const;
    // Returns the state left without its exit sent yet, or -1.
    int enter(int state, float seconds, float fade);
    void sendExit(int state);

    std::vector<State> states_;
    int defaultState_ = -1;
    Entry current_;
    Entry previous_; // fading out
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    long long nextSerial_ = 1;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

} // namespace engine
