/*
 * Encodes samples as a WAV file in memory, then puts it on disk in two moves: a write to a
 * temporary file beside the target, and a rename over it. Failures come back as false with a
 * message.
 */
#include "tools/sfxsynth/wav_writer.hpp"

#include <cmath>
#include <fstream>
#include <system_error>

namespace sfx {
namespace {

// Writes the low byte first whatever the host's byte order, as WAV requires.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::int16_t toPcm16(float s) {
    // Must come before the clamp, where fmin would turn NaN into full level 1.0.
    if (!(s == s)) return 0; // NaN
    s = std::fmax(-1.0f, std::fmin(1.0f, s));
    // Scaling by 32767 keeps both ends in range: -1 becomes -32767.
    return std::int16_t(std::lround(s * 32767.0f));
}

} // namespace

std::vector<std::uint8_t> encodeWav16Mono(std::span<const float> samples, int sampleRate) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, kChannels);
    put32(out, std::uint32_t(sampleRate));
    put32(out, std::uint32_t(sampleRate) * kChannels * kBits / 8);
    put16(out, kChannels * kBits / 8);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples)
        put16(out, std::uint16_t(toPcm16(s)));
    return out;
}

bool writeWavFile(const std::filesystem::path& path, std::span<const float> samples, int sampleRate,
                  std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    const auto bytes = encodeWav16Mono(samples, sampleRate);
    std::filesystem::path tmp = path;
    // Appends to the full name, as in out.wav.tmp, so the file shares the target's directory and
    // the rename need not cross file systems.
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot write " + tmp.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes buffered bytes, so a full disk may show up only here; the stream is
        // tested afterwards.
        out.close();
        if (!out) {
            // Takes the cleanup error separately so that remove does not throw and the write
            // failure is what gets reported.
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return fail("cannot write " + tmp.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return fail("cannot replace " + path.string());
    }
    return true;
}

} // namespace sfx
