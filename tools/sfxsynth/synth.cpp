/*
 * Mixes the tones of a recipe into one buffer of samples. render starts from silence, addTone adds
 * each tone's oscillator times its envelope, and only the finished sum is clamped, so overlapping
 * loud tones clip together.
 */
#include "tools/sfxsynth/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sfx {
namespace {

double levelAt(const Tone& t, double time) {
    auto held = [&](double s) {
        // A zero attack or decay fails its test and is skipped, which also avoids dividing by
        // zero.
        if (s < t.attack) return s / t.attack;
        s -= t.attack;
        if (s < t.decay) return 1.0 - (1.0 - t.sustain) * s / t.decay;
        return t.sustain;
    };
    if (time < t.len) return held(time);
    if (t.release <= 0.0) return 0.0;
    // The fade starts from the level reached at len, so a note cut off during its attack does not
    // jump. With attack 0.1, len 0.05 and release 0.2, it falls from 0.5 and is at 0.25 at time
    // 0.15.
    return held(t.len) * std::max(0.0, 1.0 - (time - t.len) / t.release);
}

// Small deterministic generator, so the same recipe always gives the same file.
struct Noise {
    std::uint32_t state;
    explicit Noise(unsigned seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        // The xor and shift steps would keep a zero state at zero forever.
        if (state == 0) state = 1;
    }
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483647.5 - 1.0;
    }
};

void addTone(const Tone& t, std::vector<float>& out, int rate, double master, bool loop) {
    const double total = t.len + t.release;
    const auto count = std::size_t(std::ceil(total * rate));
    const auto start = std::size_t(std::llround(t.at * rate));
    // The empty test also protects the modulo below from dividing by zero.
    if (out.empty() || (!loop && start >= out.size())) return;
    const double f0 = t.freq;
    const double ratio = t.endFreq() / f0;
    Noise noise(t.seed);
    double held = noise.next();
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t index = start + i;
        if (index >= out.size()) {
            if (!loop) break;
            index %= out.size();
        }
        const double time = double(i) / rate;
        double v = 0.0;
        switch (t.wave) {
        case Wave::Sine:
            v = std::sin(2.0 * std::numbers::pi * phase);
            break;
        case Wave::Square:
            v = phase < t.duty ? 1.0 : -1.0;
            break;
        case Wave::Saw:
            v = 2.0 * phase - 1.0;
            break;
        case Wave::Triangle:
            v = 4.0 * std::abs(phase - 0.5) - 1.0;
            break;
        case Wave::Noise:
            v = held;
            break;
        }
        out[index] += float(v * levelAt(t, time) * t.volume * master);
        // The sweep is even in pitch and spans the release too: from 440 to 880, the midpoint is
        // about 622 Hz.
        const double f = ratio == 1.0 ? f0 : f0 * std::pow(ratio, time / total);
        // Adding up phase keeps the wave continuous while the frequency changes.
        phase += f / rate;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            held = noise.next();
        }
    }
}

} // namespace

std::vector<float> render(const Recipe& recipe, int sampleRate) {
    std::vector<float> out(std::size_t(std::llround(recipe.length * sampleRate)), 0.0f);
    for (const auto& tone : recipe.tones)
        addTone(tone, out, sampleRate, recipe.volume, recipe.loop);
    for (auto& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

} // namespace sfx
