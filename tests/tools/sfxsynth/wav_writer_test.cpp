/*
 * Checks the WAV encoder byte by byte in memory, then the writer that puts such bytes on disk. The
 * small readers assemble numbers from single bytes, lowest first, so the checks hold whatever the
 * byte order of the host.
 */
#include "tools/sfxsynth/wav_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

using namespace sfx;

namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::int16_t sampleAt(const std::vector<std::uint8_t>& b, std::size_t index) {
    // Samples follow the 44-byte header, two bytes each: sample 3 starts at byte 50.
    return std::int16_t(u16At(b, 44 + 2 * index));
}
std::string tagAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

} // namespace

TEST(WavWriter, HeaderDescribes16BitMono) {
    // A count of 0 checks that a sound without samples still gets a complete header.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(44100)}) {
        const std::vector<float> samples(count, 0.25f);
        const auto b = encodeWav16Mono(samples, 44100);
        ASSERT_EQ(b.size(), 44 + 2 * count);
        EXPECT_EQ(tagAt(b, 0), "RIFF");
        EXPECT_EQ(u32At(b, 4), 36 + 2 * count) << "RIFF size is the file less 8 bytes";
        EXPECT_EQ(tagAt(b, 8), "WAVE");
        EXPECT_EQ(tagAt(b, 12), "fmt ");
        EXPECT_EQ(u32At(b, 16), 16u);
        EXPECT_EQ(u16At(b, 20), 1u) << "PCM";
        EXPECT_EQ(u16At(b, 22), 1u) << "mono";
        EXPECT_EQ(u32At(b, 24), 44100u);
        // 44100 samples of two bytes each per second.
        EXPECT_EQ(u32At(b, 28), 88200u) << "bytes per second";
        EXPECT_EQ(u16At(b, 32), 2u) << "block size";
        EXPECT_EQ(u16At(b, 34), 16u);
        EXPECT_EQ(tagAt(b, 36), "data");
        EXPECT_EQ(u32At(b, 40), 2 * count);
    }
}

TEST(WavWriter, SamplesAreLittleEndianAndClamped) {
    const std::vector<float> samples = {0.0f, 1.0f, -1.0f, 0.5f, 3.0f, -3.0f, NAN, -0.5f};
    const auto b = encodeWav16Mono(samples, 22050);
    EXPECT_EQ(u32At(b, 24), 22050u);
    // Full scale is 32767 in both directions, so -1.0 gives -32767 and not -32768. 0.5 gives
    // 16383.5, rounded away from zero to 16384. Values beyond full scale are clamped, and NAN
    // becomes silence.
    const std::int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767, 0, -16384};
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(sampleAt(b, i), expected[i]) << "sample " << i;
}

TEST(WavWriter, WritesTheFileOrReportsWhyNot) {
    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("cf_sfx_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<float> samples(100, 0.1f);
    std::string error;
    ASSERT_TRUE(writeWavFile(dir / "out.wav", samples, 44100, &error)) << error;
    // 44 header bytes plus 100 samples of two bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "out.wav"), 244u);
    // No temporary file may stay behind next to the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wav.tmp"));

    // The writer does not create missing parent directories; it returns false and fills in error.
    EXPECT_FALSE(writeWavFile(dir / "no" / "such" / "dir.wav", samples, 44100, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
