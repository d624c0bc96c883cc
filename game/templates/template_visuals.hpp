#pragma once

#include "engine/core/ref.hpp"
#include "engine/render/world_visuals.hpp"

#include <glm/vec2.hpp>

#include <string>

namespace engine {
class Animator;
class ParticleSystem;
} // namespace engine
class HighlightEffect;

// Shows an animator's state on the object's sprite: a press head moves down and back, a lift platform
// grows as it rises, a door or part appears in the states that show it, a gate swaps its picture.
class AnimatorVisual : public engine::Component {
public:
    enum class Mode { Press, Lift, Appear, Gate, Spin };

    Mode mode = Mode::Press;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpriteRenderer> sprite;
    // Press: how far the head travels (world units, along the object's Z).
    float travel = 2.0f;
    // Gate: the pictures of the two states.
    std::string openSprite;
    std::string closedSprite;

protected:
    void onCreated() override;
    void lateUpdate() override;

private:
    glm::vec2 baseSize_{0.0f};
    glm::vec2 baseOffset_{0.0f};
};

// The outline of a selected or placed-ghost building, drawn while its HighlightEffect is enabled,
// in the colour of the loaded profile.
class HighlightVisual : public engine::SpriteRenderer {
public:
    engine::Ref<HighlightEffect> effect;
    void draw(engine::Renderer& renderer, const engine::TopDownCamera& camera) override;
};

// A particle effect drawn as one picture while it emits; a burst fades over its duration.
class EmitterVisual : public engine::SpriteRenderer {
public:
    engine::Ref<engine::ParticleSystem> system;
    void draw(engine::Renderer& renderer, const engine::TopDownCamera& camera) override;
};
