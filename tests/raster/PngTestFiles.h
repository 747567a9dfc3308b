#pragma once
// PNG files written with libpng for the loader's tests and fuzz seeds, and
// the pixels a loader must make of them, computed from the samples.
#include "raster/RAS_Pixel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rastertest {

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 0; // PNG_COLOR_TYPE_*
    int depth = 8;      // bits per sample
    bool interlaced = false;
    // Samples per pixel by colour type (grey 1, grey+alpha 2, RGB 3, RGBA 4,
    // palette 1 index), rows top first, each within 0 .. 2^depth - 1.
    std::vector<uint16_t> samples;
    std::vector<RAS_pixel> palette; // 0xAARRGGBB; alpha below 255 writes a tRNS chunk
    int transparentGrey = -1;       // grey pictures: a tRNS chunk naming this sample value
};

// A picture of the given format whose samples run through the format's range.
PngPicture MakePattern(int colourType, int depth, int width, int height, bool interlaced);

// The whole file; empty when libpng refuses the picture.
std::vector<uint8_t> EncodePng(const PngPicture& picture);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The 8-bit 0xAARRGGBB pixels of the picture, rows top first.
std::vector<RAS_pixel> ExpectedPixels(const PngPicture& picture);

// A signature and a bare header chunk (valid CRC) claiming width x height
// RGBA pixels, then nothing.
std::vector<uint8_t> HeaderOnlyPng(uint32_t width, uint32_t height);

} // namespace rastertest
