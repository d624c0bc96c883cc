#pragma once

#include "engine/core/ref.hpp"
#include "game/core/vorn_behavior.hpp"

namespace engine {
class Animator;
}

// The gate beside an entrance or exit: an animator with the states "Open" and "Close".
class GateController : public VornBehavior {
public:
    engine::Ref<engine::Animator> animator;

    void GateOpenClose(bool open);

    // The gate of the world nearest to position; among equally near gates the last one found wins.
    static GateController* Nearest(engine::World& world, const glm::vec3& position);

    static constexpr float kFadeSeconds = 0.1f;

protected:
    void onCreated() override;
};
