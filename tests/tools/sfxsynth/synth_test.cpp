/*
 * Renders small hand-made recipes and measures the samples instead of comparing them with stored
 * audio. Peaks over index ranges show where a tone sounds and how loud it is, and counted zero
 * crossings stand for its pitch. Times turn into indices at 44100 samples per second, so 0.5 s is
 * index 22050.
 */
#include "tools/sfxsynth/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sfx;

namespace {

Recipe recipeOf(double length, std::vector<Tone> tones, bool loop = false) {
    Recipe r;
    r.length = length;
    r.loop = loop;
    r.tones = std::move(tones);
    return r;
}

// The envelope is flat and the volume full, so a measured peak is that of the bare wave. Tests
// that need an attack, release or sweep set it afterwards.
Tone tone(Wave wave, double freq, double at, double len) {
    Tone t;
    t.wave = wave;
    t.freq = freq;
    t.at = at;
    t.len = len;
    t.attack = 0.0;
    t.decay = 0.0;
    t.sustain = 1.0;
    t.release = 0.0;
    t.volume = 1.0;
    return t;
}

// Covers from up to but not including to, cut at the end of the data; an empty range gives 0.
float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, std::abs(s[i]));
    return p;
}

// A wave crosses zero upwards once per cycle, so over one second the count is close to the
// frequency in Hz.
int risingZeroCrossings(const std::vector<float>& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        n += s[i - 1] < 0.0f && s[i] >= 0.0f;
    return n;
}

} // namespace

TEST(Synth, LengthPitchAndPlacement) {
    const auto out = render(recipeOf(1.0, {tone(Wave::Sine, 441.0, 0.0, 1.0)}));
    ASSERT_EQ(out.size(), 44100u);
    EXPECT_NEAR(risingZeroCrossings(out), 441, 1);
    EXPECT_NEAR(peak(out, 0, out.size()), 1.0f, 1e-3);

    const auto late = render(recipeOf(1.0, {tone(Wave::Square, 100.0, 0.5, 0.25)}));
    EXPECT_EQ(peak(late, 0, 22050), 0.0f) << "nothing before the tone's start";
    EXPECT_FLOAT_EQ(peak(late, 22050, 33075), 1.0f);
    // The tone ends at 0.75 s, index 33075; starting one sample later leaves room for rounding at
    // the edge.
    EXPECT_EQ(peak(late, 33076, 44100), 0.0f) << "nothing after its end without release";
}

TEST(Synth, SweepsChangePitchOverTheNote) {
    Tone sweep = tone(Wave::Sine, 200.0, 0.0, 1.0);
    sweep.to = 800.0;
    const auto out = render(recipeOf(1.0, {sweep}));
    // Each window holds 4410 samples, or 0.1 s. Pitch rises fourfold over the note, so the last
    // window must show more than three times the crossings of the first.
    const std::vector<float> first(out.begin(), out.begin() + 4410), last(out.end() - 4410, out.end());
    EXPECT_LT(risingZeroCrossings(first), risingZeroCrossings(last) / 3);
}

TEST(Synth, EnvelopeShapesAndReleases) {
    Tone t = tone(Wave::Square, 100.0, 0.0, 0.5);
    t.attack = 0.1;
    t.decay = 0.1;
    t.sustain = 0.5;
    t.release = 0.2;
    const auto out = render(recipeOf(1.0, {t}));
    // 44 samples are about 1 ms of the 100 ms attack, so the level has reached only about 0.01.
    EXPECT_LT(peak(out, 0, 44), 0.011f) << "the attack starts from silence";
    EXPECT_NEAR(peak(out, 4400, 4500), 1.0f, 0.02f) << "full level at the attack's end";
    EXPECT_NEAR(peak(out, 13230, 22050), 0.5f, 0.01f) << "sustain level while held";
    // The release runs from 0.5 s to 0.7 s. At 0.6 s, index 26460, half of the sustain level 0.5
    // is left.
    EXPECT_NEAR(peak(out, 26460, 26900), 0.25f, 0.02f) << "halfway through the release";
    EXPECT_EQ(peak(out, 30871, 44100), 0.0f) << "silent after the release";
}

TEST(Synth, LoopingSoundsWrapTheirTails) {
    // The tone lasts until 1.1 s in a sound of 1 s, so 0.1 s or 4410 samples stick out. They are
    // dropped without loop and heard at the start with it.
    Tone t = tone(Wave::Square, 100.0, 0.9, 0.2);
    const auto cut = render(recipeOf(1.0, {t}, false));
    const auto looped = render(recipeOf(1.0, {t}, true));
    EXPECT_EQ(peak(cut, 0, 4000), 0.0f);
    EXPECT_FLOAT_EQ(peak(looped, 0, 4000), 1.0f) << "the tail past the end plays at the start";
}

TEST(Synth, NoiseIsRepeatableAndMixesClamp) {
    const Tone n = tone(Wave::Noise, 22050.0, 0.0, 0.5);
    EXPECT_EQ(render(recipeOf(0.5, {n})), render(recipeOf(0.5, {n})));
    Tone other = n;
    other.seed = 7;
    EXPECT_NE(render(recipeOf(0.5, {n})), render(recipeOf(0.5, {other})));

    // Two equal square waves in phase add up to 2.0, which must come out as 1.0.
    const auto loud =
        render(recipeOf(0.1, {tone(Wave::Square, 50.0, 0.0, 0.1), tone(Wave::Square, 50.0, 0.0, 0.1)}));
    EXPECT_FLOAT_EQ(peak(loud, 0, loud.size()), 1.0f);
}
