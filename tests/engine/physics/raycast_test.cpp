/*
 * Checks ray casts and overlap queries against box colliders placed in a small world. The
 * fixture's box helper builds an object with a collider, and cast reduces a query to the name of
 * the nearest hit, so most tests line boxes up along a ray and see which one answers. A nearer box
 * that should be skipped would hide the expected one, which is how filters by layer, trigger and
 * active state are proved. No test ticks the world, so queries must see changes to objects and
 * colliders at once.
 */
#include "engine/core/world.hpp"
#include "engine/math/angles.hpp"
#include "engine/physics/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

class RaycastTest : public ::testing::Test {
protected:
    World world;

    // The default size of 2 reaches 1 unit either side of the position, so a box at z = 10 is met
    // at 9 by a ray from the origin. The returned reference lets a test change the collider
    // afterwards.
    BoxCollider& box(const std::string& name, glm::vec3 pos, glm::vec3 size = glm::vec3(2.0f), int layer = 0,
                     bool trigger = false) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.setLayer(layer);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }

    // Name of the nearest object hit, or "" on a miss.
    std::string cast(glm::vec3 origin, glm::vec3 dir, float maxDistance = 1000.0f,
                     LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide) {
        // Filled in by the query, so it is read only after a hit is reported.
        RaycastHit hit;
        if (!Physics::raycast(world, origin, dir, maxDistance, mask, hit, triggers)) return "";
        return hit.object->name();
    }
};

TEST_F(RaycastTest, NearestHitWithPointNormalAndDistance) {
    box("far", {0, 0, 20});
    box("near", {0, 0, 10});
    box("aside", {5, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 3}, 100.0f, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "near");
    EXPECT_EQ(hit.collider, hit.object->getComponent<BoxCollider>());
    EXPECT_FLOAT_EQ(hit.distance, 9.0f); // direction is normalised; distance in world units
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);

    // Hits come back nearest first although "far" was created first. "aside" spans x from 4 to 6
    // and is never touched.
    auto all = Physics::raycastAll(world, {0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object->name(), "near");
    EXPECT_EQ(all[1].object->name(), "far");
    EXPECT_FLOAT_EQ(all[1].distance, 19.0f);
}

TEST_F(RaycastTest, MaxDistanceAndBadRaysMissWithoutFailing) {
    box("wall", {0, 0, 10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, 8.9f), "");
    // The limit is inclusive: the face lies at exactly 9, so 9.0 reaches it and 8.9 does not.
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, 9.0f), "wall");
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity), "wall");
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, -1}), "");
    // A zero direction, a negative or NaN distance and a NaN origin all count as a plain miss.
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 0}), "");
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, -1.0f), "");
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, nan), "");
    EXPECT_EQ(cast({nan, 0, 0}, {0, 0, 1}), "");
}

TEST_F(RaycastTest, LayerMasks) {
    box("default", {0, 0, 10}, glm::vec3(2.0f), 0);
    box("seven", {0, 0, 20}, glm::vec3(2.0f), 7);
    struct Case {
        LayerMask mask;
        const char* expected;
    } cases[] = {
        {kAllLayers, "default"}, {~layerBit(0), "seven"}, {layerBit(7), "seven"}, {layerBit(3), ""}, {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask), c.expected) << c.mask;
    // A layer number the mask cannot hold gives an empty mask, which hits nothing, like the 0 case
    // above.
    EXPECT_EQ(layerBit(32), 0u);
    EXPECT_EQ(layerBit(-1), 0u);
}

TEST_F(RaycastTest, TriggersHitOrSkippedByFlag) {
    box("zone", {0, 0, 10}, glm::vec3(2.0f), 0, true);
    box("wall", {0, 0, 20});
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, QueryTriggers::Collide), "zone");
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, QueryTriggers::Ignore), "wall");
    EXPECT_EQ(
        Physics::raycastAll(world, {0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, QueryTriggers::Ignore).size(),
        1u);
}

TEST_F(RaycastTest, RayStartingInsideABoxSkipsIt) {
    box("car", {0, 1, 0}, {2, 2, 4});
    box("ahead", {0, 1, 10});
    // The car spans z from -2 to 2 and the ray starts at its middle, so the first hit is the box
    // beyond it.
    EXPECT_EQ(cast({0, 1, 0}, {0, 0, 1}), "ahead");
    // On the face is outside: a ray leaving from there along the face's normal still misses it.
    EXPECT_EQ(cast({0, 1, -2}, {0, 0, 1}), "car");
}

TEST_F(RaycastTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    auto& a = box("disabled", {0, 0, 10});
    auto& b = box("inactive", {0, 0, 20});
    auto& c = box("child of inactive", {0, 0, 30});
    auto& d = box("destroyed", {0, 0, 40});
    box("last", {0, 0, 50});
    GameObject& parent = world.createObject("parent");
    // The child's own object stays active; only its parent is switched off below, which must be
    // enough to hide the collider.
    c.gameObject().setParent(&parent);

    a.setEnabled(false);
    b.gameObject().setActive(false);
    parent.setActive(false);
    world.destroy(d.gameObject()); // still in the world until the end of the tick, but gone for queries
    // Each of the four nearer boxes is out for a different reason, and any one still counted would
    // be returned instead.
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}), "last");

    a.setEnabled(true);
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}), "disabled");
    a.setEnabled(false);
    parent.setActive(true);
    // The inactive box at z = 20 is still skipped, so the next one on the ray is the child at 30.
    EXPECT_EQ(cast({0, 0, 0}, {0, 0, 1}), "child of inactive");
}

TEST_F(RaycastTest, BoxFollowsRotationScaleCentreAndParent) {
    // Long along local Z; a yaw of 90 lays it along world X.
    auto& beam = box("beam", {0, 0, 0}, {1, 1, 10});
    // The beam is only 0.5 wide either side of x = 0 until it is turned, so a ray down at x = 4
    // misses.
    EXPECT_EQ(cast({4, 10, 0}, {0, -1, 0}), "");
    beam.transform().setEulerAngles({0, 90, 0});
    EXPECT_EQ(cast({4, 10, 0}, {0, -1, 0}), "beam");
    EXPECT_EQ(cast({0, 10, 4}, {0, -1, 0}), "");

    // A 45 degree yaw: a point inside the axis-aligned bounds but outside the box is missed.
    auto& diamond = box("diamond", {20, 0, 0}, {2, 2, 2});
    diamond.transform().setEulerAngles({0, 45, 0});
    // Turned by 45 degrees, the box reaches √2, about 1.41, along x and z, and its edges follow
    // |x| + |z| = 1.41 around its centre. Offsets of 0.9 and 0.9 add up to 1.8 and miss, while 1.3
    // on x alone hits.
    EXPECT_EQ(cast({20.9f, 10, 0.9f}, {0, -1, 0}), "");
    EXPECT_EQ(cast({21.3f, 10, 0}, {0, -1, 0}), "diamond");

    // Centre offset and scale, also through a rotated parent.
    GameObject& parent = world.createObject("parent");
    parent.transform().setPosition({40, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().localScale = glm::vec3(2.0f);
    auto& child = box("child", {0, 0, 0}, {1, 1, 1});
    // Passing false keeps the child's local transform, so it moves to the parent at x = 40 and
    // takes on its turn and scale.
    child.gameObject().setParent(&parent, false);
    child.centre = {0, 0, 2}; // local +Z of the parent is world +X: 4 units after the scale
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {44, 10, 0}, {0, -1, 0}, 100.0f, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "child");
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f); // half height 1 after the scale
    // The scaled box reaches 1 unit either side of z = 0, so 1.2 is just past its edge.
    EXPECT_EQ(cast({44, 10, 1.2f}, {0, -1, 0}), "");
}

TEST_F(RaycastTest, ScreenRayFromAboveReachesTheFloor) {
    box("tile", {10, -0.5f, 20}, {10, 1, 10}); // top face at y = 0
    box("building", {30, 2, 20}, {8, 4, 8});
    RaycastHit hit;
    // The two coordinates are world x and z; the ray starts at the fixed height and runs straight
    // down, so the hit keeps the same x and z.
    Ray ray = Physics::screenPointToRay({12, 18});
    EXPECT_EQ(ray.origin.y, Physics::kRayHeight);
    ASSERT_TRUE(Physics::raycast(world, ray, 1000.0f, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "tile");
    EXPECT_NEAR(hit.point.x, 12.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 18.0f, 1e-4f);
    ASSERT_TRUE(Physics::raycast(world, Physics::screenPointToRay({31, 21}), 1000.0f, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "building");
}

TEST_F(RaycastTest, OverlapPointAndBox) {
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            box("tile " + std::to_string(x) + "," + std::to_string(z), {x * 10.0f, -0.5f, z * 10.0f},
                {10, 1, 10}, 3);
    box("zone", {10, 0, 10}, {4, 4, 4}, 0, true);

    // Tile 1,1 covers 5 to 15 on both axes. The zone starts at z = 8, so z = 7 finds the tile
    // alone.
    auto at = Physics::overlapPoint(world, {12, -0.2f, 7});
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0]->name(), "tile 1,1");
    EXPECT_EQ(Physics::overlapPoint(world, {12, -0.2f, 7}, ~layerBit(3)).size(), 0u);
    // The centre of the tile also lies inside the trigger zone, which counts unless triggers are
    // ignored.
    EXPECT_EQ(Physics::overlapPoint(world, {10, -0.2f, 10}).size(), 2u);
    EXPECT_EQ(Physics::overlapPoint(world, {10, -0.2f, 10}, kAllLayers, QueryTriggers::Ignore).size(), 1u);
    EXPECT_TRUE(Physics::overlapPoint(world, {100, 0, 0}).empty());

    // A box straddling four tiles, well above the zone's top.
    auto overlapping = Physics::overlapBox(world, {5, -0.5f, 5}, {1, 0.2f, 1}, glm::quat(1, 0, 0, 0));
    // The extents are half sizes: the box covers 4 to 6 in x and z, across the tile seams at 5 and
    // short of the zone at 8.
    EXPECT_EQ(overlapping.size(), 4u);
    // Half length 6 along Z reaches the tiles on both sides; turned 45 degrees it stays inside its own.
    EXPECT_EQ(Physics::overlapBox(world, {10, -0.5f, 10}, {0.1f, 0.1f, 6}, glm::quat(1, 0, 0, 0), layerBit(3))
                  .size(),
              3u);
    // At 45 degrees the half length reaches 6 × 0.707, about 4.24, along each axis, less than the
    // 5 units to the tile's edge. The layer mask keeps the zone out of the count.
    EXPECT_EQ(
        Physics::overlapBox(world, {10, -0.5f, 10}, {0.1f, 0.1f, 6}, yawRotation(45), layerBit(3)).size(),
        1u);
}

} // namespace
