/*
 * Plays a gate's open and close animations and picks the gate closest to a point. Without an
 * animator, set beforehand or found among the children, a request to open or close does nothing.
 */
#include "game/factory/gate_controller.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"

#include <glm/geometric.hpp>

void GateController::onCreated() {
    if (!animator) animator = gameObject().getComponentInChildren<engine::Animator>(true);
}

void GateController::GateOpenClose(bool open) {
    if (auto* a = animator.get()) a->crossFade(open ? "Open" : "Close", kFadeSeconds);
}

GateController* GateController::Nearest(engine::World& world, const glm::vec3& position) {
    GateController* best = nullptr;
    float bestDistance = 0.0f;
    for (GateController* g : world.findObjectsOfType<GateController>()) {
        float d = glm::distance(g->transform().position(), position);
        // The first gate is taken at any distance; a world without gates gives null.
        if (!best || d <= bestDistance) {
            best = g;
            bestDistance = d;
        }
    }
    return best;
}
