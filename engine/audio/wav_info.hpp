#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct WavInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::uint64_t frames = 0;
    double seconds = 0.0;
};

// Reads the format and length of a PCM RIFF/WAVE file without loading its samples.
// On failure returns nothing and, when error is given, says what is wrong.
std::optional<WavInfo> readWavInfo(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace engine
