/*
 * Checks what readWavInfo reports for well-formed files, for a file with an extra chunk, and for
 * damaged ones. The damaged files start from a valid image made by WavFolder, so the byte offsets
 * used here refer to its fixed 44-byte header. A failure is expected to give an empty result and a
 * reason in the error string.
 */
#include "engine/audio/wav_info.hpp"

#include "wav_fixture.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(WavInfo, ReadsFormatAndLength) {
    WavFolder folder;
    struct Case {
        std::uint32_t frames;
        int rate, channels, bits;
        double seconds;
    };
    // Length is frames / rate whatever the channels and bits: 11025 / 22050 = 0.5 and 4800 / 48000
    // = 0.1. A file with no frames is still valid and lasts 0 s.
    for (const Case c : {Case{44100, 44100, 1, 16, 1.0}, Case{11025, 22050, 2, 8, 0.5},
                         Case{0, 44100, 1, 16, 0.0}, Case{4800, 48000, 2, 24, 0.1}}) {
        std::string error;
        const auto info = readWavInfo(folder.writeWav("a.wav", c.frames, c.rate, c.channels, c.bits), &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->bitsPerSample, c.bits);
        EXPECT_EQ(info->frames, c.frames);
        EXPECT_DOUBLE_EQ(info->seconds, c.seconds);
    }
}

TEST(WavInfo, SkipsOtherChunksWithTheirPadding) {
    auto bytes = WavFolder::wavBytes(441);
    // An odd-sized chunk between "fmt " and "data" is followed by one pad byte.
    std::vector<std::uint8_t> list;
    WavFolder::tag(list, "LIST");
    // The size field counts the three payload bytes but not the pad byte after them.
    WavFolder::u32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    // "data" starts at byte 36: 12 bytes of RIFF header, then 8 + 16 bytes of "fmt " chunk. A
    // reader that forgot the pad byte would look for the next tag one byte too early.
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    WavFolder folder;
    std::string error;
    const auto info = readWavInfo(folder.writeBytes("list.wav", bytes), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->frames, 441u);
}

TEST(WavInfo, RejectsBadFilesWithAReason) {
    WavFolder folder;
    auto good = WavFolder::wavBytes(100);
    // Returns a copy with one byte replaced and leaves the good image as it was. The fields hit
    // are little-endian, so the offset addresses the low byte: 20 is the format tag, 22 the
    // channel count and 32 the block size.
    auto withField = [&](std::size_t offset, std::uint8_t value) {
        auto b = good;
        b[offset] = value;
        return b;
    };
    auto truncated = good;
    // The header still announces 200 data bytes, but only 190 follow.
    truncated.resize(good.size() - 10);
    // Keeps the RIFF header and drops the 24 bytes of "fmt ", so "data" comes straight after
    // "WAVE".
    std::vector<std::uint8_t> dataFirst(good.begin(), good.begin() + 12);
    dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The text case is exactly 12 bytes, as long as a RIFF header, so it is turned down for its
    // tags and not for its length.
    const std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE"},
        {"compressed", withField(20, 2), "unsupported sample format"},
        {"no channels", withField(22, 0), "invalid format"},
        {"block size", withField(32, 7), "block size"},
        {"truncated", truncated, "runs past the end"},
        {"data first", dataFirst, "before the format"},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 12), "no format chunk"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readWavInfo(folder.writeBytes("bad.wav", c.bytes), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(readWavInfo(folder.dir() / "missing.wav", &error));
    EXPECT_EQ(error, "no such file");
    EXPECT_FALSE(readWavInfo(folder.dir(), &error)) << "a folder is not a clip";
}
