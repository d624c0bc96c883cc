/*
 * Tracks whether an effect plays and for how long, driven by enabling, disabling and frame
 * updates.
 */
#include "engine/anim/particle_system.hpp"

#include "engine/core/world.hpp"

namespace engine {

void ParticleSystem::play() {
    if (!isActiveAndEnabled()) return;
    playing_ = true;
    time_ = 0.0f;
}

void ParticleSystem::stop() {
    playing_ = false;
    time_ = 0.0f;
}

void ParticleSystem::onEnable() {
    if (playOnEnable) play();
}

void ParticleSystem::onDisable() {
    stop();
}

void ParticleSystem::update() {
    if (!playing_) return;
    time_ += world().time().deltaTime;
    // Written as a negation so that a NaN duration also stops it.
    if (!loop && !(time_ < duration)) stop();
}

} // namespace engine
