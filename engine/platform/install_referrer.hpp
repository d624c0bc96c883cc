#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class InstallReferrerStateListener {
public:
    virtual ~InstallReferrerStateListener() = default;
    // On the service's own thread: 0 success, other values the store's failure codes.
    virtual void onInstallReferrerSetupFinished(int responseCode) = 0;
    virtual void onInstallReferrerServiceDisconnected() = 0;
};

// The app store's install-referrer service: where this installation came from.
class InstallReferrerClient {
public:
    virtual ~InstallReferrerClient() = default;
    virtual void startConnection(std::shared_ptr<InstallReferrerStateListener> listener) = 0;
    // The referrer text of the install; none when the store gives no details or no text.
    // Throws when the details cannot be read.
    virtual std::optional<std::string> installReferrer() = 0;
    virtual void endConnection() = 0;
};

// A client of the platform's service. Throws PlatformError where there is none, as on this build.
std::shared_ptr<InstallReferrerClient> makeInstallReferrerClient();
// Replaces the platform's service (tests); an empty function restores it.
void setInstallReferrerClientFactory(std::function<std::shared_ptr<InstallReferrerClient>()> factory);

// The device's advertising id. Throws PlatformError where there is none, as on this build.
std::string advertisingId();
// Replaces the platform's answer (tests); an empty function restores it.
void setAdvertisingIdSource(std::function<std::string()> source);

} // namespace engine
