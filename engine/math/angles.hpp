#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Space conventions: Y is up; yaw 0 faces +Z and a positive yaw turns +Z toward +X.
// Euler angles are degrees applied in Z, X, Y order (roll, pitch, yaw), read back in 0..360.
namespace engine {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

glm::quat yawRotation(float degrees);
glm::quat quatFromEuler(const glm::vec3& degrees);
// Euler angles of a rotation, each in [0, 360).
glm::vec3 eulerFromQuat(const glm::quat& q);
// Yaw of a rotation in [0, 360), rounded to a multiple of 90 when within 0.01 degrees of one.
float yawOf(const glm::quat& q);

// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
// `current` turned toward `target` by at most maxRadians, keeping its own length; current itself when
// either is a zero vector. Opposite vectors turn about the up axis (or +X when they lie along it).
glm::vec3 rotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians);
// Angle between two rotations in degrees, 0..180.
float angleBetween(const glm::quat& a, const glm::quat& b);

// Unsigned angle between two vectors in degrees, 0..180.
float angle(const glm::vec3& from, const glm::vec3& to);
// Signed angle from `from` to `to` around `axis` in degrees, -180..180.
float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float moveTowards(float current, float target, float maxDelta);
// Wraps an angle into [0, 360).
float normalizeDegrees(float degrees);
// Shortest difference between two angles, -180..180.
float deltaAngle(float current, float target);

} // namespace engine
