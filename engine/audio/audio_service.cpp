/*
 * Holds the one audio back end of the process, created on first use.
 */
#include "engine/audio/audio_service.hpp"

#include "engine/audio/recording_audio.hpp"

namespace engine {

namespace {
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}
} // namespace

AudioBackend& audio() {
    auto& s = slot();
    if (!s) s = std::make_unique<RecordingAudio>();
    return *s;
}

// Destroys the old back end, ending references from audio(); null brings back the default.
void setAudio(std::unique_ptr<AudioBackend> backend) {
    slot() = std::move(backend);
}

} // namespace engine
