#pragma once

#include "game/core/vorn_behavior.hpp"

#include <string>

// Install attribution; not built yet.
class InstallReferrerTracker : public VornBehavior {
public:
    // The saved traffic source, empty when none.
    virtual std::string GetSavedSource();
};
