#pragma once

#include "engine/core/object.hpp"
#include "engine/platform/install_referrer.hpp"
#include "game/services/http_client.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

// Install attribution: asks the store once per installation where the install came from and keeps
// it as a short traffic source in "traffic_source", which the account sync sends. A launch whose
// request fails or cannot start asks again next launch; this build has no such service.
class InstallReferrerTracker : public engine::Component {
public:
    static constexpr const char* SourceVariable = "traffic_source";
    static constexpr const char* ResolvedVariable = "traffic_source_resolved";

    // The store's answer, written on its thread and published to the main loop by the flag.
    struct Callback {
        std::atomic<bool> callbackReady{false};
        std::string callbackReferrer;
        int callbackResponseCode = -1;

        // On the store's thread: 0 success, -2 the details could not be read, else the store's code.
        void ReceiveResult(engine::InstallReferrerClient* client, int responseCode);
    };

    // The listener given to the store's client: it keeps the hand-off alive, never the tracker.
    class ReferrerStateListener : public engine::InstallReferrerStateListener {
    public:
        ReferrerStateListener(std::shared_ptr<Callback> callback,
                              std::weak_ptr<engine::InstallReferrerClient> store)
            : owner(std::move(callback)), client(std::move(store)) {}
        std::shared_ptr<Callback> owner;
        std::weak_ptr<engine::InstallReferrerClient> client;

        void onInstallReferrerSetupFinished(int responseCode) override {
            owner->ReceiveResult(client.lock().get(), responseCode);
        }
        void onInstallReferrerServiceDisconnected() override {}
    };

    static bool IsResolved();
    // Empty when none has been saved.
    static std::string GetSavedSource();
    // The traffic source a referrer text names: a campaign source, "google_ads" or "organic".
    static std::string ParseSource(const std::optional<std::string>& rawReferrer);
    // Keeps at most 100 characters; asks for an account sync once the player is registered.
    static void SaveSource(std::string source);
    // "+" becomes a space, then percent escapes are decoded; a text that does not decode (a bad
    // escape, or bytes that are not UTF-8) comes back unchanged.
    static std::string Decode(const std::optional<std::string>& value);

    void RequestInstallReferrer();
    void EndConnection();

protected:
    void start() override;
    void update() override;
    void onDestroyed() override;

private:
    std::shared_ptr<engine::InstallReferrerClient> referrerClient;
    std::shared_ptr<ReferrerStateListener> referrerListener;
    std::shared_ptr<Callback> callback_ = std::make_shared<Callback>();
};

// Reports the device's advertising id to the backend once per factory, on Android only; placed in
// each factory scene.
class ADIDSender : public engine::Component {
public:
    static constexpr float kDelaySeconds = 10.0f;

    void GetADID();
    // Empty when the platform gives none.
    static std::string GetAndroidAdvertiserId();
    static void dummyListener(const HTTPClient::ResponseData&) {}

protected:
    void start() override;
};
