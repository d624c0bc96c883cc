#pragma once

#include "engine/audio/audio_backend.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioEvent {
    double time = 0.0; // simulated seconds when the call was made
    std::string text;  // e.g. "playOneShot Build volume=1.00"
};

// The headless back end: no device. It records every call as a readable line, knows clip lengths
// from the WAV headers it loaded, and runs a simulated clock advanced by update(), so a
// non-looping music clip ends once its length has passed.
//
// Event lines:
//   loadClip <name> <seconds>s | loadClip <name> failed
//   playOneShot <clip> volume=<v> [unknown]
//   playLoop <loop> clip=<clip> volume=<v> [unknown]
//   stopLoop <loop>
//   playMusic <clip> loop=<true|false> volume=<v> [unknown]
//   stopMusic
//   musicEnded <clip>
//   setMusicVolume <v> | setSoundVolume <v>
class RecordingAudio final : public AudioBackend {
public:
    bool loadClip(const std::string& name, const std::filesystem::path& filePath) override;
    bool hasClip(const std::string& name) const override;
    double clipLength(const std::string& name) const override;

    bool playOneShot(const std::string& clipName, float volume = 1.0f) override;
    bool playLoop(const std::string& loopName, const std::string& clipName, float volume = 1.0f) override;
    void stopLoop(const std::string& loopName) override;
    bool isLoopPlaying(const std::string& loopName) const override;

    bool playMusic(const std::string& clipName, bool loop, float volume) override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    double musicTime() const override;
    void setMusicVolume(float volume) override;
    void setSoundVolume(float volume) override;

    void update(double dt) override;

    // A clip of the given length without a file, for tests that need no sound data.
    void defineClip(const std::string& name, double seconds);

    const std::vector<AudioEvent>& events() const { return events_; }
    std::vector<std::string> eventTexts() const;
    // Events whose text starts with prefix.
    int countEvents(std::string_view prefix) const;
    void clearEvents() { events_.clear(); }

    double now() const { return now_; }
    // One-shots started and not yet at their clip's end.
    int oneShotsPlaying() const;
    // The clip of the current music, empty when none plays.
    const std::string& musicClip() const { return musicClip_; }
    std::string loopClip(const std::string& loopName) const;
    float musicVolume() const { return musicVolume_; }
    float soundVolume() const { return soundVolume_; }

private:
    void record(std::string text);

    std::map<std::string, double> clips_;
    std::map<std::string, std::string> loops_; // loop name -> clip
    std::vector<double> oneShotEnds_;
    std::vector<AudioEvent> events_;
    double now_ = 0.0;
    std::string musicClip_;
    bool musicLoop_ = false;
    double musicStart_ = 0.0;
    double musicLength_ = 0.0;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
};

// Volumes outside 0..1 are clamped; NaN is silence.
float clampVolume(float volume);

} // namespace engine
