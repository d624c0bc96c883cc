/*
 * Keeps two process-wide hooks behind one mutex: one makes an install-referrer client, the other
 * answers the advertising id. Each getter copies its hook under the lock and calls the copy
 * afterwards; with no hook set it throws PlatformError.
 */
#include "engine/platform/install_referrer.hpp"

#include "engine/platform/platform_error.hpp"

#include <mutex>

namespace engine {

namespace {

std::mutex gMutex;
std::function<std::shared_ptr<InstallReferrerClient>()> gFactory;
std::function<std::string()> gAdvertisingId;

} // namespace

std::shared_ptr<InstallReferrerClient> makeInstallReferrerClient() {
    std::function<std::shared_ptr<InstallReferrerClient>()> factory;
    {
        // The lock ends before the factory runs, so a factory that itself calls
        // setInstallReferrerClientFactory does not deadlock on gMutex.
        std::lock_guard lock(gMutex);
        factory = gFactory;
    }
    if (!factory) throw PlatformError("this platform has no install-referrer service");
    return factory();
}

void setInstallReferrerClientFactory(std::function<std::shared_ptr<InstallReferrerClient>()> factory) {
    std::lock_guard lock(gMutex);
    gFactory = std::move(factory);
}

std::string advertisingId() {
    std::function<std::string()> source;
    {
        std::lock_guard lock(gMutex);
        source = gAdvertisingId;
    }
    if (!source) throw PlatformError("this platform has no advertising id");
    return source();
}

void setAdvertisingIdSource(std::function<std::string()> source) {
    std::lock_guard lock(gMutex);
    gAdvertisingId = std::move(source);
}

} // namespace engine
