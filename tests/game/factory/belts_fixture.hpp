#pragma once

#include "engine/core/event.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/random.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/settings.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/spacing.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace belts_test {

// Stands in for an active car park: it takes every finished car the exit hands over.
class RecordingParking {
public:
    std::vector<std::string> parked;
    RecordingParking()
        : subscription_(GameEvents::finishedCarAtExit.subscribe([this](CarHandover& handover) {
              handover.taken = true;
              parked.push_back(handover.car->name());
          })) {}

private:
    engine::Subscription subscription_;
};

// A world with the global registry (settings only) and helpers that lay buildings on the floor.
// Connection points sit on the 10-unit grid: a straight belt's input 5 units behind its centre,
// its output 5 units ahead, along its yaw.
class BeltsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setConsoleLogLevel(engine::LogLevel::Error);
        engine::Random::seed(5);
        FactoryManager::ResetFloorState();
        BeltHandler::spacingPath = BeltHandler::SpacingPath::Grid;
        BeltHandler::spacingMismatches = 0;
        world = std::make_unique<engine::World>();
        world->scenes().registerScene("Factory2", [](engine::Scene&) {});
        world->scenes().loadScene("Factory2");
        auto& g = world->createObject("Global");
        world->dontDestroyOnLoad(g);
        global = &g.addComponent<Global>();
        settings = &g.addComponent<Settings>();
        global->Settings = settings;
    }

    void TearDown() override {
        world.reset();
        FactoryManager::ResetFloorState();
        BeltHandler::spacingPath = BeltHandler::SpacingPath::Grid;
    }

    engine::GameObject& point(engine::GameObject& parent, const char* name, glm::vec3 local) {
        auto& p = world->createObject(name, &parent);
        p.transform().localPosition = local;
        return p;
    }

    // A building at pos turned by yaw, with the given kind; not placed yet.
    BeltHandler& building(BeltHandler::BeltType type, glm::vec3 pos, float yaw = 0.0f, int dictID = 0) {
        auto& o = world->createObject("Conveyor");
        o.transform().localPosition = pos;
        o.transform().setEulerAngles(glm::vec3(0.0f, yaw, 0.0f));
        o.setTag("Building");
        auto& b = o.addComponent<BeltHandler>();
        b.beltType = type;
        b.dictID = dictID;
        b.centerPoint = &point(o, "center", glm::vec3(0.0f));
        return b;
    }

    BeltHandler& belt(glm::vec3 pos, float yaw = 0.0f, bool place = true) {
        BeltHandler& b = building(BeltHandler::Simple, pos, yaw);
        b.input.emplace_back(&point(b.gameObject(), "in", glm::vec3(0, 0, -5)));
        b.output.emplace_back(&point(b.gameObject(), "out", glm::vec3(0, 0, 5)));
        if (place) b.CheckPositionAndActivateBeltPublic();
        return b;
    }

    // A station that takes items at its input 5 units behind its centre and never moves them.
    BeltHandler& station(glm::vec3 pos, int dictID, int s1, int s2 = -1, int s3 = -1,
                         BeltHandler::BeltType type = BeltHandler::WorkshopWelding) {
        BeltHandler& b = building(type, pos, 0.0f, dictID);
        b.input.emplace_back(&point(b.gameObject(), "in", glm::vec3(0, 0, -5)));
        b.output.emplace_back(&point(b.gameObject(), "out", glm::vec3(0, 0, 5)));
        b.stagesToAccept = s1;
        b.stagesToAccept2 = s2;
        b.stagesToAccept3 = s3;
        b.CheckPositionAndActivateBeltPublic();
        return b;
    }

    BeltHandler& exitBuilding(glm::vec3 pos) {
        BeltHandler& b = building(BeltHandler::Simple, pos);
        b.input.emplace_back(&point(b.gameObject(), "in", glm::vec3(0, 0, -5)));
        b.isExit = true;
        b.CheckPositionAndActivateBeltPublic();
        return b;
    }

    // An item object with the record; it joins the global list on the next tick.
    BeltItem& item(glm::vec3 pos, int stage = 0, bool skipAdding = true) {
        auto& o = world->createObject("Item");
        o.transform().localPosition = pos;
        auto& it = o.addComponent<BeltItem>();
        it.stage = stage;
        it.skipAddingToBelt = skipAdding;
        return it;
    }

    // An item handed to building b at pos.
    BeltItem& itemOn(BeltHandler& b, glm::vec3 pos, int stage = 0) {
        BeltItem& it = item(pos, stage);
        b.AddItemToBelt(&it);
        return it;
    }

    static glm::vec3 pos(const BeltItem& it) { return it.transform().position(); }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            world->tick();
    }
    void run(double seconds) { ticks(static_cast<int>(seconds * 60.0 + 0.5)); }

    std::unique_ptr<engine::World> world;
    Global* global = nullptr;
    Settings* settings = nullptr;
};

} // namespace belts_test
