/*
 * Loads named clips into the sound device and plays them under two switches, one for sounds and
 * one for music. onCreated fills clipLinks, which the play calls check before they ask the device.
 * Music is a chain of routines: each plays one random track, waits for its length and starts the
 * next, with nextTrack holding the current link. start() sets the chain going before the stored
 * mode is applied, so the mode may stop it again.
 */
#include "game/core/simple_audio_manager.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/state_report.hpp"
#include "engine/platform/random.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/global.hpp"

#include <cmath>
#include <set>

void SimpleAudioManager::onCreated() {
    auto& device = engine::audio();
    device.setMusicVolume(musicVolume);
    std::set<std::string> loaded;
    auto load = [&](const AudioClip& clip) {
        // A name is loaded once even if it is both a clip and a track. An entry without a file
        // does not claim its name, so a later one with a file can still load.
        if (clip.file.empty() || !loaded.insert(clip.name).second) return;
        device.loadClip(clip.name, clip.file);
    };
    for (const AudioClip& clip : audioClips) {
        if (clipLinks.count(clip.name)) {
            engine::logWarning("Sound clip '{}' is listed twice; the first one is kept", clip.name);
            continue;
        }
        load(clip);
        clipLinks.emplace(clip.name, clip);
    }
    // Tracks do not enter clipLinks, so a name listed only here cannot be played as a sound.
    for (const AudioClip& track : musicTracks)
        load(track);
}

void SimpleAudioManager::start() {
    StartMusic();
    // musicEnabled is true by default, so a mode that keeps music on finds no change and leaves
    // the playlist just started alone.
    ApplySoundMode();
    if (stateSection_ == 0) {
        engine::Ref<SimpleAudioManager> self = ref<SimpleAudioManager>();
        stateSection_ = engine::addStateSection("audio", [self]() -> nlohmann::ordered_json {
            // The section's callback may outlive the component; it then reports null.
            if (!self) return nullptr;
            return {{"sounds", self->audioEnabled},
                    {"music", self->musicEnabled},
                    {"musicPlaying", engine::audio().isMusicPlaying()}};
        });
    }
}

void SimpleAudioManager::onDestroyed() {
    if (stateSection_ != 0) engine::removeStateSection(stateSection_);
    stateSection_ = 0;
}

void SimpleAudioManager::ApplySoundMode() {
    int mode = 0;
    try {
        // Throwing here sends a missing database down the same path as a failed read: a warning,
        // with the switches unchanged.
        if (!G::O || !G::O->Metrics) throw std::runtime_error("no player database");
        const double stored = G::O->Metrics->GetVariable("sound_mode").number;
        // The range is checked before the cast, which would be undefined for huge values or NaN.
        // 2.7 becomes mode 2, while 250 becomes 0 and changes nothing.
        mode = std::isfinite(stored) && std::fabs(stored) < 100.0 ? static_cast<int>(stored) : 0;
    } catch (const std::exception& e) {
        engine::logWarning("sound_mode could not be read ({}); sounds and music stay on", e.what());
        return;
    }
    applySoundMode(mode);
}

void SimpleAudioManager::applySoundMode(int mode) {
    switch (mode) {
    case 1:
        SetMusicOnOff(false);
        SetAudioOnOff(false);
        break;
    case 2:
        SetMusicOnOff(false);
        SetAudioOnOff(true);
        break;
    case 3:
        SetMusicOnOff(true);
        SetAudioOnOff(true);
        break;
    case 4:
        SetMusicOnOff(true);
        SetAudioOnOff(false);
        break;
    default:
        break;
    }
}

void SimpleAudioManager::PlayOneShot(const std::string& name) {
    if (!audioEnabled) return;
    if (!clipLinks.count(name) || !engine::audio().playOneShot(name, 1.0f))
        engine::logInfo("No such sound: {}", name);
}

void SimpleAudioManager::PlayLoopSound(const std::string& name) {
    if (!audioEnabled) return;
    if (!clipLinks.count(name)) {
        engine::logInfo("No such sound: {}", name);
        return;
    }
    // There is at most one loop per clip, so a repeated call leaves the running one alone. The
    // clip name also serves as the device's loop name.
    if (loopSounds.count(name)) return;
    if (!engine::audio().playLoop(name, name, 1.0f)) {
        engine::logInfo("No such sound: {}", name);
        return;
    }
    // Recorded only after the device has started the loop, so a failed start can be tried again.
    loopSounds.emplace(name, name);
}

void SimpleAudioManager::StopLoopSound(const std::string& name) {
    auto it = loopSounds.find(name);
    if (it == loopSounds.end()) return;
    engine::audio().stopLoop(it->second);
    loopSounds.erase(it);
}

void SimpleAudioManager::SetAudioOnOff(bool onOff) {
    audioEnabled = onOff;
    if (onOff) return;
    // Only loops are stopped; a one-shot already playing is not touched.
    for (const auto& [clip, loop] : loopSounds)
        engine::audio().stopLoop(loop);
    loopSounds.clear();
}

void SimpleAudioManager::SetMusicOnOff(bool onOff) {
    const bool wasOn = musicEnabled;
    musicEnabled = onOff;
    // Music that stays on keeps its track (and a playlist that gave up stays stopped).
    if (!onOff)
        StopMusic();
    else if (!wasOn && !nextTrack.running())
        StartMusic();
}

void SimpleAudioManager::StopMusic() {
    engine::audio().stopMusic();
    // Stopping the device is not enough: the waiting routine would start another track when its
    // wait ends. musicEnabled is not changed.
    nextTrack.stop();
}

void SimpleAudioManager::StartMusic() {
    // Two chains would cut each other's tracks short.
    nextTrack.stop();
    nextTrack = startRoutine(playlist());
}

engine::Routine SimpleAudioManager::playlist() {
    if (!musicEnabled || musicTracks.empty()) co_return;
    auto& device = engine::audio();
    device.stopMusic();
    const std::string track = musicTracks[static_cast<std::size_t>(engine::Random::rangeInt(
                                              0, static_cast<int>(musicTracks.size())))]
                                  .name;
    const double length = device.clipLength(track);
    // A track that cannot play would otherwise be retried every frame.
    if (!device.playMusic(track, false, musicVolume) || length <= 0.0) {
        engine::logWarning("Music track '{}' cannot be played; the playlist stops", track);
        co_return;
    }
    co_await engine::wait(length);
    // The new link must be stored, because StopMusic and StartMusic can stop only the routine held
    // in nextTrack.
    nextTrack = startRoutine(playlist());
    co_await engine::nextFrame();
}
