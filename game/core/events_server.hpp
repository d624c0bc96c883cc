#pragma once

// The framework's typed publish-and-subscribe bus: one host component per event type on the global
// object, set up as scene data, and a server that finds the host of a type to add, remove or call its
// listeners, with an optional trace line per event. The game raises nothing on it.
//
// It is not how the game's layers talk to each other: those notices are GameEvents in
// game/core/game_events.hpp, plain engine::Event lists that need no host.

#include "engine/core/event.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/core/vorn_behavior.hpp"

#include <fmt/format.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// The base of every event payload. Each payload lists its public fields, in declaration order,
// through forEachField(f), calling f(name, value) once per field, for the bus's trace line.
class GameEvent {
public:
    virtual ~GameEvent() = default;
};

class PlayerEvent : public GameEvent {
public:
    enum class EventName { NewLevel = 0 };

    EventName name = EventName::NewLevel;
    int level = 0;

    template <class F> void forEachField(F&& f) const {
        f("name", name);
        f("level", level);
    }
};

std::string toString(PlayerEvent::EventName name);

class TestEvent : public GameEvent {
public:
    std::string phase = "began";

    template <class F> void forEachField(F&& f) const { f("phase", phase); }
};

class EventsServerException : public std::runtime_error {
public:
    EventsServerException() : std::runtime_error("Events server error") {}
    explicit EventsServerException(const std::string& message) : std::runtime_error(message) {}
    // The inner error's message follows the bus's own.
    EventsServerException(const std::string& message, const std::exception& inner)
        : std::runtime_error(message + ": " + inner.what()) {}
};

// Keeps the listeners of one event type. Scene data names the text asset that raises the event in
// `invoker`; a host without one is a set-up error, reported when the host is created.
template <class T> class EventHost : public engine::Component {
    static_assert(std::is_base_of_v<GameEvent, T>);

public:
    using Listeners = engine::Event<const T&>;

    Listeners listeners;
    std::string invoker;

protected:
    void onCreated() override {
        if (invoker.empty())
            throw EventsServerException("Invoker is not defined for event '" + Vorn::shortTypeName<T>() +
                                        "'");
    }
};

using PlayerEventHost = EventHost<PlayerEvent>;
using TestEventHost = EventHost<TestEvent>;

// Reaches the hosts on its own object.
class EventsServer : public engine::Component {
public:
    bool debugTrace = false;

    // Returns the listener's id, which RemoveListener takes.
    template <class T> int AddListener(std::function<void(const T&)> call) {
        return host<T>().listeners.add(std::move(call));
    }
    template <class T> void RemoveListener(int listenerId) { host<T>().listeners.remove(listenerId); }
    // With debugTrace set, the trace line comes before the first listener runs.
    template <class T> void Invoke(const T& eventObject) {
        EventHost<T>& h = host<T>();
        if (debugTrace) TraceEvent(eventObject);
        h.listeners.invoke(&gameObject(), eventObject);
    }

    // "EVENT: <type>\n", then "<field>: <value>   " for each field.
    template <class T> void TraceEvent(const T& ev) const {
        std::string line = "EVENT: " + Vorn::shortTypeName<T>() + "\n";
        ev.forEachField([&line](std::string_view field, const auto& value) {
            line += field;
            line += ": ";
            line += traceText(value);
            line += "   ";
        });
        engine::logInfo("{}", line);
    }

private:
    template <class T> EventHost<T>& host() const {
        auto* h = gameObject().getComponent<EventHost<T>>();
        if (!h) throw EventsServerException("Event host of " + Vorn::shortTypeName<T>() + " is not detected");
        return *h;
    }

    template <class V> static std::string traceText(const V& value) {
        if constexpr (std::is_enum_v<V>)
            return toString(value);
        else if constexpr (std::is_convertible_v<const V&, std::string_view>)
            return std::string(std::string_view(value));
        else
            return fmt::format("{}", value);
    }
};
