#pragma once

#include "engine/core/object.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A sound clip known by its name. With a file the manager loads it into the sound device when its
// object is created; without one the device is expected to know the name already.
struct AudioClip {
    std::string name;
    std::filesystem::path file;
};

// The game's one audio component: named one-shots, named loops and a playlist of random tracks,
// silenced by the sounds and music switches. The switches start from the variable "sound_mode"
// (1 both off, 2 sounds only, 3 both on, 4 music only). Effects, loops and music all play on the
// process's sound device (engine::audio()).
class SimpleAudioManager : public engine::Component {
public:
    bool audioEnabled = true;
    bool musicEnabled = true;
    float musicVolume = 0.5f;
    std::vector<AudioClip> audioClips;
    std::vector<AudioClip> musicTracks;
    std::map<std::string, AudioClip> clipLinks;
    // Clip name -> the device's loop playing it.
    std::map<std::string, std::string> loopSounds;
    engine::RoutineHandle nextTrack;

    // Unknown names log "No such sound: <name>" at info level; with sounds off nothing happens at all.
    void PlayOneShot(const std::string& name);
    void PlayLoopSound(const std::string& name);
    void StopLoopSound(const std::string& name);
    // Off stops and forgets every loop; on brings none back.
    void SetAudioOnOff(bool onOff);
    // Off stops the music; turning it on from off starts the playlist when none is running.
    void SetMusicOnOff(bool onOff);
    void StopMusic();
    // Starts a new playlist chain, replacing one that runs.
    void StartMusic();
    void TestSound() { PlayLoopSound("assault-rifle-loop"); }
    void TestSound2() { StopLoopSound("assault-rifle-loop"); }

    // Applies the current factory's "sound_mode" to both switches (at the start and at every
    // factory-scene start, so the settings window and the audio agree after a factory switch).
    // A value outside 1 to 4 changes nothing.
    void ApplySoundMode();

protected:
    // Sets the music volume, loads the clips and fills clipLinks (a repeated name keeps the first).
    void onCreated() override;
    // Starts the playlist, then applies "sound_mode"; adds the state dump's "audio" section.
    void start() override;
    void onDestroyed() override;

private:
    engine::Routine playlist();
    void applySoundMode(int mode);
    int stateSection_ = 0;
};
