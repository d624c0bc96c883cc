/*
 * Shared ground for the floor tests: it prepares the dictionary rows and static state, then offers
 * helpers to start a floor, place buildings, tap and read back popup requests. A test calls
 * startFloor first, because it registers the templates that place instantiates and creates the
 * camera that tapAt projects through. After that it lays tiles and adds the controller with
 * floorController, which sets fm. Static state is reset both before and after a test, so that
 * nothing carries over to the next one.
 */
#pragma once

#include "../player/player_fixture.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/gate_controller.hpp"
#include "game/factory/spawner.hpp"
#include "game/factory/workshop_handler.hpp"
#include "game/templates/game_templates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace floor_test {

// The player state of a fresh factory, the floor templates, and helpers that lay out tiles,
// buildings and the floor controller. The camera looks at the origin, 100 units high.
class FloorFixture : public player_test::PlayerFixture {
protected:
    // Static members and the input singleton outlive a world, so they are reset here as well as in
    // TearDown. A test that changes the UI check or the video hook therefore need not restore it.
    void SetUp() override {
        PlayerFixture::SetUp();
        engine::Input::reset();
        FactoryManager::ResetFloorState();
        FactoryManager::tutorialStep2 = 0;
        FactoryManager::isPointerOverUi = [] { return false; };
        FactoryManager::showRewardedVideo = nullptr;
        TutorialGameplayController::tutorialInGameStep = 0;
        addCabinRow(1, 3000);
        addCabinRow(2, 2500);
        addCabinRow(3, 2000);
        // The limit of 5 decides the overload tests: six matching items exceed it, five do not.
        // The loop variable only counts the rows.
        for (int id = 1; id <= 15; ++id) {
            auto w = std::make_shared<DictTypes::Workshops>();
            w->overload_num = 5;
            dictionary->AddRowData(w);
        }
    }

    // The world goes first, so that its components are torn down before the static state they use
    // is cleared. The base fixture, which was set up first, is taken down last.
    void TearDown() override {
        world.reset();
        FactoryManager::ResetFloorState();
        FactoryManager::isPointerOverUi = [] { return false; };
        FactoryManager::showRewardedVideo = nullptr;
        BeltItem::applyTexture = nullptr;
        engine::Input::reset();
        PlayerFixture::TearDown();
    }

    void addCabinRow(int id, int speed) {
        auto r = std::make_shared<DictTypes::Cabin_upgrade_price>();
        r->id = id;
        r->speed = speed;
        dictionary->AddRowData(r);
    }

    // The player state, the recorder of the floor's notices, the templates and a camera.
    void startFloor() {
        // The variables are loaded only after the global objects and the scene UI exist and have
        // had a tick. Nothing may be placed before the templates are registered.
        makeGlobal(0);
        makeSceneUi();
        world->tick();
        player->UpdateVariables();
        registerGameTemplates(*world);
        engine::Input::install(*world);
        auto& cam = world->createObject("Main Camera");
        camera = &cam.addComponent<engine::TouchCameraController>();
        camera->setCentre({0.0f, 0.0f});
        camera->setViewHeight(100.0f);
    }

    // Only instantiates and positions the object: no tile is claimed and no neighbour is linked.
    // The yaw is in degrees around the vertical axis.
    engine::GameObject& place(const std::string& templ, glm::vec3 at, float yaw = 0.0f) {
        engine::GameObject& o = world->instantiate(templ);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0.0f, yaw, 0.0f});
        return o;
    }

    // A building put on the floor and linked to its neighbours.
    BeltHandler& build(const std::string& templ, glm::vec3 at, float yaw = 0.0f) {
        // The template must carry a BeltHandler on its root, since the result is used unchecked.
        // No id is assigned either, so tests that look for one in a popup set UID themselves.
        BeltHandler* b = place(templ, at, yaw).getComponent<BeltHandler>();
        b->CheckPositionAndActivateBeltPublic();
        return *b;
    }

    FactoryManager& floorController() {
        fm = &world->createObject("FactoryManager").addComponent<FactoryManager>();
        return *fm;
    }

    // A press and release at the screen point of a world point, one tick each.
    void tapAt(glm::vec3 worldPoint) {
        glm::vec2 s = camera->worldToScreen(worldPoint);
        engine::Input::instance().pointerDown(s.x, s.y);
        world->tick();
        engine::Input::instance().pointerUp(s.x, s.y);
        world->tick();
    }

    int countTagged(const char* tag) { return static_cast<int>(world->findObjectsWithTag(tag).size()); }
    // Matches the whole name and skips objects awaiting destruction, so a removed object stops
    // counting even before the next tick.
    int countNamed(const std::string& name) {
        int n = 0;
        for (auto* o : world->allObjects())
            n += (o->name() == name && !o->pendingDestroy()) ? 1 : 0;
        return n;
    }

    // The floor's popup requests of one kind, by what identifies each.
    std::vector<std::pair<int, int>> gateUpgrades() const {
        // The gate id comes first in a pair and the gate type second, in the order in which the
        // requests were made.
        std::vector<std::pair<int, int>> out;
        for (const auto& r : notices->requests<popup_request::GateUpgrade>())
            out.emplace_back(r.gateID, r.gateType);
        return out;
    }
    // Works for request types that have a buildingID. The type is named explicitly, as no argument
    // lets it be deduced.
    template <class Request> std::vector<int> buildingPopups() const {
        std::vector<int> out;
        for (const auto& r : notices->requests<Request>())
            out.push_back(r.buildingID);
        return out;
    }
    std::vector<int> zoneUnlocks() const {
        std::vector<int> out;
        for (const auto& r : notices->requests<popup_request::ZoneUnlock>())
            out.push_back(r.zoneID);
        return out;
    }
    // Both pointers refer to components that the world owns. They are null until startFloor and
    // floorController have run, and must not be used once the world is reset.
    engine::TouchCameraController* camera = nullptr;
    FactoryManager* fm = nullptr;
};

} // namespace floor_test
