// The account sync through the game's real start-up against a scripted backend: registration on a
// fresh folder, and an upload whose reply outlives a factory switch.
#include "tests/game/scenes/game_start_fixture.hpp"
#include "tests/support/test_backend.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/http_transport.hpp"
#include "game/core/scene_loader.hpp"
#include "game/gui/idle_bonus_controller.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using testing_backend::decodeForm;
using testing_backend::Reply;
using testing_backend::TestBackend;

std::string gatewayReply(const std::string& data) {
    std::string escaped;
    for (char c : data)
        escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"result":1,"data":")" + escaped + "\"}";
}

class BackendStartTest : public cftest::GameStartFixture {
protected:
    BackendStartTest() : GameStartFixture(tempDataDir("carfactory-backend-start")) {}

    // The program's headless start-up with the backend set, up to the first factory floor.
    bool startWithBackend() {
        launch(GameSetup{backend.baseUrl()});
        return tickUntil([this] { return floorShown("Factory2"); });
    }

    bool floorShown(const std::string& scene) {
        auto* active = world->scenes().activeScene();
        return active && active->name() == scene && !world->scenes().getScene(kLoadingSceneName);
    }

    // Ticks until `done`, waiting a millisecond of real time per tick while a request is on its way.
    bool tickUntil(const std::function<bool()>& done, int maxTicks = 1200) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int tick = 0; tick < maxTicks && std::chrono::steady_clock::now() < deadline; ++tick) {
            if (done()) return true;
            if (engine::HttpTransport::activeTransfers() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world->tick();
        }
        return done();
    }

    TestBackend backend;
};

TEST_F(BackendStartTest, AFreshFolderRegistersAndAReplyThatOutlivesAFactorySwitchIsDropped) {
    backend.script({200, gatewayReply(R"({"action":"registerUser","id":4711})")});
    ASSERT_TRUE(startWithBackend());
    ASSERT_TRUE(tickUntil([] { return G::O->PlayerData->id == 4711; }));
    EXPECT_EQ(G::O->Metrics->GetVariable("id").number, 4711);
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(decodeForm(backend.requests()[0].body).size(), 2u);
    world->tick();

    // The next start uploads the first factory's progress; its reply is held while the player
    // moves to the second factory.
    backend.script({200, gatewayReply(R"({"action":"getUserData","sync_diff":300})"), "", true});
    engine::LogCapture log;
    ASSERT_TRUE(startWithBackend());
    ASSERT_TRUE(backend.waitForRequests(2));
    EXPECT_EQ(decodeForm(backend.requests()[1].body)[0].second, "getUserData");
    G::O->SetFactoryNumber(2);
    G::O->SceneLoader->Load("Factory3");
    ASSERT_TRUE(tickUntil([this] { return floorShown("Factory3"); }));
    backend.release();
    ASSERT_TRUE(tickUntil([] { return engine::HttpTransport::activeTransfers() == 0; }));
    run(6.0);

    EXPECT_TRUE(log.contains("getUserData: the reply for factory 0 came after a switch; dropped"));
    EXPECT_EQ(G::O->PlayerData->syncDiff, 0);
    EXPECT_TRUE(world->findObjectsOfType<IdleBonusController>(true).empty());
}

} // namespace
