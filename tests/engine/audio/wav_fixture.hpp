/*
 * Builds silent PCM WAV images in memory and writes them to a temporary folder owned by the
 * object. Tests that need a valid file call writeWav, while those that need a damaged one take the
 * bytes from wavBytes, change them and pass them to writeBytes. The returned paths are good only
 * while the WavFolder is alive.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// Writes small WAV files into a temporary folder that is removed afterwards.
class WavFolder {
public:
    // The process id keeps parallel test runs apart, and the counter keeps several folders within
    // one process apart.
    WavFolder() {
        dir_ = std::filesystem::temp_directory_path() /
               ("cf_audio_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
    }
    ~WavFolder() {
        // The error_code overload is used because an exception leaving a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A copy would share the path, and the first of the two destroyed would delete the other's
    // files.
    WavFolder(const WavFolder&) = delete;
    WavFolder& operator=(const WavFolder&) = delete;

    std::filesystem::path writeBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const auto path = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can open the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A PCM file of `frames` silent frames.
    std::filesystem::path writeWav(const std::string& name, std::uint32_t frames, int rate = 44100,
                                   int channels = 1, int bits = 16) const {
        return writeBytes(name, wavBytes(frames, rate, channels, bits));
    }

    static std::vector<std::uint8_t> wavBytes(std::uint32_t frames, int rate = 44100, int channels = 1,
                                              int bits = 16) {
        std::vector<std::uint8_t> out;
        // Bytes per frame over all channels: 2 channels of 24 bits give 2 * 24 / 8 = 6.
        const std::uint32_t block = std::uint32_t(channels * bits / 8);
        const std::uint32_t data = frames * block;
        tag(out, "RIFF");
        // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 make 36.
        u32(out, 36 + data);
        tag(out, "WAVE");
        tag(out, "fmt ");
        u32(out, 16);
        u16(out, 1);
        u16(out, std::uint16_t(channels));
        u32(out, std::uint32_t(rate));
        u32(out, std::uint32_t(rate) * block);
        u16(out, std::uint16_t(block));
        u16(out, std::uint16_t(bits));
        tag(out, "data");
        u32(out, data);
        // 8-bit WAV samples are unsigned with silence at 128; wider ones are signed with silence
        // at 0.
        out.resize(out.size() + data, bits == 8 ? 128 : 0);
        return out;
    }

    static void tag(std::vector<std::uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }
    // WAV numbers are little-endian, so 0x0102 is stored as 02 01.
    static void u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    }
    static void u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }

    const std::filesystem::path& dir() const { return dir_; }

private:
    static int& counter() {
        static int c = 0;
        return c;
    }
    std::filesystem::path dir_;
};
