/*
 * Checks when a ParticleSystem counts as playing, both as a World ticks past its duration and as
 * its object or component is switched off and on. Playing and emitting are separate: turning
 * emission off leaves the system playing.
 */
#include "engine/anim/particle_system.hpp"
#include "engine/core/world.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ticks(World& w, int n) {
    for (int i = 0; i < n; ++i)
        w.tick();
}

TEST(ParticleSystem, OneShotStopsAfterItsDurationLoopingKeepsOn) {
    World world;
    auto& puff = world.createObject("puff").addComponent<ParticleSystem>();
    puff.loop = false;
    puff.duration = 0.5f;
    auto& wheel = world.createObject("wheel").addComponent<ParticleSystem>();
    wheel.duration = 0.5f;
    EXPECT_TRUE(puff.isPlaying()) << "plays when it becomes active";
    // 29 ticks of 1/60 s are about 0.483 s and 31 are about 0.517 s, so neither check depends on
    // rounding at exactly 0.5 s.
    ticks(world, 29);
    EXPECT_TRUE(puff.isPlaying());
    ticks(world, 2);
    EXPECT_FALSE(puff.isPlaying());
    EXPECT_TRUE(wheel.isPlaying());

    puff.play();
    EXPECT_TRUE(puff.isPlaying());
    EXPECT_FLOAT_EQ(puff.time(), 0.0f);
    puff.stop();
    EXPECT_FALSE(puff.isPlaying());
}

TEST(ParticleSystem, EmissionAndReactivationRestart) {
    World world;
    GameObject& o = world.createObject("puff");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.setEmissionEnabled(false);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    ps.setEmissionEnabled(true);
    EXPECT_TRUE(ps.isEmitting());
    ticks(world, 10);
    EXPECT_GT(ps.time(), 0.0f);

    o.setActive(false);
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    EXPECT_FALSE(ps.isPlaying()) << "an inactive system cannot play";
    o.setActive(true);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);

    ps.playOnEnable = false;
    ps.setEnabled(false);
    // Enabling would normally start it again, but playOnEnable is now off, so it stays stopped.
    ps.setEnabled(true);
    EXPECT_FALSE(ps.isPlaying());
}

} // namespace
