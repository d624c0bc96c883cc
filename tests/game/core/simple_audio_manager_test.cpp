/*
 * Checks a manager that plays one-shots, named loops and a chained music playlist, using an audio
 * device that records requests instead of making sound. The fixture installs that device, defines
 * clips of known length and builds the manager with a chosen sound mode. Stepping the world and
 * the device together lets tracks end and the next ones begin. The tests read the recorded events,
 * the manager's switches and the log, and clear the events when they want to count from a given
 * point.
 */
#include "game/core/simple_audio_manager.hpp"

#include "registry_fixture.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/recording_audio.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/random.hpp"

#include <gtest/gtest.h>

namespace {

class SimpleAudioManagerTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        engine::setAudio(std::make_unique<engine::RecordingAudio>());
        // The audio service owns the device and this pointer merely looks at it, so it has to be
        // taken again whenever setAudio installs another.
        rec = &dynamic_cast<engine::RecordingAudio&>(engine::audio());
        // "Button" and "button" differ in case alone, so lookups that ignored case would mix them
        // up. The tracks below last 1 and 2 seconds, which the playlist timings rely on.
        for (const char* clip : {"Button", "button", "Build", "assault-rifle-loop"})
            rec->defineClip(clip, 0.5);
        rec->defineClip("track1", 1.0);
        rec->defineClip("track2", 2.0);
        // A fixed seed makes draws from engine::Random the same on each run.
        engine::Random::seed(11);
    }
    void TearDown() override {
        // The base is taken down while the device is still installed. After the next call `rec`
        // must not be used until SetUp has run again.
        RegistryFixture::TearDown();
        engine::setAudio(nullptr);
    }

    // The global object with the registry, then the manager built as scene data would build it.
    SimpleAudioManager&
    create(double soundMode, std::vector<AudioClip> tracks = {{"track1", {}}, {"track2", {}}},
           std::vector<AudioClip> clips = {
               {"Button", {}}, {"button", {}}, {"Build", {}}, {"assault-rifle-loop", {}}}) {
        Global& g = makeGlobal({{"factory_id", 0, ""}, {"sound_mode", 0, ""}});
        // The mode is stored before the manager is built, because the manager takes its two
        // switches from it at the start.
        g.Metrics->SetVariable("sound_mode", soundMode);
        // The callback refers to this function's own arguments, so the template may be
        // instantiated only within this call.
        world->registerTemplate("Audio", [&](engine::GameObject& root) {
            auto& m = root.addComponent<SimpleAudioManager>();
            m.audioClips = clips;
            m.musicTracks = tracks;
        });
        auto& obj = world->instantiate("Audio", globalObject);
        auto* m = obj.getComponent<SimpleAudioManager>();
        g.SimpleAudioManager = m;
        return *m;
    }

    // One tick of the game and of the sound device, as the headless run does.
    void run(double seconds) {
        // Adding a half rounds to the nearest tick, so a product just below a whole number loses
        // none. 1.9 s becomes 114 ticks and 1/60 s becomes one.
        const int n = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < n; ++i) {
            // The world goes first, so a track started in this tick is already advanced by the
            // device in the same step.
            world->tick();
            rec->update(engine::Time::kFixedStep);
        }
    }

    // Counts requests since the events were last cleared, including requests for a track that
    // cannot be played.
    int plays() const { return rec->countEvents("playMusic"); }

    engine::RecordingAudio* rec = nullptr;
};

TEST_F(SimpleAudioManagerTest, SoundModeSetsBothSwitchesAtStart) {
    struct Case {
        double mode;
        bool sounds, music;
    };
    // 3.9 is read as 3; unknown values change nothing.
    const std::vector<Case> cases{{1, false, false}, {2, true, false}, {3, true, true},   {4, false, true},
                                  {0, true, true},   {7, true, true},  {3.9, true, true}, {-1, true, true}};
    for (const auto& c : cases) {
        // Each mode gets a new world and device, so no events carry over from the previous one.
        // The pairs stay balanced because the framework has already called SetUp once and calls
        // TearDown at the end.
        TearDown();
        SetUp();
        SimpleAudioManager& m = create(c.mode);
        run(1.0 / 60.0);
        EXPECT_EQ(m.audioEnabled, c.sounds) << c.mode;
        EXPECT_EQ(m.musicEnabled, c.music) << c.mode;
        // The first track starts in any mode; with music off it is stopped at once.
        EXPECT_EQ(plays(), 1) << c.mode;
        EXPECT_EQ(rec->isMusicPlaying(), c.music) << c.mode;
        // The opening track is dropped from the count. With tracks of 2 s at most, the next 5 s
        // hold at least two further starts when music is on.
        rec->clearEvents();
        m.PlayOneShot("Build");
        EXPECT_EQ(rec->countEvents("playOneShot Build volume=1.00"), c.sounds ? 1 : 0) << c.mode;
        // Tracks follow each other only with music on.
        run(5.0);
        EXPECT_EQ(plays() >= 2, c.music) << c.mode;
        // Together with the line above this rules out a count of exactly one in either case.
        EXPECT_EQ(plays() == 0, !c.music) << c.mode;
    }
}

TEST_F(SimpleAudioManagerTest, MusicOffAtStartStaysSilentUntilStartMusic) {
    SimpleAudioManager& m = create(2);
    run(5.0);
    EXPECT_EQ(plays(), 1);
    EXPECT_FALSE(rec->isMusicPlaying());
    // Music off: StartMusic's chain ends without playing.
    m.StartMusic();
    EXPECT_EQ(plays(), 1);
    // The switch starts the chain by itself, without another call to StartMusic.
    m.SetMusicOnOff(true);
    EXPECT_EQ(plays(), 2);
    EXPECT_TRUE(rec->isMusicPlaying());
}

TEST_F(SimpleAudioManagerTest, PlaylistAdvancesTrackByTrack) {
    SimpleAudioManager& m = create(3);
    std::vector<std::string> tracks;
    double lastStart = -1;
    run(1.0 / 60.0);
    for (int i = 0; i < 12 * 60; ++i) {
        // Remembers the track that was playing, so a failure can say after which one the silence
        // came.
        const std::string before = rec->musicClip();
        run(1.0 / 60.0);
        // Music is never silent for more than the frame between two tracks.
        if (rec->musicClip().empty()) {
            run(1.0 / 60.0);
            ASSERT_FALSE(rec->musicClip().empty()) << "after " << before;
        }
    }
    for (const auto& e : rec->events())
        if (e.text.rfind("playMusic ", 0) == 0) {
            // Both searches finding the same place means that the first "loop=" is followed by
            // false and the volume 0.50. Tracks must not loop, or they would not end and let the
            // next one start.
            EXPECT_EQ(e.text.find("loop=false volume=0.50"), e.text.find("loop="));
            EXPECT_EQ(e.text.find("unknown"), std::string::npos);
            // "playMusic " is 10 characters long and both track names have 6.
            tracks.push_back(e.text.substr(10, 6));
            EXPECT_GT(e.time, lastStart);
            lastStart = e.time;
        }
    // 12 s of 1 s and 2 s tracks.
    EXPECT_GE(tracks.size(), 6u);
    // Six tracks would be 2 s ones throughout and twelve would be 1 s ones, with one more allowed
    // for a start right at the end.
    EXPECT_LE(tracks.size(), 13u);
    EXPECT_NE(std::find(tracks.begin(), tracks.end(), "track1"), tracks.end());
    EXPECT_NE(std::find(tracks.begin(), tracks.end(), "track2"), tracks.end());
    EXPECT_TRUE(m.nextTrack.running());
}

TEST_F(SimpleAudioManagerTest, MusicSwitchOffStopsAndOnRestarts) {
    SimpleAudioManager& m = create(3);
    run(0.5);
    m.SetMusicOnOff(false);
    EXPECT_FALSE(rec->isMusicPlaying());
    EXPECT_FALSE(m.nextTrack.running());
    // Five seconds is longer than either track, so a chain that had survived the switch would show
    // up as another play.
    run(5.0);
    EXPECT_EQ(plays(), 1);
    m.SetMusicOnOff(true);
    EXPECT_EQ(plays(), 2);
    // Switching on while a chain runs starts no second one.
    m.SetMusicOnOff(true);
    EXPECT_EQ(plays(), 2);
    run(5.0);
    EXPECT_TRUE(rec->isMusicPlaying());
}

TEST_F(SimpleAudioManagerTest, StartMusicReplacesTheRunningChain) {
    // A single 2 s track makes the timing exact. The old chain would have moved on 1.5 s after the
    // restart, so still having two plays at 1.9 s shows it has ended, and the third comes by 2.1
    // s.
    SimpleAudioManager& m = create(3, {{"track2", {}}});
    run(0.5);
    m.StartMusic();
    EXPECT_EQ(plays(), 2);
    // One chain: the next track comes one track length after the restart, not earlier.
    run(1.9);
    EXPECT_EQ(plays(), 2);
    run(0.2);
    EXPECT_EQ(plays(), 3);
}

TEST_F(SimpleAudioManagerTest, EmptyPlaylistEndsAtOnce) {
    engine::LogCapture log;
    SimpleAudioManager& m = create(3, {});
    run(1.0);
    EXPECT_EQ(plays(), 0);
    EXPECT_FALSE(m.nextTrack.running());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
}

TEST_F(SimpleAudioManagerTest, AnUnplayableTrackStopsThePlaylistInsteadOfRetryingEveryFrame) {
    engine::LogCapture log;
    create(3, {{"no-such-track", {}}});
    // The 60 ticks would give as many requests and warnings if a failed start were tried again
    // each frame.
    run(1.0);
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
}

TEST_F(SimpleAudioManagerTest, OneShotsAndUnknownNames) {
    SimpleAudioManager& m = create(3);
    run(1.0 / 60.0);
    rec->clearEvents();
    engine::LogCapture log;
    m.PlayOneShot("Button");
    m.PlayOneShot("Button");
    EXPECT_EQ(rec->countEvents("playOneShot Button volume=1.00"), 2);
    EXPECT_EQ(rec->oneShotsPlaying(), 2);

    // Names are matched with their case, so this finds neither "Button" nor "button". An unknown
    // name is logged as information, not as a warning.
    m.PlayOneShot("BUTTON");
    m.PlayLoopSound("nothing");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(lines[0].text, "No such sound: BUTTON");
    EXPECT_EQ(lines[1].text, "No such sound: nothing");

    // With sounds off nothing plays and nothing is logged, not even for an unknown name.
    m.SetAudioOnOff(false);
    log.clear();
    rec->clearEvents();
    m.PlayOneShot("Button");
    m.PlayOneShot("BUTTON");
    m.PlayLoopSound("assault-rifle-loop");
    EXPECT_TRUE(log.lines().empty());
    // "play" covers one-shots, loops and music alike. No tick has passed since the events were
    // cleared, so the playlist adds nothing here.
    EXPECT_EQ(rec->countEvents("play"), 0);
}

TEST_F(SimpleAudioManagerTest, LoopsByName) {
    SimpleAudioManager& m = create(3);
    run(1.0 / 60.0);
    rec->clearEvents();
    // TestSound starts the rifle loop, and a second start of a loop that is already running sends
    // nothing to the device. With "Build" added, two loops are held.
    m.TestSound();
    m.TestSound();
    m.PlayLoopSound("Build");
    EXPECT_EQ(rec->countEvents("playLoop assault-rifle-loop"), 1);
    EXPECT_TRUE(rec->isLoopPlaying("assault-rifle-loop"));
    EXPECT_EQ(m.loopSounds.size(), 2u);

    // Stopping a loop that is not running sends no request.
    m.StopLoopSound("never-started");
    EXPECT_EQ(rec->countEvents("stopLoop"), 0);
    m.TestSound2();
    EXPECT_FALSE(rec->isLoopPlaying("assault-rifle-loop"));
    EXPECT_EQ(m.loopSounds.size(), 1u);

    // Sounds off ends every loop; on again brings none back.
    m.TestSound();
    m.SetAudioOnOff(false);
    EXPECT_TRUE(m.loopSounds.empty());
    EXPECT_FALSE(rec->isLoopPlaying("assault-rifle-loop"));
    EXPECT_FALSE(rec->isLoopPlaying("Build"));
    m.SetAudioOnOff(true);
    EXPECT_FALSE(rec->isLoopPlaying("assault-rifle-loop"));
    m.TestSound();
    EXPECT_TRUE(rec->isLoopPlaying("assault-rifle-loop"));
}

TEST_F(SimpleAudioManagerTest, ARepeatedClipNameKeepsTheFirstAndWarns) {
    engine::LogCapture log;
    SimpleAudioManager& m =
        create(3, {}, {{"Button", dir / "first.wav"}, {"Build", {}}, {"Button", dir / "second.wav"}});
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "'Button' is listed twice"));
    // Three entries are listed but the repeated name leaves two links, and the one for "Button"
    // still points to the first file.
    ASSERT_EQ(m.clipLinks.size(), 2u);
    EXPECT_EQ(m.clipLinks.at("Button").file, dir / "first.wav");
    // Only the first file was offered to the device.
    EXPECT_EQ(rec->countEvents("loadClip Button"), 1);
}

TEST_F(SimpleAudioManagerTest, ClipsAreLoadedFromTheirFiles) {
    const auto wav = std::filesystem::path(CF_DATA_OUT) / "sounds" / "Build.wav";
    if (!std::filesystem::exists(wav)) GTEST_SKIP() << "built sounds not found";
    // A fresh device knows no clips, so the length checked below must come from the file and not
    // from the clips defined in SetUp. The old pointer is replaced along with it.
    engine::setAudio(std::make_unique<engine::RecordingAudio>());
    rec = &dynamic_cast<engine::RecordingAudio&>(engine::audio());
    SimpleAudioManager& m = create(3, {}, {{"Build", wav}});
    EXPECT_GT(rec->clipLength("Build"), 0.0);
    EXPECT_EQ(rec->countEvents("setMusicVolume 0.50"), 1);
    m.PlayOneShot("Build");
    EXPECT_EQ(rec->countEvents("playOneShot Build volume=1.00"), 1);
}

} // namespace
