#pragma once

#include "engine/physics/box_collider.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class World;

using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = ~LayerMask{0};
// Layers outside 0..31 match no mask.
constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : 0;
}

enum class QueryTriggers { Collide, Ignore };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    GameObject* object = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // of the face the ray entered
    float distance = 0.0f;
};

// Queries over the box colliders of a world, and the trigger step.
class Physics {
public:
    Physics() = delete;

    static constexpr float kRayHeight = 1000.0f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Adds the trigger enter step to the world's tick; calling it again for the same world does nothing.
    // Each step, every pair of a trigger box and another box (of another object) that touch now, or met
    // while moving since the last step, and did not touch at the last step, sends onTriggerEnter to the
    // enabled components of both objects, each with the other object.
    static void install(World& world);

    // Nearest collider the ray enters within maxDistance. A ray never hits a box it starts inside;
    // a zero direction hits nothing.
    static bool raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        LayerMask layerMask, RaycastHit& out,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool raycast(World& world, const Ray& ray, float maxDistance, LayerMask layerMask, RaycastHit& out,
                        QueryTriggers triggers = QueryTriggers::Collide) {
        return raycast(world, ray.origin, ray.direction, maxDistance, layerMask, out, triggers);
    }
    // Every hit, nearest first.
    static std::vector<RaycastHit> raycastAll(World& world, const glm::vec3& origin,
                                              const glm::vec3& direction, float maxDistance,
                                              LayerMask layerMask,
                                              QueryTriggers triggers = QueryTriggers::Collide);

    // The ray under a point of the top-down view: take the world (x, z) from the camera's
    // screenToWorld; the ray starts kRayHeight above the floor and points straight down.
    static Ray screenPointToRay(const glm::vec2& worldXZ) {
        return Ray{{worldXZ.x, kRayHeight, worldXZ.y}, {0.0f, -1.0f, 0.0f}};
    }

    // Colliders whose box holds the point (strictly inside), in registration order.
    static std::vector<BoxCollider*> overlapPoint(World& world, const glm::vec3& point,
                                                  LayerMask layerMask = kAllLayers,
                                                  QueryTriggers triggers = QueryTriggers::Collide);
    // Colliders that overlap a box given by its centre, half extents and rotation.
    static std::vector<BoxCollider*> overlapBox(World& world, const glm::vec3& centre,
                                                const glm::vec3& halfExtents, const glm::quat& rotation,
                                                LayerMask layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);

    // Whether box a, moving by `motion` (relative to b) during the step and ending where it is, touches b.
    static bool sweptOverlap(const OrientedBox& a, const glm::vec3& motion, const OrientedBox& b);

private:
    struct TriggerState;
    static void stepTriggers(World& world, TriggerState& state);
};

} // namespace engine
