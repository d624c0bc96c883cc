// Install attribution: the referrer's parsing, the hand-off from the store's thread, and the
// advertising id report.
#include "services_fixture.hpp"

#include "engine/platform/install_referrer.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/services/install_referrer_tracker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using Tracker = InstallReferrerTracker;

// Decoding is all or nothing: one bad escape, or escapes whose bytes do not form valid UTF-8,
// gives the whole input back as it came. A missing referrer decodes to an empty string, so callers
// need no separate null case.
TEST(InstallReferrer, DecodeTurnsPlusesAndEscapesOrGivesTheTextBack) {
    struct Case {
        std::optional<std::string> in;
        std::string out;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"a+b", "a b"},
        {"utm_source%3Dnews%26x%3D1", "utm_source=news&x=1"},
        {"caf%C3%A9", "café"},
        {"%zz", "%zz"},
        {"a+b%zz", "a+b%zz"}, // unchanged means the pluses too
        {"100%", "100%"},
        {"%4", "%4"},
        {"%C3", "%C3"},             // not UTF-8
        {"%ED%A0%80", "%ED%A0%80"}, // a surrogate
        {"%C0%AF", "%C0%AF"},       // an overlong form
        {"%f0%9f%91%8b", "👋"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tracker::Decode(c.in), c.out) << c.in.value_or("<none>");
}

// The rows fix the precedence. An organic medium, in either letter case, beats a named source; a
// source that is blank after decoding and trimming falls through to pid, so
// "utm_source=%20%20&pid=net2" gives "net2". Keys match without regard to case while values keep
// theirs, and the last of two equal keys wins. A referrer that names no source at all counts as
// "organic".
TEST(InstallReferrer, ParseSourceNamesTheCampaign) {
    struct Case {
        std::optional<std::string> referrer;
        std::string source;
    };
    const Case cases[] = {
        {"utm_source=partner_x&utm_medium=cpc", "partner_x"},
        {"utm_source=partner_x&utm_medium=Organic", "organic"},
        {"utm_source%3Dnews%26utm_medium%3Demail", "news"},
        {"gclid=abc123", "google_ads"},
        {"wbraid=1", "google_ads"},
        {"pid=net1", "net1"},
        {"", "organic"},
        {"   ", "organic"},
        {std::nullopt, "organic"},
        {"%zz", "organic"},
        {"UTM_SOURCE=Loud", "Loud"},
        {"utm_source=%20%20&pid=net2", "net2"},
        {"utm_source=+spaced+", "spaced"},
        {"utm_source=first&&utm_source=second", "second"},
        {"=nokey&utm_source", "organic"},
        {"utm_campaign=x", "organic"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tracker::ParseSource(c.referrer), c.source) << c.referrer.value_or("<none>");
}

class AttributionTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        makeRegistry();
        // The callback writes to syncCount through this, so the subscription is kept as a member
        // of the same fixture.
        syncs = GameEvents::accountSyncRequested.subscribe([this] { ++syncCount; });
    }
    void TearDown() override {
        // The tests install lambdas that capture their locals by reference. Those locals are gone
        // once the test body returns, so a hook left in place would point at dead variables.
        engine::setInstallReferrerClientFactory(nullptr);
        engine::setAdvertisingIdSource(nullptr);
        ServicesFixture::TearDown();
    }

    std::string text(const std::string& name) {
        return global->Metrics->GetVariable(name, true).text.value_or("<none>");
    }
    double number(const std::string& name, bool direct = false) {
        return global->Metrics->GetVariable(name, direct).number;
    }

    int syncCount = 0;
    engine::Subscription syncs;
};

// Covers the length cap, the sync condition and the blank fallback. The first save finds no "id"
// and asks for no sync; once "id" is 12, the next save asks for exactly one.
TEST_F(AttributionTest, SaveSourceKeepsAHundredCharactersAndSyncsARegisteredPlayer) {
    Tracker::SaveSource(std::string(150, 's'));
    EXPECT_EQ(text("traffic_source"), std::string(100, 's'));
    EXPECT_EQ(number("traffic_source_resolved", true), 1.0);
    EXPECT_EQ(syncCount, 0) << "no backend id yet";

    global->Metrics->SetVariable("id", 12);
    // Each "é" takes two bytes in UTF-8, so a cap of 100 characters keeps 200 bytes. A cap counted
    // in bytes would keep 50 letters and fail here.
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "é";
    Tracker::SaveSource(accented);
    EXPECT_EQ(text("traffic_source"), accented.substr(0, 200)) << "counted in characters, not bytes";
    EXPECT_EQ(Tracker::GetSavedSource(), accented.substr(0, 200));
    EXPECT_EQ(syncCount, 1);

    // Text made up of whitespace is stored as "organic", the same answer ParseSource gives for a
    // blank referrer.
    Tracker::SaveSource(" \t");
    EXPECT_EQ(Tracker::GetSavedSource(), "organic");
}

// A store whose answer comes on a thread of its own, as the real service's does.
class ThreadedStore : public engine::InstallReferrerClient {
public:
    ThreadedStore(int code, std::optional<std::string> referrer, bool readFails)
        : code_(code), referrer_(std::move(referrer)), readFails_(readFails) {}
    // Destroying a std::thread that is still joinable ends the process, so the store waits for its
    // answer to be delivered first.
    ~ThreadedStore() override {
        if (thread_.joinable()) thread_.join();
    }
    // The thread takes copies of the listener pointer and the code, so it reads no member of the
    // store. The 20 ms pause lets startConnection return before the answer arrives, which makes
    // the tracker deal with a late answer from another thread.
    void startConnection(std::shared_ptr<engine::InstallReferrerStateListener> listener) override {
        thread_ = std::thread([listener, code = code_] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            listener->onInstallReferrerSetupFinished(code);
        });
    }
    // Throwing here models a connection that succeeds but whose details cannot be read; the
    // tracker reports that as code -2.
    std::optional<std::string> installReferrer() override {
        if (readFails_) throw std::runtime_error("details unavailable");
        return referrer_;
    }
    void endConnection() override { ended = true; }
    // Atomic because the test thread reads it while the store's own thread may still be running.
    std::atomic<bool> ended{false};

private:
    int code_;
    std::optional<std::string> referrer_;
    bool readFails_;
    std::thread thread_;
};

// Each case is one launch: a refused connection (3), a connection whose read throws (0, reported
// as -2) and a success. The success has to come last, because a resolved installation makes no
// further request and the check that a store was created would then fail.
TEST_F(AttributionTest, TheStoresAnswerCrossesFromItsThreadOnce) {
    struct Case {
        int code;
        bool readFails;
        std::string warning; // empty: resolved
    };
    const Case cases[] = {
        {3, false, "[InstallReferrer] Google Play request failed, code=3. Will retry next launch."},
        {0, true, "[InstallReferrer] Google Play request failed, code=-2. Will retry next launch."},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ThreadedStore> store;
        // The factory hands its store to the test through the captured pointer, so the test can
        // check afterwards that the connection was ended.
        engine::setInstallReferrerClientFactory([&] {
            store =
                std::make_shared<ThreadedStore>(c.code, "utm_source=partner_x&utm_medium=cpc", c.readFails);
            return store;
        });
        engine::LogCapture log;
        auto& tracker = globalObject->addComponent<Tracker>();
        world->tick();
        ASSERT_TRUE(store) << "one request a launch";
        EXPECT_TRUE(log.contains("[InstallReferrer] Request started"));
        // The answer comes on the store's thread, in real time; the tracker takes it on a frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The tracker disables itself once it has handled the answer, which is what ends the wait.
        // The deadline turns an answer that does not arrive into a failed assertion instead of a
        // hang.
        while (tracker.enabled() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world->tick();
        }
        ASSERT_FALSE(tracker.enabled()) << c.code;
        EXPECT_TRUE(store->ended);
        if (c.warning.empty()) {
            EXPECT_EQ(Tracker::GetSavedSource(), "partner_x");
            EXPECT_TRUE(Tracker::IsResolved());
        } else {
            EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.warning)) << c.code;
            EXPECT_FALSE(Tracker::IsResolved()) << "asked again next launch";
        }
        // The old tracker is removed and a tick run before the next case adds its own, so each
        // launch starts with a single tracker.
        world->destroy(tracker);
        world->tick();
    }
    // A resolved installation asks no more.
    bool asked = false;
    // The factory notes that it was called, so the test shows that no request was attempted, not
    // merely that none succeeded.
    engine::setInstallReferrerClientFactory([&]() -> std::shared_ptr<engine::InstallReferrerClient> {
        asked = true;
        return nullptr;
    });
    auto& again = globalObject->addComponent<Tracker>();
    world->tick();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(again.enabled());
}

// No factory is set here, so the request cannot start. Nothing is marked resolved, which is why
// the second launch warns again, and the source is not turned into "organic".
TEST_F(AttributionTest, WithoutAStoreEachLaunchWarnsAndTheSourceStaysEmpty) {
    for (int launch = 0; launch < 2; ++launch) {
        engine::LogCapture log;
        auto& tracker = globalObject->addComponent<Tracker>();
        world->tick();
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[InstallReferrer] Could not start request: "));
        EXPECT_FALSE(tracker.enabled());
        EXPECT_EQ(Tracker::GetSavedSource(), "");
        world->destroy(tracker);
        world->tick();
    }
}

// Keeps each form and ignores the listener, so no reply ever reaches the sender. Tests that see
// "adid_sent" set therefore show that it is set without waiting for an answer.
class RecordingHttp : public HTTPClient {
public:
    std::vector<RequestData> sent;
    void SendRequest(const std::string& method, const RequestData& form, RequestListener) override {
        EXPECT_EQ(method, "gateway");
        sent.push_back(form);
    }
};

class AdvertisingIdTest : public AttributionTest {
protected:
    void SetUp() override {
        AttributionTest::SetUp();
        // The object owns the component; http is a plain pointer to it for reading what was sent.
        http = &globalObject->addComponent<RecordingHttp>();
        global->HTTPClient = http;
    }
    // One factory scene start: the sender runs 10 s after its first frame.
    void sceneStart() {
        engine::LogCapture log;
        auto& sender = world->createObject("ADIDSender").addComponent<ADIDSender>();
        // run(9.9) is 594 ticks and run(0.2) another 12, so the two checks sit on either side of
        // the 600 ticks that make up 10 s.
        run(9.9);
        EXPECT_FALSE(log.contains("GetADID"));
        run(0.2);
        EXPECT_TRUE(log.contains("GetADID"));
        world->destroy(sender.gameObject());
        world->tick();
    }
    RecordingHttp* http = nullptr;
};

TEST_F(AdvertisingIdTest, OnAndroidTheIdGoesOutOncePerFactory) {
    engine::setPlatformKindOverride("android");
    std::string adid = "38400000-8cf0-11bd-b23e-10b96e40000d";
    // The source captures adid by reference, so assigning the variable later changes what the next
    // scene start reads.
    engine::setAdvertisingIdSource([&] { return adid; });

    sceneStart(); // not registered yet
    EXPECT_TRUE(http->sent.empty());
    global->Metrics->SetVariable("id", 77);
    sceneStart();
    ASSERT_EQ(http->sent.size(), 1u);
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Fields are compared in order as well as by value. The advertising id travels as "username"
    // and must also be listed among the form's secret values.
    EXPECT_EQ(http->sent[0].fields(), (Fields{{"action", "setADID"}, {"id", "77"}, {"username", adid}}));
    EXPECT_EQ(http->sent[0].secretValues(), std::vector<std::string>{adid});
    EXPECT_EQ(number("adid_sent"), 1.0);
    // The mark set by the previous start keeps the same factory from sending again.
    sceneStart();
    EXPECT_EQ(http->sent.size(), 1u);

    // The second factory has its own mark; an all-zero id is no id.
    global->SetFactoryNumber(2);
    global->Metrics->SetVariable("id", 78);
    adid = "00000000-0000-0000-0000-000000000000";
    sceneStart();
    EXPECT_EQ(http->sent.size(), 1u);
    // An id that is refused leaves this factory's mark unset.
    EXPECT_EQ(number("adid_sent"), 0.0);
}

// No platform override is set, so the sender runs as on the host. sceneStart still expects its log
// line, while nothing is sent and no mark is stored.
TEST_F(AdvertisingIdTest, ElsewhereItOnlyLogs) {
    engine::setAdvertisingIdSource([] { return std::string("38400000-8cf0-11bd-b23e-10b96e40000d"); });
    global->Metrics->SetVariable("id", 77);
    sceneStart();
    EXPECT_TRUE(http->sent.empty());
    EXPECT_EQ(number("adid_sent"), 0.0);
}

} // namespace
