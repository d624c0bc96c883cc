/*
 * Shared helpers for the render tests: a scratch folder to fill with files, a maker of one-colour
 * SVG pictures, and a scan that measures where a frame has ink.
 */
#pragma once

#include "engine/render/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A scratch data root removed after the test.
class TempDir {
public:
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process.
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("cf_render_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed before its path is
        // returned.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string svgRect(const std::string& fill, int w = 10, int h = 10) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
           "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"" + fill + "\"/></svg>";
}

// Pixels brighter than the threshold (summed channels) and the box around them.
struct Lit {
    int count = 0;
    // The start values lose to the first lit pixel. With nothing lit they remain, so the box means
    // something only when count is above 0.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

inline Lit litPixels(const engine::Image& img, int threshold) {
    Lit lit;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const engine::Rgba p = img.at(x, y);
            // Alpha is ignored and the threshold itself counts as lit: at 120 a pixel of (40, 40,
            // 40) is included.
            if (p.r + p.g + p.b < threshold) continue;
            ++lit.count;
            lit.minX = std::min(lit.minX, x);
            lit.maxX = std::max(lit.maxX, x);
            lit.minY = std::min(lit.minY, y);
            lit.maxY = std::max(lit.maxY, y);
        }
    return lit;
}
