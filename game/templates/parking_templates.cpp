// The car park's pieces: its root, cells, obstacles and roadblocks, the exit road's zones and barrier,
// and the kit a finished car carries into a car park.
#include "engine/anim/particle_system.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/parking/exit_road.hpp"
#include "game/parking/parking_car_controller.hpp"
#include "game/parking/parking_manager.hpp"
#include "game/templates/game_templates.hpp"
#include "game/templates/template_parts.hpp"

using engine::GameObject;

namespace {

using namespace tpl;

constexpr const char* kObstacles[] = {"Parking Obstacle Cone", "Parking Obstacle Crate",
                                      "Parking Obstacle Planter"};
// Obstacles and roadblocks stand taller than the rays cars cast a unit above the floor.
constexpr float kBlockHeight = 2.5f;
// Zones reach from above the car park's floor collider to above a car's roof.
constexpr float kZoneBottom = 0.3f;
constexpr float kZoneTop = 3.0f;

engine::SpriteRenderer& picture(GameObject& o, const std::string& sprite, glm::vec2 size, int order) {
    auto& s = o.addComponent<engine::SpriteRenderer>();
    s.sprite = sprite;
    s.size = size;
    s.sortingOrder = order;
    return s;
}

void solid(GameObject& o, glm::vec3 size) {
    auto& c = o.addComponent<engine::BoxCollider>();
    c.size = size;
    c.centre = {0.0f, size.y / 2.0f, 0.0f};
}

// A trigger zone of the exit road, on the layer the press ray looks through; the scene sizes it.
engine::BoxCollider& zone(GameObject& o) {
    o.setLayer(ParkingManager::kZoneLayer);
    auto& c = o.addComponent<engine::BoxCollider>();
    c.isTrigger = true;
    c.centre = {0.0f, (kZoneBottom + kZoneTop) / 2.0f, 0.0f};
    c.size = {2.0f, kZoneTop - kZoneBottom, 2.0f};
    return c;
}

void obstacle(GameObject& o, const std::string& sprite) {
    o.setTag("Parking Obstacle");
    solid(o, {3.0f, kBlockHeight, 3.0f});
    picture(o, sprites::parking(sprite), {3.4f, 3.4f}, kOrderBuilding);
}

engine::ParticleSystem& emitter(GameObject& car, const std::string& name, glm::vec3 at, glm::vec2 size,
                                bool loop, int order) {
    GameObject& o = child(car, name, at);
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.loop = loop;
    p.duration = loop ? 1.0f : 0.5f;
    auto& v = o.addComponent<EmitterVisual>();
    v.sprite = sprites::parking("Dust");
    v.size = size;
    v.sortingOrder = order;
    v.system = &p;
    o.setActive(false);
    return p;
}

} // namespace

namespace tpl {

void addParkingKit(GameObject& car) {
    auto& box = car.addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    // The car's body at the floor's size, from the underbody to the roof.
    box.size = {3.6f, 1.5f, 7.6f};
    box.centre = {0.0f, 0.875f, 0.0f};
    box.setEnabled(false);
    auto& controller = car.addComponent<ParkingCarController>();
    controller.setEnabled(false);
    controller.puff = &emitter(car, "puff", {0.0f, 0.0f, 4.6f}, {5.0f, 4.0f}, false, kOrderItem + 9);
    controller.puffBack = &emitter(car, "puffBack", {0.0f, 0.0f, -4.6f}, {5.0f, 4.0f}, false, kOrderItem + 9);
    controller.wheel1 = &emitter(car, "wheel1", {-2.3f, 0.0f, -3.4f}, {2.2f, 2.2f}, true, kOrderItem - 1);
    controller.wheel2 = &emitter(car, "wheel2", {2.3f, 0.0f, -3.4f}, {2.2f, 2.2f}, true, kOrderItem - 1);
}

void registerParkingTemplates(engine::World& world, std::vector<std::string>& names) {
    auto add = [&](const std::string& name, engine::TemplateBuilder b) {
        world.registerTemplate(name, std::move(b));
        names.push_back(name);
    };
    // The root of a car park: its manager and the floor of its grid, which the scene sizes. The floor's
    // collider lies below the cars' rays and gives a swipe's ends their place.
    add("Parking", [](GameObject& r) {
        auto& park = r.addComponent<ParkingManager>();
        for (const char* o : kObstacles)
            park.obstaclesPrefabs.push_back({o});
        park.roadblockPrefab = {"Parking Roadblock"};
        picture(r, sprites::parking("Asphalt"), {40.0f, 40.0f}, kOrderFloor);
        auto& floor = r.addComponent<engine::BoxCollider>();
        floor.centre = {0.0f, -0.5f, 0.0f};
        floor.size = {40.0f, 1.0f, 40.0f};
    });
    add("Parking Cell", [](GameObject& r) {
        r.setTag("Parking Cell");
        r.addComponent<ParkingFieldCell>();
        picture(r, sprites::parking("Bay"), {ParkingManager::kCellPitch, ParkingManager::kCellPitch},
                kOrderFloorMarker);
    });
    add(kObstacles[0], [](GameObject& r) { obstacle(r, "Cone"); });
    add(kObstacles[1], [](GameObject& r) { obstacle(r, "Crate"); });
    add(kObstacles[2], [](GameObject& r) { obstacle(r, "Planter"); });
    // Across a column's lane; a side roadblock is turned a quarter.
    add("Parking Roadblock", [](GameObject& r) {
        r.setTag("Parking Obstacle");
        solid(r, {3.8f, kBlockHeight, 1.2f});
        picture(r, sprites::parking("Roadblock"), {3.8f, 1.4f}, kOrderBuilding);
    });
    // A zone of the exit road with the waypoint the cars that enter it steer to.
    add("Parking Exit Zone", [](GameObject& r) {
        r.setTag("Parking Exit Zone");
        zone(r);
        child(r, "Exit Point");
    });
    add("Parking Barrier Zone", [](GameObject& r) {
        zone(r);
        r.addComponent<ExitZoneController>();
    });
    add("Parking Despawn Zone", [](GameObject& r) {
        zone(r);
        r.addComponent<DestroyOnCollide>();
    });
    // The post; its arm swings from it across the road, which the scene sizes.
    add("Parking Barrier", [](GameObject& r) {
        picture(r, sprites::parking("BarrierPost"), {1.8f, 1.8f}, kOrderBuildingTop + 1);
        GameObject& arm = child(r, "Arm");
        auto& s = picture(arm, sprites::parking("BarrierArm"), {10.0f, 0.8f}, kOrderBuildingTop);
        s.offset = {5.0f, 0.0f};
        r.addComponent<BarrierController>().barrier = arm.ref();
    });
    add("Parking Road", [](GameObject& r) {
        picture(r, sprites::parking("Road"), {10.0f, 10.0f}, kOrderFloor);
    });
    add("Parking Road Corner", [](GameObject& r) {
        picture(r, sprites::parking("RoadCorner"), {10.0f, 10.0f}, kOrderFloor);
    });
    add("Parking Booth", [](GameObject& r) {
        picture(r, sprites::parking("Booth"), {4.0f, 4.0f}, kOrderBuilding);
    });
    // The puff a car makes as it lands on its cells.
    add("Demolition-Source", [](GameObject& r) {
        picture(r, sprites::marker("Demolition"), {7.0f, 7.0f}, kOrderMarker);
        r.addComponent<SelfDestroy>().after = 0.6f;
    });
}

} // namespace tpl
