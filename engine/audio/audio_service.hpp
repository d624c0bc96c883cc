#pragma once

#include "engine/audio/audio_backend.hpp"

#include <memory>

namespace engine {

// The process's sound device. Until the app sets one, a silent recording back end stands in.
AudioBackend& audio();
void setAudio(std::unique_ptr<AudioBackend> backend);

} // namespace engine
