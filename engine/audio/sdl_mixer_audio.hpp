#pragma once

#include "engine/audio/audio_backend.hpp"

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace engine {

// The SDL2_mixer back end. One-shots share a pool of channels, each named loop holds one reserved
// channel, and music plays on a channel of its own, so one clip can serve as effect and as music.
// When no audio device can be opened it logs a warning and stays silent: clips still load (for
// their lengths), loops and music are tracked by name and time, nothing is heard.
// Only one instance should be open at a time.
class SdlMixerAudio final : public AudioBackend {
public:
    static constexpr int kOneShotChannels = 32;
    static constexpr int kLoopChannels = 16;

    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // True when a device was opened; false in silent mode.
    bool isOpen() const { return open_; }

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

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr; // null in silent mode
        double seconds = 0.0;
    };
    struct Loop {
        int channel = -1; // -1 in silent mode
        std::string clip;
        float volume = 1.0f;
    };
    double musicElapsed() const;
    void applyLoopVolume(const Loop& loop) const;

    bool open_ = false;
    bool sdlAudioInit_ = false;
    std::unordered_map<std::string, Clip> clips_;
    std::unordered_map<std::string, Loop> loops_;
    std::vector<int> freeLoopChannels_;
    std::string musicClip_; // empty when no music was started or it was stopped
    bool musicLoop_ = false;
    double musicLength_ = 0.0;
    std::chrono::steady_clock::time_point musicStart_{};
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
};

} // namespace engine
