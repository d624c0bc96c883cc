#pragma once

#include "engine/core/object.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// A box in world space with its own axes (unit vectors) and half extents along them.
struct OrientedBox {
    glm::vec3 centre{0.0f};
    glm::vec3 axis[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glm::vec3 half{0.0f};

    bool contains(const glm::vec3& point) const;
    // Half size of the axis-aligned box around this one.
    glm::vec3 aabbHalf() const;
};

// A box that follows its object's world position, rotation and scale. Solid boxes block rays; trigger
// boxes also report trigger enter events (see Physics::install). The world box is kept until the
// transform of the object or of a parent, or the box's centre or size, changes.
class BoxCollider : public Component {
public:
    ~BoxCollider() override;

    glm::vec3 centre{0.0f}; // local units
    glm::vec3 size{1.0f};   // local units, before the object's scale
    bool isTrigger = false;

    OrientedBox worldBox() const;
    // Whether queries and triggers see this collider now.
    bool queryable() const;
    // A jump rather than a move: the next trigger step tests only the new place, not the path to it.
    void resetSweep() { hasPrevious_ = false; }

    // Colliders of a world that are enabled on active objects, in the order they became enabled.
    static const std::vector<BoxCollider*>& registered(const World& world);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics;
    void unregister();
    // Whether the kept box is stale: the poses, centre or size it came from changed.
    bool poseMoved() const;

    // The local pose of the object and of each parent above it when the box was computed.
    struct PoseLevel {
        const GameObject* object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    mutable std::vector<PoseLevel> pose_;
    mutable glm::vec3 boxCentre_{0.0f};
    mutable glm::vec3 boxSize_{0.0f};
    mutable OrientedBox box_;
    mutable glm::vec3 boxLo_{0.0f}, boxHi_{0.0f}; // the axis-aligned bounds of box_
    // Counts the computations of the box, so the trigger step tells a box that stayed.
    mutable std::uint64_t boxVersion_ = 0;

    const World* registeredIn_ = nullptr;
    std::uint64_t serial_ = 0;
    glm::vec3 previousCentre_{0.0f};
    bool hasPrevious_ = false;
    // What the last trigger step saw.
    std::uint64_t stepBoxVersion_ = 0;
    bool stepTrigger_ = false;
    // Set by each trigger step: the box and the trigger flag are as at the step before.
    bool static_ = false;
    int stepIndex_ = 0;
};

} // namespace engine
