#include "game/gui/idle_bonus_controller.hpp"

// Not built yet: the offer itself; only the minutes are kept.
void IdleBonusController::Init(int minutes) {
    minutesAway = minutes;
}
