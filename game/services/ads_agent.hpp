#pragma once

#include "game/core/vorn_behavior.hpp"

// The ad service; not built yet.
class AdsAgent : public VornBehavior {};
