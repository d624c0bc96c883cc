/*
 * Names a player event for the trace line.
 */
#include "game/core/events_server.hpp"

std::string toString(PlayerEvent::EventName name) {
    switch (name) {
    case PlayerEvent::EventName::NewLevel:
        return "NewLevel";
    }
    // A value outside the enum prints as its number.
    return std::to_string(static_cast<int>(name));
}
