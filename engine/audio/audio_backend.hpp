#pragma once

#include <filesystem>
#include <string>

namespace engine {

// What the game asks of a sound device. Clips are known by name; volumes run from 0 to 1.
// Effects (one-shots and loops) are scaled by the sound volume, music by the music volume.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Loads the clip, replacing one of the same name. A missing or unreadable file logs a warning,
    // returns false and keeps the old clip of that name, if any.
    virtual bool loadClip(const std::string& name, const std::filesystem::path& filePath) = 0;
    virtual bool hasClip(const std::string& name) const = 0;
    // Seconds; 0 for an unknown name.
    virtual double clipLength(const std::string& name) const = 0;

    // Plays the clip once; one-shots overlap each other. False for an unknown clip.
    virtual bool playOneShot(const std::string& clipName, float volume = 1.0f) = 0;
    // Starts the clip looping under loopName; a loop already playing under that name is restarted
    // with the new clip. False for an unknown clip.
    virtual bool playLoop(const std::string& loopName, const std::string& clipName, float volume = 1.0f) = 0;
    // Nothing when no loop of that name plays.
    virtual void stopLoop(const std::string& loopName) = 0;
    virtual bool isLoopPlaying(const std::string& loopName) const = 0;

    // Replaces whatever music plays; volume becomes the music volume. False for an unknown clip.
    virtual bool playMusic(const std::string& clipName, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    // A non-looping music clip stops playing once its length has passed.
    virtual bool isMusicPlaying() const = 0;
    // Seconds into the current music clip; 0 when none plays.
    virtual double musicTime() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void setSoundVolume(float volume) = 0;

    // Called once per tick with the tick's length in seconds.
    virtual void update(double dt) = 0;
};

} // namespace engine
