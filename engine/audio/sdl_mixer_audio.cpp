/*
 * Plays named clips on SDL2_mixer channels: loadClip fills clips_, and the play methods look a
 * name up there and return false when it is missing. The constructor settles once whether a device
 * is open. With one, the mixer does the playing; without one, the same calls only update loops_
 * and the music fields. Loop channels are taken from freeLoopChannels_ and come back in stopLoop.
 * Music position comes from a steady clock started in playMusic, device or not.
 */
#include "engine/audio/sdl_mixer_audio.hpp"

#include "engine/audio/recording_audio.hpp"
#include "engine/audio/wav_info.hpp"
#include "engine/core/log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Channel layout: 0 music, then the loop channels, then the one-shot pool (group kOneShotGroup).
constexpr int kMusicChannel = 0;
constexpr int kFirstLoopChannel = 1;
constexpr int kFirstOneShotChannel = kFirstLoopChannel + SdlMixerAudio::kLoopChannels;
// With 16 loop and 32 one-shot channels, loops take 1 to 16, one-shots 17 to 48, and the count is
// 49.
constexpr int kChannelCount = kFirstOneShotChannel + SdlMixerAudio::kOneShotChannels;
constexpr int kOneShotGroup = 1;

int mixVolume(float volume) {
    return int(std::lround(clampVolume(volume) * MIX_MAX_VOLUME));
}

} // namespace

SdlMixerAudio::SdlMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("No audio device ({}); sound stays silent", SDL_GetError());
        return;
    }
    sdlAudioInit_ = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logWarning("Audio device could not be opened ({}); sound stays silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit_ = false;
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannelCount);
    // Reserved channels are never picked for a one-shot.
    Mix_ReserveChannels(kFirstOneShotChannel);
    Mix_GroupChannels(kFirstOneShotChannel, kChannelCount - 1, kOneShotGroup);
    // Pushed from high to low so that pop_back in playLoop hands out channel 1 first.
    for (int c = kFirstOneShotChannel - 1; c >= kFirstLoopChannel; --c)
        freeLoopChannels_.push_back(c);
}

SdlMixerAudio::~SdlMixerAudio() {
    if (open_) {
        // Playback stops before the chunks are freed, and the chunks go before the mixer closes;
        // the SDL subsystem, opened first, is released last.
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_)
            Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
    }
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reads the length from the header first, so silent mode rejects a bad file too. Both failures
// return before clips_ is touched, so a clip already held under that name stays usable.
bool SdlMixerAudio::loadClip(const std::string& name, const std::filesystem::path& filePath) {
    std::string error;
    const auto info = readWavInfo(filePath, &error);
    if (!info) {
        logWarning("Sound '{}' not loaded from {}: {}", name, filePath.string(), error);
        return false;
    }
    Clip clip{nullptr, info->seconds};
    if (open_) {
        clip.chunk = Mix_LoadWAV(filePath.string().c_str());
        if (!clip.chunk) {
            logWarning("Sound '{}' not loaded from {}: {}", name, filePath.string(), Mix_GetError());
            return false;
        }
    }
    const auto old = clips_.find(name);
    if (old != clips_.end()) {
        // Freeing a chunk halts the channels playing it: music on it ends, loops move to the new one.
        if (musicClip_ == name) stopMusic();
        if (open_) Mix_FreeChunk(old->second.chunk);
        old->second = clip;
        for (const auto& [loopName, loop] : loops_) {
            if (loop.clip != name || loop.channel < 0) continue;
            applyLoopVolume(loop);
            Mix_PlayChannel(loop.channel, clip.chunk, -1);
        }
    } else {
        clips_.emplace(name, clip);
    }
    return true;
}

bool SdlMixerAudio::hasClip(const std::string& name) const {
    return clips_.contains(name);
}

double SdlMixerAudio::clipLength(const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? 0.0 : it->second.seconds;
}

// True means the clip is known, not that it is heard: silent mode and a failed play return true as
// well.
bool SdlMixerAudio::playOneShot(const std::string& clipName, float volume) {
    const auto it = clips_.find(clipName);
    if (it == clips_.end()) return false;
    if (!open_) return true;
    int channel = Mix_GroupAvailable(kOneShotGroup);
    if (channel < 0) {
        // Every pool channel busy: the oldest one-shot gives way.
        channel = Mix_GroupOldest(kOneShotGroup);
        if (channel < 0) return true;
        Mix_HaltChannel(channel);
    }
    // The level is fixed when the sound starts; a later setSoundVolume reaches loops only.
    Mix_Volume(channel, mixVolume(clampVolume(volume) * soundVolume_));
    if (Mix_PlayChannel(channel, it->second.chunk, 0) < 0)
        logWarning("Sound '{}' could not play: {}", clipName, Mix_GetError());
    return true;
}

void SdlMixerAudio::applyLoopVolume(const Loop& loop) const {
    // loop.volume is kept without the master factor, so a new soundVolume_ can be applied afresh:
    // 0.5 at master 0.5 gives 0.25, or 32 of 128.
    if (loop.channel >= 0) Mix_Volume(loop.channel, mixVolume(loop.volume * soundVolume_));
}

// Starts a named loop or, if the name is in use, restarts it with the given clip on the channel it
// already holds. Only a new name needs a free channel, so with a device a 17th loop is refused,
// while silent mode has no limit.
bool SdlMixerAudio::playLoop(const std::string& loopName, const std::string& clipName, float volume) {
    const auto clip = clips_.find(clipName);
    if (clip == clips_.end()) return false;
    auto it = loops_.find(loopName);
    if (it == loops_.end()) {
        int channel = -1;
        if (open_) {
            if (freeLoopChannels_.empty()) {
                logWarning("No free loop channel for '{}' ({} loops play)", loopName, loops_.size());
                return false;
            }
            channel = freeLoopChannels_.back();
            freeLoopChannels_.pop_back();
        }
        it = loops_.emplace(loopName, Loop{channel, clipName, 1.0f}).first;
    }
    it->second.clip = clipName;
    it->second.volume = clampVolume(volume);
    if (it->second.channel >= 0) {
        applyLoopVolume(it->second);
        if (Mix_PlayChannel(it->second.channel, clip->second.chunk, -1) < 0)
            logWarning("Loop '{}' could not play: {}", loopName, Mix_GetError());
    }
    return true;
}

void SdlMixerAudio::stopLoop(const std::string& loopName) {
    const auto it = loops_.find(loopName);
    if (it == loops_.end()) return;
    if (it->second.channel >= 0) {
        Mix_HaltChannel(it->second.channel);
        // The channel goes back before the entry is erased, since the entry is the only record of
        // which channel the loop holds.
        freeLoopChannels_.push_back(it->second.channel);
    }
    loops_.erase(it);
}

bool SdlMixerAudio::isLoopPlaying(const std::string& loopName) const {
    return loops_.contains(loopName);
}

bool SdlMixerAudio::playMusic(const std::string& clipName, bool loop, float volume) {
    const auto it = clips_.find(clipName);
    if (it == clips_.end()) return false;
    musicVolume_ = clampVolume(volume);
    musicClip_ = clipName;
    musicLoop_ = loop;
    musicLength_ = it->second.seconds;
    musicStart_ = std::chrono::steady_clock::now();
    if (open_) {
        Mix_HaltChannel(kMusicChannel);
        Mix_Volume(kMusicChannel, mixVolume(musicVolume_));
        if (Mix_PlayChannel(kMusicChannel, it->second.chunk, loop ? -1 : 0) < 0)
            logWarning("Music '{}' could not play: {}", clipName, Mix_GetError());
    }
    return true;
}

void SdlMixerAudio::stopMusic() {
    musicClip_.clear();
    if (open_) Mix_HaltChannel(kMusicChannel);
}

double SdlMixerAudio::musicElapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - musicStart_).count();
}

bool SdlMixerAudio::isMusicPlaying() const {
    if (musicClip_.empty()) return false;
    // The mixer knows when a track has ended; without it a one-time track counts as playing until
    // its length has passed, and a looped one until it is stopped or replaced.
    if (open_) return Mix_Playing(kMusicChannel) != 0;
    return musicLoop_ || musicElapsed() < musicLength_;
}

double SdlMixerAudio::musicTime() const {
    if (!isMusicPlaying() || musicLength_ <= 0.0) return 0.0;
    const double elapsed = musicElapsed();
    // For a 10 second clip, 23 seconds after the start gives 3 when looped; without looping the
    // result is held at 10 at most.
    return musicLoop_ ? std::fmod(elapsed, musicLength_) : std::min(elapsed, musicLength_);
}

void SdlMixerAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) Mix_Volume(kMusicChannel, mixVolume(musicVolume_));
}

void SdlMixerAudio::setSoundVolume(float volume) {
    soundVolume_ = clampVolume(volume);
    for (const auto& [name, loop] : loops_)
        applyLoopVolume(loop);
}

void SdlMixerAudio::update(double) {
    // The device mixes on its own thread; only a finished track needs noticing.
    if (!musicClip_.empty() && !isMusicPlaying()) musicClip_.clear();
}

} // namespace engine
