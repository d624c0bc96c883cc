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
// boxes also report trigger enter events (see Physics::install).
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

    const World* registeredIn_ = nullptr;
    std::uint64_t serial_ = 0;
    glm::vec3 previousCentre_{0.0f};
    bool hasPrevious_ = false;
};

} // namespace engine
