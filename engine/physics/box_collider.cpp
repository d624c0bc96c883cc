/*
 * Keeps a per-world list of enabled box colliders and computes each one's world box on demand.
 * Enabling adds a collider to its world's list; disabling or destroying takes it out, so the list
 * holds plain pointers without owning them. worldBox() refreshes the kept box, its bounds and its
 * version together when poseMoved() finds a difference, so code that reads those fields directly
 * must call it first.
 */
#include "engine/physics/box_collider.hpp"

#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

std::unordered_map<const World*, std::vector<BoxCollider*>>& registry() {
    static std::unordered_map<const World*, std::vector<BoxCollider*>> r;
    return r;
}

// Starts at 1, so a serial of 0 marks a collider that has never been enabled.
std::uint64_t nextSerial() {
    static std::uint64_t n = 0;
    return ++n;
}

} // namespace

// A point on a face counts as outside, so a box flattened to zero thickness contains nothing.
bool OrientedBox::contains(const glm::vec3& point) const {
    glm::vec3 d = point - centre;
    for (int i = 0; i < 3; ++i)
        if (std::abs(glm::dot(d, axis[i])) >= half[i]) return false;
    return true;
}

glm::vec3 OrientedBox::aabbHalf() const {
    glm::vec3 e(0.0f);
    for (int i = 0; i < 3; ++i)
        e += glm::abs(axis[i]) * half[i];
    return e;
}

BoxCollider::~BoxCollider() {
    unregister();
}

bool BoxCollider::poseMoved() const {
    if (pose_.empty() || centre != boxCentre_ || size != boxSize_) return true;
    const GameObject* o = &gameObject();
    for (const PoseLevel& level : pose_) {
        // A removed or replaced parent shows up here before o is read, since o is then null or
        // another object; an added one is left over after the loop.
        if (o != level.object) return true;
        const Transform& t = o->transform();
        if (t.localPosition != level.position || t.localRotation != level.rotation ||
            t.localScale != level.scale)
            return true;
        o = o->parent();
    }
    return o != nullptr;
}

namespace {

OrientedBox computeWorldBox(const BoxCollider& c, const glm::vec3& centre, const glm::vec3& size) {
    const Transform& t = c.transform();
    OrientedBox box;
    if (!c.gameObject().parent()) {
        // Most colliders sit on root objects: skip the matrix.
        float ql = glm::length(t.localRotation);
        // A zero or non-finite quaternion has no direction to normalise, so it counts as no
        // rotation.
        glm::mat3 r =
            ql > 1e-6f && std::isfinite(ql) ? glm::mat3_cast(t.localRotation / ql) : glm::mat3(1.0f);
        box.centre = t.localPosition + r * (t.localScale * centre);
        for (int i = 0; i < 3; ++i) {
            box.axis[i] = r[i];
            box.half[i] = 0.5f * std::abs(size[i] * t.localScale[i]);
        }
        return box;
    }
    glm::mat4 m = t.localToWorld();
    box.centre = glm::vec3(m * glm::vec4(centre, 1.0f));
    for (int i = 0; i < 3; ++i) {
        glm::vec3 column(m[i]);
        float len = glm::length(column);
        if (len > 1e-12f && std::isfinite(len)) {
            box.axis[i] = column / len;
            box.half[i] = 0.5f * std::abs(size[i]) * len;
        } else {
            box.half[i] = 0.0f; // a zero scale flattens the box; the default axis stands in
        }
    }
    return box;
}

} // namespace

OrientedBox BoxCollider::worldBox() const {
    if (!poseMoved()) return box_;
    box_ = computeWorldBox(*this, centre, size);
    const glm::vec3 ext = box_.aabbHalf();
    boxLo_ = box_.centre - ext;
    boxHi_ = box_.centre + ext;
    boxCentre_ = centre;
    boxSize_ = size;
    pose_.clear();
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        const Transform& t = o->transform();
        pose_.push_back({o, t.localPosition, t.localRotation, t.localScale});
    }
    ++boxVersion_;
    return box_;
}

bool BoxCollider::queryable() const {
    return registeredIn_ && isActiveAndEnabled() && !gameObject().pendingDestroy();
}

// The returned reference is the live list, which enabling or disabling a collider changes, so
// don't run handlers while iterating it.
const std::vector<BoxCollider*>& BoxCollider::registered(const World& world) {
    static const std::vector<BoxCollider*> none;
    auto it = registry().find(&world);
    return it == registry().end() ? none : it->second;
}

void BoxCollider::onEnable() {
    if (registeredIn_) return;
    // The serial survives disabling, while the place in the list does not: a collider enabled
    // again goes to the end.
    if (serial_ == 0) serial_ = nextSerial();
    registeredIn_ = &world();
    registry()[registeredIn_].push_back(this);
    hasPrevious_ = false;
}

void BoxCollider::onDisable() {
    unregister();
}

void BoxCollider::unregister() {
    if (!registeredIn_) return;
    auto it = registry().find(registeredIn_);
    if (it != registry().end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (list.empty()) registry().erase(it);
    }
    registeredIn_ = nullptr;
    hasPrevious_ = false;
}

} // namespace engine
