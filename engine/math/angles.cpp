/*
 * Converts between Euler degrees, quaternions and direction vectors, and steps angles, rotations,
 * vectors and scalars toward a target by a bounded amount. The functions share no state, but the
 * conversions depend on one order, yaw * pitch * roll: quatFromEuler builds that product and
 * eulerFromQuat solves the matrix of the same product, so a change to one must be made in both.
 * Angles read from a rotation go through normalizeDegrees.
 */
#include "engine/math/angles.hpp"

#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace engine {

namespace {
constexpr float kEpsilon = 1e-6f;
}

glm::quat yawRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), kUp);
}

glm::quat quatFromEuler(const glm::vec3& degrees) {
    glm::quat x = glm::angleAxis(glm::radians(degrees.x), kRight);
    glm::quat y = glm::angleAxis(glm::radians(degrees.y), kUp);
    glm::quat z = glm::angleAxis(glm::radians(degrees.z), kForward);
    return glm::normalize(y * x * z);
}

float normalizeDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative remainder such as -1e-6 plus 360 rounds to exactly 360 as a float, so the
    // upper end is checked again to keep the result below 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

glm::vec3 eulerFromQuat(const glm::quat& qIn) {
    glm::quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // For R = Ry * Rx * Rz: m[2][1] (column 2, row 1) = -sin(x).
    float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        // Both arguments carry the factor cos(x), which cancels in atan2. Near a pitch of 90 it
        // vanishes and leaves rounding noise, hence the other branch: there pitch 90, yaw 30, roll
        // 10 reads back as yaw 20, roll 0.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {normalizeDegrees(glm::degrees(x)), normalizeDegrees(glm::degrees(y)),
            normalizeDegrees(glm::degrees(z))};
}

float yawOf(const glm::quat& q) {
    glm::vec3 f = q * kForward;
    float yaw = normalizeDegrees(glm::degrees(std::atan2(f.x, f.z)));
    float snapped = std::round(yaw / 90.0f) * 90.0f;
    if (std::abs(yaw - snapped) < 0.01f) yaw = normalizeDegrees(snapped);
    return yaw;
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::length(forward) < kEpsilon) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = glm::normalize(forward);
    glm::vec3 r = glm::cross(up, f);
    // An up that is zero or parallel to forward gives no right vector, so another reference axis
    // takes its place; world up would fail the same way for a nearly vertical forward, hence +X
    // there.
    if (glm::length(r) < kEpsilon) r = glm::cross(glm::abs(f.y) < 0.99f ? kUp : kRight, f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation; the absolute value picks the nearer of the two, which keeps
    // the angle within 180.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(glm::min(d, 1.0f)));
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float total = angleBetween(from, to);
    if (total < kEpsilon) return to;
    float t = glm::min(1.0f, maxDegrees / total);
    return glm::normalize(glm::slerp(from, to, t));
}

glm::vec3 rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians) {
    const float length = glm::length(current);
    const float targetLength = glm::length(target);
    if (length < kEpsilon || targetLength < kEpsilon) return current;
    const glm::vec3 from = current / length;
    const glm::vec3 to = target / targetLength;
    const float total = std::acos(glm::clamp(glm::dot(from, to), -1.0f, 1.0f));
    if (total <= maxRadians) return to * length;
    glm::vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < kEpsilon) axis = glm::abs(from.y) < 0.99f ? kUp : kRight;
    return glm::angleAxis(maxRadians, glm::normalize(axis)) * from * length;
}

float angle(const glm::vec3& from, const glm::vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    return glm::degrees(std::acos(glm::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)));
}

float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float a = angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.0f ? -a : a;
}

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    glm::vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len < kEpsilon) return target;
    return current + d / len * maxDistance;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float deltaAngle(float current, float target) {
    float d = normalizeDegrees(target - current);
    // 350 to 10 gives -340, wrapped to 20; 10 to 350 gives 340, folded to -20. Exactly half a turn
    // stays +180 either way.
    return d > 180.0f ? d - 360.0f : d;
}

} // namespace engine
