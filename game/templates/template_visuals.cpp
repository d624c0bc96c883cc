/*
 * Turns the state of animators, highlights and particle systems into what a sprite shows.
 * AnimatorVisual rewrites its sprite in each late update from the animator's current state and
 * progress, while the other two set their own tint just before drawing and draw nothing when their
 * source is missing or inactive.
 */
#include "game/templates/template_visuals.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/particle_system.hpp"
#include "game/factory/highlight_effect.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

void AnimatorVisual::onCreated() {
    // References set beforehand win; only empty ones are looked up on the same object.
    if (!sprite) sprite = gameObject().getComponent<engine::SpriteRenderer>();
    if (!animator) animator = gameObject().getComponent<engine::Animator>();
    if (auto* s = sprite.get()) {
        baseSize_ = s->size;
        baseOffset_ = s->offset;
    }
}

void AnimatorVisual::lateUpdate() {
    engine::Animator* a = animator.get();
    engine::SpriteRenderer* s = sprite.get();
    if (!a || !s) return;
    const std::string& state = a->currentState();
    float t = std::clamp(a->normalizedTime(), 0.0f, 1.0f);
    switch (mode) {
    case Mode::Press: {
        // Down and back up over the state.
        float depth = (state == "Start" || state == "Process") ? std::sin(t * 3.14159265f) : 0.0f;
        // Worked out from the stored base each time, so changes do not add up. Halfway through,
        // with travel 2, the head is 2 units down and at 85% size.
        s->offset = baseOffset_ - glm::vec2(0.0f, travel * depth);
        s->size = baseSize_ * (1.0f - 0.15f * depth);
        break;
    }
    case Mode::Lift: {
        float h = 0.0f;
        if (state == "Lift Up")
            h = t;
        else if (state == "Lift Down")
            h = 1.0f - t;
        else if (state == "Up")
            h = 1.0f;
        s->size = baseSize_ * (1.0f + 0.25f * h);
        break;
    }
    case Mode::Appear:
        s->visible = state != "Default" && state != "End" && state != "Close";
        break;
    case Mode::Gate:
        s->sprite = (state == "Open") ? openSprite : closedSprite;
        break;
    case Mode::Spin:
        // Moves 2 units a second and jumps back after 2.5, so the motion repeats every 1.25
        // seconds.
        s->offset =
            baseOffset_ + glm::vec2(0.0f, std::fmod(static_cast<float>(a->stateSeconds()) * 2.0f, 2.5f));
        break;
    }
}

void HighlightVisual::draw(engine::Renderer& renderer, const engine::TopDownCamera& camera) {
    HighlightEffect* e = effect.get();
    if (!e || !e->enabled()) return;
    tint = e->profile.valid ? e->profile.outline : engine::colors::kWhite;
    engine::SpriteRenderer::draw(renderer, camera);
}

void EmitterVisual::draw(engine::Renderer& renderer, const engine::TopDownCamera& camera) {
    engine::ParticleSystem* p = system.get();
    if (!p || !p->isEmitting()) return;
    // Loops and effects without a positive duration stay opaque, which also avoids dividing by
    // zero. A 0.5 second burst at 0.25 gives 0.5, an alpha of 127.
    const float left =
        p->loop || !(p->duration > 0.0f) ? 1.0f : std::clamp(1.0f - p->time() / p->duration, 0.0f, 1.0f);
    tint.a = static_cast<std::uint8_t>(255.0f * left);
    engine::SpriteRenderer::draw(renderer, camera);
}
