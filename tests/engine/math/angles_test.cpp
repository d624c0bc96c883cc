/*
 * Pins down the angle conventions and the edge cases of the math helpers. Yaw, Euler angles and
 * the angle functions work in degrees, with a positive yaw turning forward (+Z) toward right (+X),
 * while the vector form of rotateTowards takes its step in radians. The remaining tests cover
 * wrapping, clamped steps and zero-length input.
 */
#include "engine/math/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {
// Compares each component within a tolerance, since the trigonometry leaves small rounding errors.
void expectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Angles, PositiveYawTurnsForwardTowardRight) {
    expectVec(yawRotation(90) * kForward, kRight);
    expectVec(yawRotation(180) * kForward, -kForward);
    expectVec(yawRotation(-90) * kForward, -kRight);
}

TEST(Angles, EulerRoundTripsInZeroTo360) {
    const glm::vec3 cases[] = {{0, 0, 0},    {0, 90, 0},    {0, 270, 0},
                               {30, 45, 10}, {350, 200, 5}, {0, 359.5f, 0}};
    for (auto e : cases) {
        glm::vec3 back = eulerFromQuat(quatFromEuler(e));
        expectVec(back, e, 1e-2f);
        for (int i = 0; i < 3; ++i) {
            // The tolerance alone would accept -0.005 for an expected 0; the range check does not.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(Angles, NegativeYawReadsBackAsPositive) {
    EXPECT_FLOAT_EQ(yawOf(yawRotation(-90)), 270.0f);
    // 450 is one full turn plus 90, and the whole turn drops out.
    EXPECT_FLOAT_EQ(yawOf(yawRotation(450)), 90.0f);
    EXPECT_FLOAT_EQ(yawOf(yawRotation(0)), 0.0f);
}

TEST(Angles, LookRotationFacesTarget) {
    expectVec(lookRotation({1, 0, 0}) * kForward, kRight);
    expectVec(lookRotation({0, 0, -1}) * kForward, -kForward);
    // Straight up has no horizontal heading; still a valid rotation.
    expectVec(lookRotation({0, 1, 0}) * kForward, kUp);
}

TEST(Angles, RotateTowardsStepsAndStops) {
    glm::quat from = yawRotation(0), to = yawRotation(90);
    EXPECT_NEAR(yawOf(rotateTowards(from, to, 30)), 30.0f, 1e-3f);
    // The step of 200 is larger than the 90 left, so it stops at the target.
    EXPECT_NEAR(yawOf(rotateTowards(from, to, 200)), 90.0f, 1e-3f);
}

TEST(Angles, VectorRotateTowardsTurnsByTheStepAndKeepsItsLength) {
    const float quarter = glm::radians(90.0f);
    // A step short of the target turns by the step; a longer one lands on the target.
    expectVec(rotateTowards(2.0f * kForward, kRight, quarter / 3.0f),
              2.0f * glm::vec3(std::sin(quarter / 3.0f), 0.0f, std::cos(quarter / 3.0f)));
    // Only the direction comes from the target: the result keeps length 2, not the target's 5.
    expectVec(rotateTowards(2.0f * kForward, 5.0f * kRight, 2.0f * quarter), 2.0f * kRight);
    // Straight behind: it turns about the up axis, staying level.
    const glm::vec3 half = rotateTowards(kForward, -kForward, quarter);
    EXPECT_NEAR(half.y, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
    EXPECT_NEAR(angle(half, kForward), 90.0f, 1e-3f);
    // Nothing to turn toward, or nothing to turn.
    expectVec(rotateTowards(kForward, glm::vec3(0.0f), quarter), kForward);
    expectVec(rotateTowards(glm::vec3(0.0f), kRight, quarter), glm::vec3(0.0f));
}

TEST(Angles, SignedAndUnsigned) {
    EXPECT_NEAR(angle(kForward, kRight), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngle(kForward, kRight, kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngle(kRight, kForward, kUp), -90.0f, 1e-4f);
    // A zero vector has no direction; the result is 0 instead of a NaN from dividing by its
    // length.
    EXPECT_FLOAT_EQ(angle({0, 0, 0}, kRight), 0.0f);
    // Takes the short way across the wrap: 350 to 10 is +20, not -340.
    EXPECT_NEAR(deltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(deltaAngle(10, 350), -20.0f, 1e-4f);
}

TEST(Angles, MoveTowardsNeverOvershoots) {
    expectVec(moveTowards(glm::vec3(0), {10, 0, 0}, 3), {3, 0, 0});
    // The target is 1 away and the step is 3, so the result is the target itself.
    expectVec(moveTowards(glm::vec3(0), {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_FLOAT_EQ(moveTowards(5.0f, 0.0f, 2.0f), 3.0f);
}
