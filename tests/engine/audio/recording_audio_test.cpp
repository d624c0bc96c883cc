/*
 * Checks audio that is followed by bookkeeping instead of by ear: RecordingAudio keeps clip
 * lengths, running sounds and a clock, and records requests as event texts. The clock moves
 * through update, so the tests step it and then ask what is still playing. Clips come from WAV
 * files or from defineClip, and their lengths decide when one-shots and unlooped music end.
 */
#include "engine/audio/recording_audio.hpp"

#include "engine/core/log.hpp"
#include "wav_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using ::testing::ElementsAre;

namespace {

constexpr double kTick = 1.0 / 60.0;

void runTicks(RecordingAudio& audio, int ticks) {
    for (int i = 0; i < ticks; ++i)
        audio.update(kTick);
}

} // namespace

TEST(RecordingAudio, LoadsClipLengthsFromWavHeaders) {
    WavFolder folder;
    RecordingAudio audio;
    EXPECT_TRUE(audio.loadClip("Build", folder.writeWav("build.wav", 22050)));
    EXPECT_TRUE(audio.hasClip("Build"));
    // The fixture's second argument counts samples: 22050 last 0.5 s here and 44100 last 1 s in
    // the next test.
    EXPECT_DOUBLE_EQ(audio.clipLength("Build"), 0.5);
    // An unknown name has length zero and is not an error.
    EXPECT_DOUBLE_EQ(audio.clipLength("build"), 0.0) << "names are case-sensitive";
    // The list must match in full, so the lookups above may not add events of their own.
    EXPECT_THAT(audio.eventTexts(), ElementsAre("loadClip Build 0.500s"));
}

TEST(RecordingAudio, BadFileWarnsAndKeepsTheOldClip) {
    WavFolder folder;
    RecordingAudio audio;
    ASSERT_TRUE(audio.loadClip("Build", folder.writeWav("build.wav", 44100)));
    LogCapture log;
    EXPECT_FALSE(audio.loadClip("Build", folder.dir() / "missing.wav"));
    EXPECT_FALSE(audio.loadClip("Other", folder.writeBytes("junk.wav", {1, 2, 3})));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Sound 'Build' not loaded"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Sound 'Other' not loaded"));
    // The failed reload came after a good load, and the length of the good clip still stands.
    EXPECT_DOUBLE_EQ(audio.clipLength("Build"), 1.0);
    EXPECT_FALSE(audio.hasClip("Other"));
    EXPECT_EQ(audio.countEvents("loadClip Other failed"), 1);
}

TEST(RecordingAudio, OneShotsOverlapUntilEachEnds) {
    RecordingAudio audio;
    audio.defineClip("Button", 1.0);
    EXPECT_TRUE(audio.playOneShot("Button"));
    audio.update(0.5);
    EXPECT_TRUE(audio.playOneShot("Button", 0.25f));
    EXPECT_EQ(audio.oneShotsPlaying(), 2);
    audio.update(0.5);
    EXPECT_EQ(audio.oneShotsPlaying(), 1) << "the first ends at 1 s, the second plays on";
    audio.update(0.5);
    // The second sound began at 0.5 s and lasts 1 s, so it ends at 1.5 s, which the clock has now
    // reached.
    EXPECT_EQ(audio.oneShotsPlaying(), 0);

    EXPECT_FALSE(audio.playOneShot("Nope"));
    EXPECT_EQ(audio.oneShotsPlaying(), 0);
    // A refused request is recorded too, marked as unknown, so a test can see that the game asked
    // for a missing sound.
    EXPECT_THAT(audio.eventTexts(),
                ElementsAre("playOneShot Button volume=1.00", "playOneShot Button volume=0.25",
                            "playOneShot Nope volume=1.00 unknown"));
    // Events carry the clock's time at the request, here after the first update of 0.5 s.
    EXPECT_DOUBLE_EQ(audio.events()[1].time, 0.5);
}

TEST(RecordingAudio, LoopsPlayUntilStoppedByName) {
    RecordingAudio audio;
    audio.defineClip("rifle", 0.2);
    audio.defineClip("engine", 1.0);
    EXPECT_TRUE(audio.playLoop("noise", "rifle", 0.5f));
    // 600 ticks are 10 s, fifty times the length of the clip.
    runTicks(audio, 600);
    EXPECT_TRUE(audio.isLoopPlaying("noise")) << "a loop never runs out";
    EXPECT_TRUE(audio.playLoop("noise", "engine"));
    EXPECT_EQ(audio.loopClip("noise"), "engine") << "a second start under the same name replaces the clip";

    EXPECT_FALSE(audio.playLoop("other", "missing"));
    EXPECT_FALSE(audio.isLoopPlaying("other"));

    // Stopping a loop that was never started does no harm, but it is recorded, which makes the
    // count below two.
    audio.stopLoop("never-started");
    audio.stopLoop("noise");
    EXPECT_FALSE(audio.isLoopPlaying("noise"));
    EXPECT_EQ(audio.countEvents("stopLoop"), 2);
    EXPECT_EQ(audio.countEvents("playLoop noise clip=rifle volume=0.50"), 1);
}

TEST(RecordingAudio, MusicEndsAfterItsLength) {
    RecordingAudio audio;
    audio.defineClip("track", 0.5);
    ASSERT_TRUE(audio.playMusic("track", false, 0.5f));
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
    runTicks(audio, 15);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_NEAR(audio.musicTime(), 0.25, 1e-9);
    runTicks(audio, 14);
    EXPECT_TRUE(audio.isMusicPlaying()) << "29 ticks are short of 0.5 s";
    // 1/60 has no exact binary form, so thirty additions may miss 0.5 by a hair. The track must
    // still end on this tick and not on the next.
    runTicks(audio, 1);
    EXPECT_FALSE(audio.isMusicPlaying()) << "30 ticks of 1/60 s are the clip's 0.5 s";
    EXPECT_EQ(audio.musicTime(), 0.0);
    EXPECT_EQ(audio.countEvents("musicEnded track"), 1);
    runTicks(audio, 60);
    EXPECT_EQ(audio.countEvents("musicEnded"), 1) << "the end is reported once";
}

TEST(RecordingAudio, LoopingMusicWrapsAndStopsOnlyWhenAsked) {
    RecordingAudio audio;
    audio.defineClip("track", 1.0);
    audio.defineClip("other", 3.0);
    ASSERT_TRUE(audio.playMusic("track", true, 1.0f));
    audio.update(2.25);
    EXPECT_TRUE(audio.isMusicPlaying());
    // One long update may pass the end more than once: 2.25 s of a 1 s track is two full rounds
    // and 0.25 s.
    EXPECT_NEAR(audio.musicTime(), 0.25, 1e-9);

    ASSERT_TRUE(audio.playMusic("other", false, 1.0f));
    EXPECT_EQ(audio.musicClip(), "other");
    EXPECT_EQ(audio.musicTime(), 0.0) << "a new clip starts from its beginning";

    EXPECT_FALSE(audio.playMusic("missing", true, 1.0f));
    EXPECT_EQ(audio.musicClip(), "other") << "an unknown clip leaves the music as it was";

    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.update(5.0);
    // Neither wrapping round, being replaced nor being stopped counts as an end; that event is
    // kept for a track that runs out.
    EXPECT_EQ(audio.countEvents("musicEnded"), 0);
}

// The game's playlist starts the next track when the current one is over; headless, that must
// follow the simulated clock track after track.
TEST(RecordingAudio, PlaylistMovesOnAsTracksEnd) {
    RecordingAudio audio;
    audio.defineClip("a", 0.5);
    audio.defineClip("b", 1.0);
    const char* playlist[] = {"a", "b", "a"};
    int next = 0;
    std::vector<double> starts;
    // The 300 ticks are 5 s, well beyond the 1.5 s needed, and keep the loop finite if a track
    // never ends.
    for (int tick = 0; tick < 300 && next < 3; ++tick) {
        // Asked before update, so a track that ends during one tick is followed at the start of
        // the next.
        if (!audio.isMusicPlaying()) {
            starts.push_back(audio.now());
            audio.playMusic(playlist[next++], false, 1.0f);
        }
        audio.update(kTick);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[1], 0.5, kTick + 1e-9);
    // The tracks before it last 0.5 s and 1 s. Each change may come up to a tick late and the
    // delays add up, hence two ticks of slack.
    EXPECT_NEAR(starts[2], 1.5, 2 * kTick + 1e-9);
}

TEST(RecordingAudio, VolumesAreClamped) {
    RecordingAudio audio;
    struct Case {
        float in, out;
    };
    // NaN needs a case of its own, because comparisons with it are false and a plain clamp would
    // let it through.
    for (const Case c : {Case{0.3f, 0.3f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{NAN, 0.0f}}) {
        audio.setMusicVolume(c.in);
        audio.setSoundVolume(c.in);
        EXPECT_FLOAT_EQ(audio.musicVolume(), c.out);
        EXPECT_FLOAT_EQ(audio.soundVolume(), c.out);
    }
    // A single NaN added to the clock would make every later time NaN, and a negative step would
    // run it backwards.
    audio.update(NAN);
    audio.update(-5.0);
    EXPECT_EQ(audio.now(), 0.0) << "bad tick lengths do not move the clock";
}
