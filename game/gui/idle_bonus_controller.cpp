#include "game/gui/idle_bonus_controller.hpp"

// Not built yet: the offer itself. The stand-in keeps the minutes and shows itself.
void IdleBonusController::Init(int minutes) {
    minutesAway = minutes;
    Show();
}
