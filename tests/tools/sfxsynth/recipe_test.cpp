/*
 * Feeds recipe text to the parser and checks what comes back: a recipe whose tones carry resolved
 * frequencies and times in seconds, or an error text. Single note names come first, then plain
 * tones, then note sequences laid out on beats. The last test walks a table of faulty recipes and
 * pins the wording and line number of each message.
 */
#include "tools/sfxsynth/recipe.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace sfx;

TEST(Recipe, NoteNames) {
    struct Case {
        const char* name;
        double hz;
    };
    // Pitches are equal-tempered around A4 = 440 Hz: C4 lies nine semitones lower, 440 * 2^(-9/12)
    // = 261.6256. C#4 and Db4 name the same pitch. The expected values are rounded to four
    // decimals, hence the tolerance.
    for (const Case c : {Case{"A4", 440.0}, Case{"A5", 880.0}, Case{"C4", 261.6256}, Case{"C#4", 277.1826},
                         Case{"Db4", 277.1826}, Case{"B0", 30.8677}}) {
        const auto f = noteFrequency(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_NEAR(*f, c.hz, 1e-3) << c.name;
    }
    // Refused here are an empty name, a letter outside A to G, a missing octave, a lower-case
    // letter, a double sharp and a two-digit octave.
    for (const char* bad : {"", "H4", "A", "A#", "a4", "C##4", "C10"})
        EXPECT_FALSE(noteFrequency(bad)) << bad;
}

// The first word after 'tone' names an instrument unless it is a key=value pair, so the second
// tone goes without one. The bell tone inherits whatever it does not set itself, such as wave and
// decay.
TEST(Recipe, TonesTakeInstrumentSettingsAndOverrides) {
    const auto r = parseRecipe(R"(# a comment line
sound length=0.5 volume=0.8   # trailing comment
instrument bell wave=triangle attack=0.01 decay=0.2 sustain=0.3 release=0.1 volume=0.4
tone bell freq=A5 at=0.1 len=0.2 volume=0.6
tone wave=noise freq=8000 to=200 len=0.3
)",
                               "test.sfx");
    ASSERT_TRUE(r.recipe) << r.error;
    EXPECT_DOUBLE_EQ(r.recipe->length, 0.5);
    EXPECT_DOUBLE_EQ(r.recipe->volume, 0.8);
    EXPECT_FALSE(r.recipe->loop);
    ASSERT_EQ(r.recipe->tones.size(), 2u);
    const Tone& bell = r.recipe->tones[0];
    EXPECT_EQ(bell.wave, Wave::Triangle);
    EXPECT_DOUBLE_EQ(bell.freq, 880.0);
    EXPECT_DOUBLE_EQ(bell.at, 0.1);
    EXPECT_DOUBLE_EQ(bell.decay, 0.2);
    EXPECT_DOUBLE_EQ(bell.volume, 0.6) << "the tone's own setting wins";
    const Tone& noise = r.recipe->tones[1];
    EXPECT_EQ(noise.wave, Wave::Noise);
    // The tone's 'to' setting is the frequency its sweep ends on.
    EXPECT_DOUBLE_EQ(noise.endFreq(), 200.0);
}

// In a seq line, at and step count beats. With step=0.5 at 120 bpm a step lasts 0.25 s, and at=1
// puts the first step at 0.5 s. '_' lengthens the note before it, '-' is a rest, and '+' joins
// notes into a chord.
TEST(Recipe, SequencesPlaceNotesOnTheBeat) {
    // 120 bpm: a beat is 0.5 s.
    const auto r = parseRecipe(R"(sound tempo=120 beats=8 loop=yes
instrument lead wave=square bend=-12
seq lead at=1 step=0.5 gate=0.5 transpose=12 : A4 _ - C4+E4 | A4  # sharps are not comments: F#4
seq lead repeat=2 : A3 #comment
)",
                               "song.sfx");
    ASSERT_TRUE(r.recipe) << r.error;
    // Eight beats of 0.5 s each.
    EXPECT_DOUBLE_EQ(r.recipe->length, 4.0);
    EXPECT_TRUE(r.recipe->loop);
    const auto& t = r.recipe->tones;
    // The first line gives four tones (A4, the two chord notes, A4) and the repeated A3 gives two.
    ASSERT_EQ(t.size(), 6u);
    // A3 stays at 220 Hz, so the transpose of the first seq line does not carry over to the
    // second.
    EXPECT_EQ(r.recipe->tones.back().freq, 220.0);
    // A4 held for two steps, shortened by the gate; transposed an octave up.
    EXPECT_DOUBLE_EQ(t[0].freq, 880.0);
    EXPECT_DOUBLE_EQ(t[0].at, 0.5);
    // Two steps of 0.25 s make 0.5 s, and gate=0.5 halves that.
    EXPECT_DOUBLE_EQ(t[0].len, 0.25);
    // The instrument's bend of -12 semitones ends the sweep an octave below the transposed note:
    // 880 to 440 Hz.
    EXPECT_DOUBLE_EQ(t[0].endFreq(), 440.0) << "bend sweeps relative to the note";
    // The chord after the rest: two tones at step 3.
    EXPECT_DOUBLE_EQ(t[1].at, 0.5 + 3 * 0.25);
    EXPECT_DOUBLE_EQ(t[2].at, t[1].at);
    // C4 to E4 is four semitones; transposing both notes leaves their ratio unchanged.
    EXPECT_NEAR(t[2].freq / t[1].freq, std::exp2(4.0 / 12.0), 1e-9);
    EXPECT_DOUBLE_EQ(t[3].at, 0.5 + 4 * 0.25) << "bar marks take no time";
    // The repeated line, one beat per step.
    EXPECT_DOUBLE_EQ(t[4].at, 0.0);
    EXPECT_DOUBLE_EQ(t[5].at, 0.5);
    // Without a gate setting the note fills its whole step.
    EXPECT_DOUBLE_EQ(t[5].len, 0.5);
    EXPECT_NE(t[4].seed, t[5].seed) << "each note has its own noise";
}

TEST(Recipe, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "x.sfx: no 'sound' line"},
        {"sound length=1\n", "x.sfx: the recipe plays no tone"},
        {"tone freq=440\n", "x.sfx:1: 'tone' before the 'sound' line"},
        {"sound length=1\n\ntone wave=sinus\n", "x.sfx:3: unknown wave 'sinus'"},
        {"sound length=1\ntone freq=fast\n", "x.sfx:2: freq needs a number, got 'fast'"},
        {"sound length=1\ntone freq=H4\n", "x.sfx:2: freq needs a number, got 'H4'"},
        {"sound length=1\ntone freq=0\n", "x.sfx:2: freq must be above 0"},
        {"sound length=1\ntone volume=2\n", "x.sfx:2: volume must be between 0 and 1, got 2"},
        {"sound length=1\ntone len=-1\n", "x.sfx:2: len must be between"},
        {"sound length=1\ntone loud\n", "x.sfx:2: unknown instrument 'loud'"},
        {"sound length=1\ntone 440\n", "x.sfx:2: unknown instrument '440'"},
        {"sound length=1\ntone freq=440 colour=red\n", "x.sfx:2: unknown setting 'colour'"},
        {"sound length=1\ntone freq=\n", "x.sfx:2: expected key=value, got 'freq='"},
        {"sound length=1\nplay freq=440\n", "x.sfx:2: unknown directive 'play'"},
        {"sound length=1\nsound length=2\n", "x.sfx:2: a second 'sound' line (the first is line 1)"},
        {"sound\n", "x.sfx:1: sound needs length=<seconds> or beats=<count>"},
        {"sound length=0\n", "x.sfx:1: the sound must last more than 0"},
        {"sound length=1 beats=4\n", "x.sfx:1: give length or beats, not both"},
        {"sound length=1 loop=maybe\n", "x.sfx:1: loop must be yes or no"},
        {"sound length=1\ninstrument a\ninstrument a\n", "x.sfx:3: instrument 'a' is defined twice"},
        {"sound length=1\ninstrument a\nseq a C4 D4\n", "x.sfx:3: expected key=value, got 'C4'"},
        {"sound length=1\ninstrument a\nseq a step=1\n", "x.sfx:3: seq needs ':' before its notes"},
        {"sound length=1\ninstrument a\nseq a :\n", "x.sfx:3: seq has no notes after ':'"},
        {"sound length=1\ninstrument a\nseq a : C4 X9\n", "x.sfx:3: unknown note 'X9'"},
        {"sound length=1\ninstrument a\nseq a : C4+\n", "x.sfx:3: unknown note ''"},
        {"sound length=1\ninstrument a\nseq a : F#4 G#\n", "x.sfx:3: unknown note 'G#'"},
        {"sound length=1\ninstrument a\nseq a : _ C4\n", "x.sfx:3: '_' has no note to hold"},
        {"sound length=1\ninstrument a\nseq a : C4 - _\n", "x.sfx:3: '_' has no note to hold"},
        {"sound length=1\ninstrument a\nseq a step=0 : C4\n", "x.sfx:3: step must be above 0"},
        {"sound length=1\ninstrument a\nseq a repeat=1000 : C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 "
         "C4 C4 C4 "
         "C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 "
         "C4 C4 C4 "
         "C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 "
         "C4 C4 C4 "
         "C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4\n",
         "x.sfx:3: more than 100000 notes"},
        {"sound length=1\ninstrument a duty=1\n", "x.sfx:2: duty must be between 0 and 1, exclusive"},
    };
    for (const auto& c : cases) {
        const auto r = parseRecipe(c.text, "x.sfx");
        EXPECT_FALSE(r.recipe) << c.text;
        // Only the start is compared, so an entry may stop early, as the one for len does before
        // the range.
        EXPECT_TRUE(r.error.starts_with(c.error)) << "recipe:\n" << c.text << "\ngave: " << r.error;
    }
}
