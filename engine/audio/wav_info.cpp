/*
 * Works out the format and playing time of a WAV file from its chunk headers, without reading
 * sample data. readWavInfo checks the RIFF header, then walks from chunk to chunk until it meets
 * the data chunk, whose size gives the length together with the format fields. The format chunk
 * must come before the data chunk; other chunks are skipped by their size.
 */
#include "engine/audio/wav_info.hpp"

#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

// Builds the value byte by byte, so the result does not depend on the machine's byte order: 44 AC
// 00 00 (hex) gives 44100.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::optional<WavInfo> fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

} // namespace

std::optional<WavInfo> readWavInfo(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fail(error, "no such file");
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) return fail(error, "cannot read the file size: " + ec.message());
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open the file");

    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()))
        return fail(error, "too short for a WAV header");
    if (std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data() + 8), 4) != "WAVE")
        return fail(error, "not a RIFF/WAVE file");

    WavInfo info;
    bool haveFormat = false;
    std::uint64_t pos = 12;
    while (pos + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        in.seekg(std::streamoff(pos));
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) break;
        const std::string_view id(reinterpret_cast<const char*>(head.data()), 4);
        const std::uint64_t size = le32(head.data() + 4);
        const std::uint64_t body = pos + 8;
        // Sizes are 32 bits wide and the sum 64, so a huge size cannot wrap around and pass this
        // check.
        if (body + size > fileSize) return fail(error, "chunk '" + std::string(id) + "' runs past the end");

        if (id == "fmt ") {
            if (size < 16) return fail(error, "format chunk too short");
            std::array<unsigned char, 16> fmt{};
            if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
                return fail(error, "format chunk unreadable");
            const std::uint16_t tag = le16(fmt.data());
            // PCM, IEEE float, or the extensible form of either.
            if (tag != 1 && tag != 3 && tag != 0xFFFE)
                return fail(error, "unsupported sample format " + std::to_string(tag));
            info.channels = le16(fmt.data() + 2);
            info.sampleRate = int(le32(fmt.data() + 4));
            info.bitsPerSample = le16(fmt.data() + 14);
            const int blockAlign = le16(fmt.data() + 12);
            // Zero channels or bits are refused here because they would make frameBytes zero
            // below; a rate above the int range turns negative and is caught too.
            if (info.channels <= 0 || info.sampleRate <= 0 || info.bitsPerSample <= 0 ||
                info.bitsPerSample % 8 != 0 || info.bitsPerSample > 64 || info.sampleRate > 1'000'000)
                return fail(error, "invalid format fields");
            if (blockAlign != info.channels * info.bitsPerSample / 8)
                return fail(error, "block size does not match the format");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail(error, "data chunk before the format chunk");
            const std::uint64_t frameBytes = std::uint64_t(info.channels) * (info.bitsPerSample / 8);
            // Whole frames only: 176402 bytes at 4 bytes a frame give 44100 frames, 1 second at
            // 44100 Hz, and the last 2 bytes do not count.
            info.frames = size / frameBytes;
            info.seconds = double(info.frames) / info.sampleRate;
            return info;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next header is at 26, after one pad
        // byte.
        pos = body + size + (size & 1); // chunks are padded to even sizes
    }
    return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

} // namespace engine
