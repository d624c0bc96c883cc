#include "game/scenes/car_park.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/world_visuals.hpp"
#include "game/parking/exit_road.hpp"
#include "game/parking/parking_manager.hpp"

#include <glm/common.hpp>

namespace {

using engine::GameObject;
using glm::vec2;
using glm::vec3;

// Distances outward from the outermost cell centres. The roadblocks stand at 3.5; beyond them each
// lane ends in its exit zone, then comes the one-way road around the grid, which every lane end
// joins and which leaves from the lower left corner.
constexpr float kRoadInner = 5.0f;
constexpr float kRoadOuter = 19.0f;
constexpr float kLaneZone = 7.0f; // the middle of a lane end's zone, 2 deep
constexpr float kRoadZoneInner = 9.0f;
constexpr float kRoadZoneOuter = 18.0f;
// The waypoints run down the middle of the road.
constexpr float kRoadMiddle = 12.0f;
// The zones of the road out span it from kerb to kerb.
constexpr float kOutZoneInner = 6.0f;
constexpr float kLaneWidth = 3.8f;
// Zones never touch one another: a pair of triggers that meet when the scene starts would fire.
constexpr float kGap = 0.1f;
// Along the road out, from the ring's outer edge: the pay zone, the zone that sets no waypoint, the
// barrier far enough on for it to open before a car reaches it, the closing zone, the despawn zone.
constexpr float kPayZone = 2.0f;
constexpr float kNoWaypointZone = 7.0f;
constexpr float kBarrier = 20.0f;
constexpr float kCloseZone = 25.0f;
constexpr float kDespawnFrom = 30.0f;
constexpr float kDespawnTo = 37.0f;
constexpr float kOutLength = 38.0f;
constexpr float kBoothWidth = 4.0f;

float halfSpan(int dimension) {
    return ParkingManager::kCellPitch * static_cast<float>(dimension - 1) / 2.0f;
}

class Builder {
public:
    Builder(engine::World& world, GameObject& park, int dimension)
        : world_(world), park_(park), b_(halfSpan(dimension)), n_(dimension) {}

    void build() {
        cells();
        laneEnds();
        ring();
        roadOut();
    }

private:
    GameObject& put(const std::string& templ, vec3 local, const std::string& name = "", float yaw = 0.0f) {
        GameObject& o = world_.instantiate(templ, &park_);
        o.transform().localPosition = local;
        if (yaw != 0.0f) o.transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
        if (!name.empty()) o.setName(name);
        return o;
    }

    // A zone over the rectangle lo..hi (local x, z); its waypoint, when it has one, at `to`.
    GameObject& zone(const std::string& templ, const std::string& name, vec2 lo, vec2 hi) {
        const vec2 mid = (lo + hi) * 0.5f;
        GameObject& z = put(templ, {mid.x, 0.0f, mid.y}, name);
        if (auto* box = z.getComponent<engine::BoxCollider>()) {
            const vec2 size = glm::abs(hi - lo) - 2.0f * kGap;
            box->size = {size.x, box->size.y, size.y};
        }
        return z;
    }
    GameObject& exitZone(const std::string& name, vec2 lo, vec2 hi, vec2 to) {
        GameObject& z = zone("Parking Exit Zone", name, lo, hi);
        if (GameObject* point = z.findChild("Exit Point"))
            point->transform().localPosition =
                vec3(to.x, ParkingManager::kCarLift, to.y) - z.transform().localPosition;
        return z;
    }

    // A piece of road (or of the grid's floor) over lo..hi, its picture and its floor collider; along
    // X it is turned a quarter, as its picture runs up.
    void surface(GameObject& o, vec2 lo, vec2 hi, bool alongX) {
        const vec2 mid = (lo + hi) * 0.5f;
        const vec2 size = glm::abs(hi - lo);
        const vec2 local = alongX ? vec2(size.y, size.x) : size;
        if (&o != &park_) {
            o.transform().localPosition = {mid.x, 0.0f, mid.y};
            if (alongX) o.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        }
        if (auto* s = o.getComponent<engine::SpriteRenderer>()) s->size = local;
        auto* box = o.getComponent<engine::BoxCollider>();
        if (!box) box = &o.addComponent<engine::BoxCollider>();
        box->centre = {0.0f, -0.5f, 0.0f};
        box->size = {local.x, 1.0f, local.y};
    }
    void road(const std::string& templ, vec2 lo, vec2 hi, bool alongX) {
        surface(world_.instantiate(templ, &park_), lo, hi, alongX);
    }

    void cells() {
        // The grid's floor is the car park's own picture, out to the road.
        const float edge = b_ + kRoadInner;
        surface(park_, {-edge, -edge}, {edge, edge}, false);
        for (int x = 0; x < n_; ++x)
            for (int y = 0; y < n_; ++y) {
                GameObject& cell =
                    put("Parking Cell", cellAt(x, y), "Parking Cell " + ParkingManager::CellKey(x, y));
                if (x == 0 && y == 0) cell.getComponent<ParkingFieldCell>()->startingPoint = true;
            }
    }

    vec3 cellAt(int x, int y) const {
        return {-b_ + ParkingManager::kCellPitch * static_cast<float>(x), 0.0f,
                b_ - ParkingManager::kCellPitch * static_cast<float>(y)};
    }

    // Beyond every lane end, its zone. The lanes of a side send their cars where the road of that side
    // does, so a car that crosses other lane ends on its way keeps its course.
    void laneEnds() {
        const float inner = b_ + kLaneZone - 1.0f, outer = b_ + kLaneZone + 1.0f;
        const float w = kLaneWidth / 2.0f + kGap;
        for (int i = 0; i < n_; ++i) {
            const std::string lane = std::to_string(i);
            const float z = cellAt(0, i).z;
            const float x = cellAt(i, 0).x;
            exitZone("Exit Lane Left " + lane, {-outer, z - w}, {-inner, z + w}, lowerLeft());
            exitZone("Exit Lane Right " + lane, {inner, z - w}, {outer, z + w}, lowerRight());
            exitZone("Exit Lane Top " + lane, {x - w, inner}, {x + w, outer}, upperLeft());
            exitZone("Exit Lane Bottom " + lane, {x - w, -outer}, {x + w, -inner}, lowerLeft());
        }
    }

    // Where the road turns: the top road into the left one, the lower corners. Each waypoint lies inside
    // the zone a car is to enter next, and the zones of a side stop short of the corner the road turns
    // at, so a car swinging round it never meets the zone that sent it there again: a car sent to a
    // waypoint inside a zone it already touches would circle it for ever.
    vec2 upperLeft() const { return {-(b_ + kRoadMiddle), b_ + 6.0f}; }
    vec2 lowerLeft() const { return {-(b_ + kRoadMiddle), -(b_ + kRoadMiddle)}; }
    vec2 lowerRight() const { return {b_ + kRoadMiddle, -(b_ + kRoadMiddle)}; }

    // The road around the grid runs one way, to the lower left corner: along the top and down the left
    // side, down the right side and along the bottom.
    void ring() {
        const float in = b_ + kRoadInner, out = b_ + kRoadOuter;
        road("Parking Road", {-in, in}, {in, out}, true);
        road("Parking Road", {-in, -out}, {in, -in}, true);
        road("Parking Road", {-out, -in}, {-in, in}, false);
        road("Parking Road", {in, -in}, {out, in}, false);
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                road("Parking Road Corner", {std::min(sx * in, sx * out), std::min(sz * in, sz * out)},
                     {std::max(sx * in, sx * out), std::max(sz * in, sz * out)}, false);

        const float zi = b_ + kRoadZoneInner, zo = b_ + kRoadZoneOuter;
        exitZone("Exit Zone1", {-b_, zi}, {zo, zo}, upperLeft());
        exitZone("Exit Zone2", {-zo, -zi}, {-zi, zo}, lowerLeft());
        exitZone("Exit Zone3", {zi, -b_}, {zo, zi}, lowerRight());
        exitZone("Exit Zone4", {-b_, -zo}, {zo, -zi}, lowerLeft());
        // The corner sends every car down the road out, to the despawn zone.
        exitZone("Exit Zone6", {-zo, -zo}, {-zi, -zi},
                 {lowerLeft().x, -(b_ + kRoadOuter + (kDespawnFrom + kDespawnTo) / 2.0f)});
    }

    void roadOut() {
        const float in = b_ + kRoadInner, out = b_ + kRoadOuter;
        const float top = -out;
        const float zi = b_ + kOutZoneInner, zo = b_ + kRoadZoneOuter;
        road("Parking Road", {-out, top - kOutLength}, {-in, top}, false);
        auto along = [top](float from, float to) { return vec2(top - to, top - from); };
        auto across = [&](float from, float to, const std::string& templ,
                          const std::string& name) -> GameObject& {
            const vec2 z = along(from, to);
            return zone(templ, name, {-zo, z.x}, {-zi, z.y});
        };
        GameObject& barrierPost = put("Parking Barrier", {-zo - 0.3f, 0.0f, top - kBarrier}, "Barrier");
        auto* barrier = barrierPost.getComponent<BarrierController>();
        if (GameObject* arm = barrier ? barrier->barrier.get() : nullptr)
            if (auto* s = arm->getComponent<engine::SpriteRenderer>()) {
                s->size.x = zo - zi + 0.6f;
                s->offset.x = s->size.x / 2.0f;
            }
        put("Parking Booth", {-out - kBoothWidth / 2.0f, 0.0f, top - kBarrier + 3.0f}, "Pay Booth");

        GameObject& pay = across(kPayZone - 1.0f, kPayZone + 1.0f, "Parking Barrier Zone", "Pay Zone");
        if (auto* z = pay.getComponent<ExitZoneController>()) {
            z->open = true;
            z->barrier = barrier;
        }
        across(kNoWaypointZone - 2.0f, kNoWaypointZone + 2.0f, "Parking Exit Zone", "Exit Zone5");
        GameObject& close =
            across(kCloseZone - 1.0f, kCloseZone + 1.0f, "Parking Barrier Zone", "Close Zone");
        if (auto* z = close.getComponent<ExitZoneController>()) {
            z->close = true;
            z->barrier = barrier;
        }
        across(kDespawnFrom, kDespawnTo, "Parking Despawn Zone", "Despawn Zone");
    }

    engine::World& world_;
    GameObject& park_;
    float b_;
    int n_;
};

} // namespace

FloorArea carParkArea(glm::vec3 centre, int dimension) {
    const float b = halfSpan(dimension);
    const vec2 at{centre.x, centre.z};
    return {at + vec2(-(b + kRoadOuter + kBoothWidth), -(b + kRoadOuter + kOutLength)),
            at + vec2(b + kRoadOuter, b + kRoadOuter)};
}

GameObject& buildCarPark(engine::World& world, glm::vec3 centre, int dimension, const std::string& name,
                         bool active) {
    GameObject& park = world.instantiate("Parking");
    park.setName(name);
    park.transform().setPosition(centre);
    if (auto* manager = park.getComponent<ParkingManager>()) manager->parkingDimension = dimension;
    Builder(world, park, dimension).build();
    park.setActive(active);
    return park;
}

// Level 1 and 2 are smaller; only the largest is ever shown.
constexpr int kLevelDimensions[3] = {6, 8, 10};

CarParks buildCarParks(engine::World& world, glm::vec3 centre) {
    CarParks parks;
    for (int i = 0; i < 3; ++i)
        parks.level[i] =
            &buildCarPark(world, centre, kLevelDimensions[i], "parking" + std::to_string(i + 1), i == 2);
    parks.area = carParksArea(centre);
    return parks;
}

FloorArea carParksArea(glm::vec3 centre) {
    return carParkArea(centre, kLevelDimensions[2]);
}
