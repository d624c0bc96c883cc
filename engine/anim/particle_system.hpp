#pragma once

#include "engine/core/object.hpp"

namespace engine {

// A particle effect as state only: playing or not, and whether it emits while playing.
class ParticleSystem : public Component {
public:
    float duration = 5.0f; // seconds; a system that does not loop stops by itself after it
    bool loop = true;
    bool playOnEnable = true; // restarts whenever the component or its object becomes active

    // Starts again from the beginning; ignored while the component is inactive.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }

    void setEmissionEnabled(bool on) { emission_ = on; }
    bool emissionEnabled() const { return emission_; }
    bool isEmitting() const { return playing_ && emission_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    bool playing_ = false;
    bool emission_ = true;
    float time_ = 0.0f;
};

} // namespace engine
