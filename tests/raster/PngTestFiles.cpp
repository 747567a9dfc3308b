/*
 * Builds PNG pictures for the loader's tests, writes them with libpng and works out the 8-bit
 * pixels a correct decode must give. MakePattern fills a PngPicture with pseudo-random samples
 * inside its format's range. EncodePng packs those samples row by row (PackRow) and streams the
 * file into memory. ExpectedPixels turns the same samples into 0xAARRGGBB values through To8 and
 * the palette. HeaderOnlyPng makes a file that stops after its header chunk.
 */
#include "tests/raster/PngTestFiles.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace rastertest {
namespace {

// Palette and plain grey pictures fall to the default case: one sample per pixel.
int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// libpng's write callback; the io pointer is the vector EncodePng passes to png_set_write_fn, so
// every write is appended to it.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Samples packed big-endian at the picture's depth, one row.
std::vector<uint8_t> PackRow(const PngPicture& p, int y) {
    const int n = p.width * Channels(p.colourType);
    const uint16_t* s = p.samples.data() + size_t(y) * n;
    std::vector<uint8_t> row;
    // Sixteen-bit samples go out as two bytes each, high byte first.
    if (p.depth == 16) {
        for (int i = 0; i < n; ++i) {
            row.push_back(uint8_t(s[i] >> 8));
            row.push_back(uint8_t(s[i]));
        }
        return row;
    }
    // Smaller depths share bytes from the high bits down. The row holds (n * depth + 7) / 8 bytes,
    // so five 2-bit samples need 2 bytes. For depth 2 and i = 1, bit is 2 and the shift is 8 - 2 -
    // 2 = 4.
    row.assign((size_t(n) * p.depth + 7) / 8, 0);
    for (int i = 0; i < n; ++i) {
        const int bit = i * p.depth;
        row[bit / 8] |= uint8_t(s[i] << (8 - p.depth - bit % 8));
    }
    return row;
}

int To8(int v, int depth) {
    if (depth == 16) return v >> 8; // libpng's strip drops the low byte
    // Widens a sample linearly to 0..255. At depth 2, sample 1 gives 1 * 255 / 3 = 85.
    return v * 255 / ((1 << depth) - 1);
}

} // namespace

PngPicture MakePattern(int colourType, int depth, int width, int height, bool interlaced) {
    PngPicture p;
    p.width = width;
    p.height = height;
    p.colourType = colourType;
    p.depth = depth;
    p.interlaced = interlaced;
    const int maxValue = (1 << depth) - 1;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Palette size is 2^depth capped at 16, so depth 1 gets 2 entries and depth 8 gets 16.
        const int entries = maxValue + 1 < 16 ? maxValue + 1 : 16;
        for (int i = 0; i < entries; ++i)
            p.palette.push_back(RAS_MakePixel(i * 16, 255 - i * 9, (i * 77) & 0xff, 255));
    }
    const int n = Channels(colourType);
    // Palette samples are indices, so they are limited to the last palette entry rather than to
    // the depth's range.
    const int limit = colourType == PNG_COLOR_TYPE_PALETTE ? int(p.palette.size()) - 1 : maxValue;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < n; ++c) {
                // Spread over the whole range, different in every channel.
                const uint32_t h = uint32_t(x * 7919 + y * 104729 + c * 15485863) * 2654435761u;
                // Taking the hash modulo limit + 1 keeps every sample within 0..limit.
                p.samples.push_back(uint16_t((h >> 7) % uint32_t(limit + 1)));
            }
    return p;
}

std::vector<uint8_t> EncodePng(const PngPicture& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this point; the structs are freed and an empty
    // vector is returned.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, p.width, p.height, p.depth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    bool anyAlpha = false;
    for (RAS_pixel c : p.palette) {
        colours.push_back(
            png_color{png_byte(RAS_Red(c)), png_byte(RAS_Green(c)), png_byte(RAS_Blue(c))});
        alphas.push_back(png_byte(RAS_Alpha(c)));
        anyAlpha = anyAlpha || RAS_Alpha(c) != 255;
    }
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), int(colours.size()));
    // A tRNS chunk is written only if at least one palette entry is not fully opaque.
    if (anyAlpha) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    if (p.transparentGrey >= 0) {
        png_color_16 grey{};
        grey.gray = png_uint_16(p.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> table;
    // Every packed row is kept alive until png_write_image has read them through the pointer
    // table.
    for (int y = 0; y < p.height; ++y) rows.push_back(PackRow(p, y));
    for (auto& r : rows) table.push_back(r.data());
    png_write_image(png, table.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // An empty byte vector skips fwrite. The result is false if the open, the write or the close
    // fails.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<RAS_pixel> ExpectedPixels(const PngPicture& p) {
    const int n = Channels(p.colourType);
    std::vector<RAS_pixel> out;
    // The loop steps over whole pixels only; a trailing partial pixel is ignored.
    for (size_t i = 0; i + n <= p.samples.size(); i += n) {
        const uint16_t* s = &p.samples[i];
        switch (p.colourType) {
        case PNG_COLOR_TYPE_PALETTE:
            out.push_back(p.palette[s[0]]);
            break;
        case PNG_COLOR_TYPE_GRAY: {
            const int g = To8(s[0], p.depth);
            // A grey sample equal to transparentGrey becomes fully transparent. The default -1
            // never equals an unsigned sample.
            out.push_back(RAS_MakePixel(g, g, g, s[0] == p.transparentGrey ? 0 : 255));
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const int g = To8(s[0], p.depth);
            out.push_back(RAS_MakePixel(g, g, g, To8(s[1], p.depth)));
            break;
        }
        case PNG_COLOR_TYPE_RGB:
            out.push_back(
                RAS_MakePixel(To8(s[0], p.depth), To8(s[1], p.depth), To8(s[2], p.depth), 255));
            break;
        default:
            out.push_back(RAS_MakePixel(To8(s[0], p.depth), To8(s[1], p.depth), To8(s[2], p.depth),
                                        To8(s[3], p.depth)));
        }
    }
    return out;
}

std::vector<uint8_t> HeaderOnlyPng(uint32_t width, uint32_t height) {
    static const uint8_t kStart[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    std::vector<uint8_t> out(kStart, kStart + 12);
    // Width and height are written big-endian after the chunk type.
    const uint8_t chunk[17] = {'I',
                               'H',
                               'D',
                               'R',
                               uint8_t(width >> 24),
                               uint8_t(width >> 16),
                               uint8_t(width >> 8),
                               uint8_t(width),
                               uint8_t(height >> 24),
                               uint8_t(height >> 16),
                               uint8_t(height >> 8),
                               uint8_t(height),
                               8,
                               PNG_COLOR_TYPE_RGB_ALPHA,
                               0,
                               0,
                               0};
    for (uint8_t b : chunk) out.push_back(b);
    // The CRC covers the chunk's 4 type bytes and 13 data bytes but not its length field.
    const uint32_t crc = uint32_t(crc32(0, chunk, 17));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
    return out;
}

} // namespace rastertest
