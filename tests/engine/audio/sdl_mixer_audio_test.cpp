/*
 * Drives the SDL_mixer audio object through clips, one-shots, loops and music, once on SDL's dummy
 * driver and once with a driver name SDL does not know. SDL reads the driver from the
 * SDL_AUDIODRIVER environment variable, so each test sets it before constructing the audio object.
 * The first test takes one object through all its features in sequence, so later steps depend on
 * the channels earlier ones left busy or free. The second makes the same kinds of call without a
 * device and expects them to be accepted and tracked all the same.
 */
#include "engine/audio/sdl_mixer_audio.hpp"

#include "engine/core/log.hpp"
#include "wav_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;

TEST(SdlMixerAudio, PlaysOnTheDummyDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlMixerAudio audio;
    if (!audio.isOpen()) GTEST_SKIP() << "no dummy audio device here";
    WavFolder folder;
    ASSERT_TRUE(audio.loadClip("beep", folder.writeWav("beep.wav", 2205)));
    ASSERT_TRUE(audio.loadClip("long", folder.writeWav("long.wav", 441000)));
    // The fixture writes 44100 frames per second by default, so 2205 / 44100 = 0.05 s.
    EXPECT_DOUBLE_EQ(audio.clipLength("beep"), 0.05);

    // More one-shots than the pool has channels: the oldest give way.
    for (int i = 0; i < SdlMixerAudio::kOneShotChannels + 8; ++i)
        EXPECT_TRUE(audio.playOneShot("long", 0.5f));
    EXPECT_FALSE(audio.playOneShot("missing"));

    EXPECT_TRUE(audio.playLoop("hum", "long"));
    EXPECT_TRUE(audio.playLoop("hum", "beep")) << "restarting a loop keeps its channel";
    EXPECT_TRUE(audio.isLoopPlaying("hum"));
    audio.stopLoop("hum");
    EXPECT_FALSE(audio.isLoopPlaying("hum"));

    {
        LogCapture log;
        // "hum" was stopped above, so the whole loop pool is free and exactly kLoopChannels names
        // fit.
        for (int i = 0; i < SdlMixerAudio::kLoopChannels; ++i)
            EXPECT_TRUE(audio.playLoop("loop" + std::to_string(i), "long"));
        EXPECT_FALSE(audio.playLoop("one too many", "long"));
        EXPECT_TRUE(log.contains(LogLevel::Warning, "No free loop channel"));
        audio.stopLoop("loop0");
        EXPECT_TRUE(audio.playLoop("one too many", "long")) << "a stopped loop frees its channel";
    }

    ASSERT_TRUE(audio.playMusic("beep", false, 0.5f));
    EXPECT_TRUE(audio.isMusicPlaying());
    // The device plays in real time; the 50 ms clip is long over within a few seconds.
    for (int i = 0; i < 500 && audio.isMusicPlaying(); ++i) {
        // 500 rounds of 10 ms give the device about 5 s before the check below fails; normally the
        // loop ends early.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update(0.01);
    }
    EXPECT_FALSE(audio.isMusicPlaying());

    ASSERT_TRUE(audio.playMusic("long", true, 1.0f));
    audio.setMusicVolume(0.2f);
    audio.setSoundVolume(0.5f);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.musicTime(), 0.0);
}

TEST(SdlMixerAudio, WithoutADeviceItIsSilentButKeepsTrack) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The capture has to exist before the audio object, because the warning about the device is
    // logged while that is constructed.
    LogCapture log;
    SdlMixerAudio audio;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_FALSE(audio.isOpen());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);

    WavFolder folder;
    ASSERT_TRUE(audio.loadClip("long", folder.writeWav("long.wav", 441000)));
    // A single byte is no WAV file, so loading fails on the content even when nothing could be
    // played.
    EXPECT_FALSE(audio.loadClip("bad", folder.writeBytes("bad.wav", {0})));
    EXPECT_DOUBLE_EQ(audio.clipLength("long"), 10.0);
    EXPECT_TRUE(audio.playOneShot("long"));
    EXPECT_TRUE(audio.playLoop("hum", "long"));
    EXPECT_TRUE(audio.isLoopPlaying("hum"));
    EXPECT_TRUE(audio.playMusic("long", false, 1.0f));
    EXPECT_TRUE(audio.isMusicPlaying()) << "silent music still lasts its length";
    audio.update(1.0 / 60.0);
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
}
