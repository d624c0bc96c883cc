/*
 * Simulates a sound device by keeping a log of calls and a clock of its own. Play calls look up
 * the clip's length, log the request and store state stamped with now_; update then moves the
 * clock and retires whatever has run out. Nothing ends by itself between updates, so playback
 * state depends on update being called.
 */
#include "engine/audio/recording_audio.hpp"

#include "engine/audio/wav_info.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float clampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f; // also NaN
    return std::min(volume, 1.0f);
}

void RecordingAudio::record(std::string text) {
    events_.push_back({now_, std::move(text)});
}

bool RecordingAudio::loadClip(const std::string& name, const std::filesystem::path& filePath) {
    std::string error;
    const auto info = readWavInfo(filePath, &error);
    if (!info) {
        logWarning("Sound '{}' not loaded from {}: {}", name, filePath.string(), error);
        record(fmt::format("loadClip {} failed", name));
        return false;
    }
    // Only the length is kept, which is all the simulation needs.
    clips_[name] = info->seconds;
    record(fmt::format("loadClip {} {:.3f}s", name, info->seconds));
    return true;
}

void RecordingAudio::defineClip(const std::string& name, double seconds) {
    clips_[name] = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
}

bool RecordingAudio::hasClip(const std::string& name) const {
    return clips_.contains(name);
}

double RecordingAudio::clipLength(const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? 0.0 : it->second;
}

bool RecordingAudio::playOneShot(const std::string& clipName, float volume) {
    const bool known = hasClip(clipName);
    record(fmt::format("playOneShot {} volume={:.2f}{}", clipName, clampVolume(volume),
                       known ? "" : " unknown"));
    // Stores the end time, not the start: a 0.5 second clip played at 2.0 ends at 2.5. Unknown
    // clips are logged but never counted as playing.
    if (known) oneShotEnds_.push_back(now_ + clipLength(clipName));
    return known;
}

bool RecordingAudio::playLoop(const std::string& loopName, const std::string& clipName, float volume) {
    const bool known = hasClip(clipName);
    record(fmt::format("playLoop {} clip={} volume={:.2f}{}", loopName, clipName, clampVolume(volume),
                       known ? "" : " unknown"));
    if (known) loops_[loopName] = clipName;
    return known;
}

void RecordingAudio::stopLoop(const std::string& loopName) {
    record("stopLoop " + loopName);
    loops_.erase(loopName);
}

bool RecordingAudio::isLoopPlaying(const std::string& loopName) const {
    return loops_.contains(loopName);
}

std::string RecordingAudio::loopClip(const std::string& loopName) const {
    const auto it = loops_.find(loopName);
    return it == loops_.end() ? std::string() : it->second;
}

bool RecordingAudio::playMusic(const std::string& clipName, bool loop, float volume) {
    const bool known = hasClip(clipName);
    record(fmt::format("playMusic {} loop={} volume={:.2f}{}", clipName, loop, clampVolume(volume),
                       known ? "" : " unknown"));
    // Leaves before any state changes, so an unknown clip does not interrupt the current music or
    // alter its volume.
    if (!known) return false;
    musicVolume_ = clampVolume(volume);
    musicClip_ = clipName;
    musicLoop_ = loop;
    musicStart_ = now_;
    musicLength_ = clipLength(clipName);
    return true;
}

void RecordingAudio::stopMusic() {
    // Logged even when no music plays, since the log is of calls and not of effects.
    record("stopMusic");
    musicClip_.clear();
}

bool RecordingAudio::isMusicPlaying() const {
    return !musicClip_.empty();
}

double RecordingAudio::musicTime() const {
    if (musicClip_.empty()) return 0.0;
    const double elapsed = now_ - musicStart_;
    // Must come before fmod, which gives NaN for a zero length.
    if (musicLength_ <= 0.0) return 0.0;
    // Ten seconds into a 4 second clip this is 2 when looping and 4 when not.
    return musicLoop_ ? std::fmod(elapsed, musicLength_) : std::min(elapsed, musicLength_);
}

void RecordingAudio::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    record(fmt::format("setMusicVolume {:.2f}", musicVolume_));
}

void RecordingAudio::setSoundVolume(float volume) {
    soundVolume_ = clampVolume(volume);
    record(fmt::format("setSoundVolume {:.2f}", soundVolume_));
}

void RecordingAudio::update(double dt) {
    // Zero, negative and non-finite steps are ignored, so the clock never runs backwards.
    if (std::isfinite(dt) && dt > 0.0) now_ += dt;
    std::erase_if(oneShotEnds_, [&](double end) { return end <= now_; });
    // The tolerance absorbs rounding in the summed steps: ten steps of 0.1 add up to slightly less
    // than 1.0 and would otherwise end a 1 second clip one update late.
    if (!musicClip_.empty() && !musicLoop_ && now_ - musicStart_ >= musicLength_ - 1e-9) {
        // Must read the name before it is cleared, as an empty name means no music.
        record("musicEnded " + musicClip_);
        musicClip_.clear();
    }
}

int RecordingAudio::oneShotsPlaying() const {
    // Compares with the clock again because a zero-length one-shot stays in the list until the
    // next update.
    return int(
        std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(), [&](double end) { return end > now_; }));
}

std::vector<std::string> RecordingAudio::eventTexts() const {
    std::vector<std::string> texts;
    texts.reserve(events_.size());
    for (const auto& e : events_)
        texts.push_back(e.text);
    return texts;
}

// A plain text prefix: "playOneShot Build" also counts a clip called "Build2", unless the prefix
// ends with a space.
int RecordingAudio::countEvents(std::string_view prefix) const {
    return int(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
        return std::string_view(e.text).starts_with(prefix);
    }));
}

} // namespace engine
