#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sfx {

// A complete 16-bit mono PCM WAV file. Samples are clamped to -1..1; NaN becomes silence.
std::vector<std::uint8_t> encodeWav16Mono(std::span<const float> samples, int sampleRate);

// Writes through a temporary file and a rename, so a failed write never leaves a partial file.
bool writeWavFile(const std::filesystem::path& path, std::span<const float> samples, int sampleRate,
                  std::string* error);

} // namespace sfx
