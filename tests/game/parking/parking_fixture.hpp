// A car park built by hand in a scene of its own, over the global fixture: cell markers, obstacle and
// roadblock templates, optional exit zones at the lane ends, a floor under it all, a top-down camera
// and cars as the exit hands them over.
#pragma once

#include "../player/player_fixture.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/input/input.hpp"
#include "engine/input/touch_camera_controller.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "game/core/simple_audio_manager.hpp"
#include "game/factory/belt_item.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/parking/exit_road.hpp"
#include "game/parking/parking_car_controller.hpp"
#include "game/parking/parking_manager.hpp"

#include <glm/vec3.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace parking_test {

using Place = std::pair<int, int>;

struct ParkPlan {
    int dimension = 10;
    // The obstacle and roadblock templates are known.
    bool obstacles = true;
    bool roadblocks = true;
    // An exit zone beyond every lane end; with waypoints, each sends the car on to a despawn zone
    // further out.
    bool laneZones = false;
    bool waypoints = false;
    // A wall beyond every lane end instead of a zone.
    bool walls = false;
    // Grid places the scene has no marker for.
    std::set<Place> missing;
};

class ParkingFixture : public player_test::PlayerFixture {
protected:
    // The grid's place 0, 0: away from the world origin, which stands in for a missing anchor.
    static constexpr glm::vec3 kAnchor{100.0f, 0.0f, 100.0f};
    static constexpr float kZoneOut = 7.0f;

    void SetUp() override {
        PlayerFixture::SetUp();
        engine::Input::reset();
        engine::Input::install(*world);
        engine::Physics::install(*world);
        engine::setAudio(std::make_unique<engine::RecordingAudio>());
        audio = &dynamic_cast<engine::RecordingAudio&>(engine::audio());
        for (const char* clip : {"car_sound", "car_bang", "car_drift"})
            audio->defineClip(clip, 0.3);
        FactoryManager::ResetFloorState();
        registerTemplates();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        engine::setAudio(nullptr);
        engine::Input::reset();
        FactoryManager::ResetFloorState();
        FactoryManager::isPointerOverUi = [] { return false; };
    }

    // The global object with a sound manager, the scene's popup manager stand-in, then the car park's
    // scene, and its first frame.
    void startPark(const ParkPlan& parkPlan = {}) {
        plan = parkPlan;
        start();
        world->registerTemplate("Sounds", [](engine::GameObject& root) {
            root.addComponent<SimpleAudioManager>().audioClips = {
                {"car_sound", {}}, {"car_bang", {}}, {"car_drift", {}}};
        });
        global->SimpleAudioManager =
            world->instantiate("Sounds", globalObject).getComponent<SimpleAudioManager>();
        world->scenes().registerScene("Park", [this](engine::Scene&) {
            park = &buildPark(plan, kAnchor, "parking3");
            buildCamera();
        });
        world->scenes().loadScene("Park", engine::LoadMode::Additive);
        world->tick();
        audio->clearEvents();
    }

    // Another car park of the plan in a scene of its own, set up as it loads: it becomes the one
    // shown, and the one before is hidden.
    ParkingManager& addPark(glm::vec3 anchor, const std::string& name) {
        if (park) park->gameObject().setActive(false);
        ParkingManager* made = nullptr;
        world->scenes().registerScene(name, [&](engine::Scene&) { made = &buildPark(plan, anchor, name); });
        world->scenes().loadScene(name, engine::LoadMode::Additive);
        park = made;
        ParkingManager::parkingManager = made;
        return *made;
    }

    static glm::vec3 cellAt(int x, int y, glm::vec3 anchor = kAnchor) {
        return anchor + glm::vec3(4.0f * static_cast<float>(x), 0.0f, -4.0f * static_cast<float>(y));
    }
    int n() const { return plan.dimension; }

    // A finished car as the exit hands it over: its price, a disabled controller, a disabled trigger
    // box and its four particle systems.
    engine::GameObject& makeCar(int price = 100) {
        engine::GameObject& car = world->instantiate("Test Car");
        car.getComponent<BeltItem>()->price = price;
        car.transform().setPosition({0.0f, 0.0f, -200.0f});
        return car;
    }
    ParkingCarController& controllerOf(engine::GameObject& car) {
        return *car.getComponent<ParkingCarController>();
    }

    // A car parked by the car park and through its controller's first frame; null when it was not.
    ParkingCarController* addCar(int price = 100) {
        const engine::Ref<engine::GameObject> car(&makeCar(price));
        EXPECT_TRUE(ParkingManager::AddCar(*car));
        world->tick();
        return car ? car->getComponent<ParkingCarController>() : nullptr;
    }

    // A car put on two cells by the test, started and parked, facing along +Z or, turned, along +X.
    ParkingCarController& placeCar(glm::vec3 at, float yaw, int price = 100) {
        engine::GameObject& car = makeCar(price);
        car.transform().setPosition(at + glm::vec3(0.0f, ParkingManager::kCarLift, 0.0f));
        car.transform().setEulerAngles({0.0f, yaw, 0.0f});
        car.setParent(&park->gameObject(), true);
        car.getComponent<ParkingCarController>()->setEnabled(true);
        world->tick();
        return *car.getComponent<ParkingCarController>();
    }
    // The middle of two cells.
    glm::vec3 between(Place a, Place b) const {
        return (cellAt(a.first, a.second) + cellAt(b.first, b.second)) * 0.5f;
    }

    // Takes every obstacle and roadblock away, so a test sets exactly those it needs.
    void clearField() {
        for (auto& marker : park->activeField)
            marker->getComponent<ParkingFieldCell>()->occupiedByObstalce = false;
        park->activeFieldWOObstacles = park->activeField;
        park->activeFieldObstacles.clear();
        park->borderObstacles.clear();
    }
    // An obstacle on a cell, as the set-up files it (no object: the placement rules only).
    void blockCell(int x, int y) {
        ParkingFieldCell* c = park->Cell(x, y);
        ASSERT_NE(c, nullptr);
        c->occupiedByObstalce = true;
        auto& free = park->activeFieldWOObstacles;
        std::erase_if(free,
                      [c](const engine::Ref<engine::GameObject>& m) { return m.get() == &c->gameObject(); });
        park->activeFieldObstacles.emplace_back(&c->gameObject());
    }
    // Only these cells are candidates for the next car; the others stay free as partners.
    void onlyCandidates(const std::vector<Place>& places) {
        park->activeFieldWOObstacles.clear();
        for (auto [x, y] : places)
            park->activeFieldWOObstacles.emplace_back(&park->Cell(x, y)->gameObject());
    }

    // The cells a parked car stands on, by the car park's own rule.
    std::set<Place> cellsOf(const ParkingCarController& car) const {
        std::set<Place> out;
        for (const ParkingFieldCell* c : park->CellsNear(car.transform().position()))
            out.insert({c->x, c->y});
        return out;
    }

    // A press at a world point, moved by the pixel offsets, and released: what a drag in the window
    // does, one move a tick.
    glm::vec2 screenOf(glm::vec3 at) const { return camera->worldToScreen(at); }
    void drag(glm::vec2 from, const std::vector<glm::vec2>& moves) {
        auto& input = engine::Input::instance();
        input.pointerDown(from.x, from.y);
        world->tick();
        glm::vec2 at = from;
        for (glm::vec2 m : moves) {
            at += m;
            input.pointerMove(at.x, at.y);
            world->tick();
        }
        input.pointerUp(at.x, at.y);
        world->tick();
    }

    void run(double seconds) { ticks(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Ticks until the car stops moving or is gone, at most the given seconds.
    void runUntilParked(ParkingCarController& car, double limit = 5.0) {
        engine::Ref<ParkingCarController> ref(&car);
        for (int i = 0; i < static_cast<int>(limit * 60.0) && ref && ref->isMoving; ++i)
            world->tick();
    }

    int sounds(const std::string& name) const { return audio->countEvents("playOneShot " + name); }
    std::vector<FlyingCoin*> labels(bool red) const {
        std::vector<FlyingCoin*> out;
        for (FlyingCoin* c : world->findObjectsOfType<FlyingCoin>())
            if ((c->gameObject().name() == "Flying Coin Red") == red) out.push_back(c);
        return out;
    }

    ParkPlan plan;
    ParkingManager* park = nullptr;
    engine::TouchCameraController* camera = nullptr;
    engine::RecordingAudio* audio = nullptr;
    std::vector<engine::Ref<engine::GameObject>> despawns;

private:
    void registerTemplates() {
        auto block = [](engine::GameObject& r, glm::vec3 size) {
            r.setTag("Parking Obstacle");
            auto& box = r.addComponent<engine::BoxCollider>();
            box.size = size;
            box.centre = {0.0f, size.y / 2.0f, 0.0f};
        };
        world->registerTemplate("Test Obstacle", [block](engine::GameObject& r) { block(r, {3, 2.5f, 3}); });
        world->registerTemplate("Test Roadblock", [block](engine::GameObject& r) {
            block(r, {3.8f, 2.5f, 1.2f});
        });
        world->registerTemplate("Test Car", [](engine::GameObject& r) {
            r.addComponent<BeltItem>();
            auto& box = r.addComponent<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {2.8f, 1.2f, 6.0f};
            box.centre = {0.0f, 0.7f, 0.0f};
            box.setEnabled(false);
            auto& car = r.addComponent<ParkingCarController>();
            car.setEnabled(false);
            auto effect = [&r](const char* name) {
                auto& o = r.world().createObject(name, &r);
                o.setActive(false);
                return engine::Ref<engine::ParticleSystem>(&o.addComponent<engine::ParticleSystem>());
            };
            car.puff = effect("puff");
            car.puffBack = effect("puffBack");
            car.wheel1 = effect("wheel1");
            car.wheel2 = effect("wheel2");
        });
    }

    ParkingManager& buildPark(const ParkPlan& p, glm::vec3 anchor, const std::string& name) {
        auto& root = world->createObject(name);
        auto& manager = root.addComponent<ParkingManager>();
        manager.parkingDimension = p.dimension;
        if (p.obstacles) manager.obstaclesPrefabs = {{"Test Obstacle"}};
        manager.roadblockPrefab = {p.roadblocks ? "Test Roadblock" : ""};
        for (int x = 0; x < p.dimension; ++x)
            for (int y = 0; y < p.dimension; ++y) {
                if (p.missing.count({x, y})) continue;
                auto& m = world->createObject("Cell " + ParkingManager::CellKey(x, y), &root);
                m.setTag("Parking Cell");
                m.transform().setPosition(cellAt(x, y, anchor));
                m.addComponent<ParkingFieldCell>().startingPoint = x == 0 && y == 0;
            }
        const float last = 4.0f * static_cast<float>(p.dimension - 1);
        const glm::vec3 middle = anchor + glm::vec3(last / 2.0f, 0.0f, -last / 2.0f);
        // A floor under the car park and well around it, below the cars' rays.
        auto& ground = world->createObject("Ground", &root);
        ground.transform().setPosition(middle);
        auto& floor = ground.addComponent<engine::BoxCollider>();
        floor.size = {200.0f, 1.0f, 200.0f};
        floor.centre = {0.0f, -0.5f, 0.0f};

        for (int i = 0; i < p.dimension; ++i) {
            const float along = 4.0f * static_cast<float>(i);
            struct End {
                const char* side;
                glm::vec3 at;
                glm::vec3 out;
            };
            const End ends[] = {{"Left", anchor + glm::vec3(-kZoneOut, 0, -along), {-1, 0, 0}},
                                {"Right", anchor + glm::vec3(last + kZoneOut, 0, -along), {1, 0, 0}},
                                {"Top", anchor + glm::vec3(along, 0, kZoneOut), {0, 0, 1}},
                                {"Bottom", anchor + glm::vec3(along, 0, -last - kZoneOut), {0, 0, -1}}};
            for (const End& e : ends) {
                const bool alongX = e.out.x != 0.0f;
                const glm::vec3 size = alongX ? glm::vec3(2.0f, 2.7f, 3.6f) : glm::vec3(3.6f, 2.7f, 2.0f);
                const std::string end = std::string(e.side) + " " + std::to_string(i);
                if (p.walls) {
                    auto& wall = world->createObject("Wall " + end, &root);
                    wall.transform().setPosition(e.at);
                    auto& box = wall.addComponent<engine::BoxCollider>();
                    box.size = size;
                    box.centre = {0.0f, 1.65f, 0.0f};
                }
                if (!p.laneZones) continue;
                auto& z = zoneBox("Exit Lane " + end, e.at, size, root);
                z.setTag("Parking Exit Zone");
                if (!p.waypoints) continue;
                auto& point = world->createObject("Exit Point", &z);
                point.transform().setPosition(e.at + 12.0f * e.out +
                                              glm::vec3(0.0f, ParkingManager::kCarLift, 0.0f));
                auto& despawn = zoneBox("Despawn " + end, e.at + 12.0f * e.out, size, root);
                despawn.addComponent<DestroyOnCollide>();
                despawns.emplace_back(&despawn);
            }
        }
        return manager;
    }

    void buildCamera() {
        auto& cam = world->createObject("Main Camera");
        camera = &cam.addComponent<engine::TouchCameraController>();
        const glm::vec3 middle = cellAt(0, 0) + glm::vec3(2.0f * static_cast<float>(n() - 1), 0.0f,
                                                          -2.0f * static_cast<float>(n() - 1));
        camera->setCentre({middle.x, middle.z});
        camera->setViewHeight(100.0f);
    }

    engine::GameObject& zoneBox(const std::string& name, glm::vec3 at, glm::vec3 size,
                                engine::GameObject& parent) {
        auto& z = world->createObject(name, &parent);
        z.transform().setPosition(at);
        auto& box = z.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        box.centre = {0.0f, 1.65f, 0.0f};
        z.setLayer(ParkingManager::kZoneLayer);
        return z;
    }
};

} // namespace parking_test
