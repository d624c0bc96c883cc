#include "game/services/install_referrer_tracker.hpp"

// Not built yet: no source has been resolved.
std::string InstallReferrerTracker::GetSavedSource() {
    return {};
}
