#pragma once

#include "game/core/data_manager.hpp"

#include <vector>

// Every variable of the player database with its default; each also gets copies for factories 2 to 10.
const std::vector<DataVariableInitializer>& declaredVariables();
