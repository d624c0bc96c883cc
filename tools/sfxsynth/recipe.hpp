#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One sounding note: an oscillator with an optional frequency sweep and an ADSR envelope.
// It holds for `len` seconds, then fades over `release`.
struct Tone {
    Wave wave = Wave::Sine;
    double freq = 440.0;   // Hz; for noise, how often a new random value is drawn
    double to = 0.0;       // Hz at the end of the note; 0 means: use bend
    double bend = 0.0;     // semitones swept over the note when `to` is 0
    double at = 0.0;       // start, seconds
    double len = 0.1;      // held time, seconds
    double attack = 0.005; // seconds
    double decay = 0.05;   // seconds
    double sustain = 0.8;  // level 0..1
    double release = 0.05; // seconds
    double volume = 0.5;   // 0..1
    double duty = 0.5;     // square waves: share of the period spent high
    unsigned seed = 1;     // noise

    double endFreq() const;
};

struct Recipe {
    double length = 0.0; // seconds of output
    double tempo = 120.0;
    double volume = 1.0;
    bool loop = false; // tails past the end wrap round to the start
    std::vector<Tone> tones;
};

struct ParseResult {
    std::optional<Recipe> recipe;
    std::string error; // "<source>:<line>: <what>" when recipe is empty
};

// sourceName only labels error messages.
ParseResult parseRecipe(std::string_view text, std::string_view sourceName);

// "A4" -> 440, "C#5", "Bb3"; octaves 0 to 9.
std::optional<double> noteFrequency(std::string_view name);

} // namespace sfx
