#pragma once
// 8-bit RGB PNG files for golden-picture tests.
#include <cstdint>
#include <string>
#include <vector>

namespace gditest {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3, rows top first
};

// False when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);
// False when the file is missing or not an 8-bit RGB PNG.
bool ReadPng(const std::string& path, RgbImage& image);

} // namespace gditest
