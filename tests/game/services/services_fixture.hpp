#pragma once

#include "tests/game/core/registry_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/http_transport.hpp"
#include "engine/platform/platform_kind.hpp"
#include "game/core/declared_variables.hpp"

#include <chrono>
#include <functional>
#include <thread>

// The registry with the declared variables, the platform restored after each test, and ticking
// that gives the transport's thread the real time it needs.
class ServicesFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        engine::setConsoleLogLevel(engine::LogLevel::Warning);
    }
    void TearDown() override {
        RegistryFixture::TearDown();
        engine::setPlatformKindOverride("");
    }

    Global& makeRegistry() {
        global = &makeGlobal(declaredVariables());
        return *global;
    }

    // Ticks until `done` holds, at most `maxGameSeconds` of game time. While a request is on its way
    // each tick waits a millisecond of real time for it; a real-time bound keeps a broken run from
    // hanging.
    bool tickUntil(const std::function<bool()>& done, double maxGameSeconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const double end = world->time().time + maxGameSeconds;
        while (!done()) {
            if (world->time().time >= end || std::chrono::steady_clock::now() > deadline) return false;
            if (engine::HttpTransport::activeTransfers() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world->tick();
        }
        return true;
    }

    // Game seconds at the fixed step.
    void run(double seconds) { ticks(static_cast<int>(seconds * 60.0 + 0.5)); }

    Global* global = nullptr;
};
