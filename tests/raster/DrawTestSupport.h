#pragma once
// Small bitmaps and pixel helpers for the drawing tests.
#include "raster/RAS_MemBitmap.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace drawtest {

// A w x h memory bitmap with every pixel set to fill.
inline std::unique_ptr<RAS_MemBitmap> Filled(int w, int h, RAS_pixel fill) {
    auto b = std::make_unique<RAS_MemBitmap>(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b->rowAt(y)[x] = fill;
    }
    return b;
}

// A w x h bitmap of pseudo-random pixels from seed.
inline std::unique_ptr<RAS_MemBitmap> Random(int w, int h, uint32_t seed) {
    auto b = std::make_unique<RAS_MemBitmap>(w, h, 4);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b->rowAt(y)[x] = static_cast<RAS_pixel>(rng());
    }
    return b;
}

using rastertest::At;

// The pixels as rows of hex digits, one character per pixel: '.' for the
// background value, otherwise the pixel's low nibble of blue (enough to tell
// hit counts and marks apart in add-mode pictures).
inline std::vector<std::string> Picture(RAS_IBitmap& b, RAS_pixel background) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < b.getWidth(); ++x) {
            const RAS_pixel p = At(b, x, y);
            row += p == background ? '.' : "0123456789abcdef"[p & 0xf];
        }
        rows.push_back(row);
    }
    return rows;
}

// True when both bitmaps have the same size and pixels (compared by mask).
inline bool SamePixels(RAS_IBitmap& a, RAS_IBitmap& b, RAS_pixel mask = 0xffffffffu) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            if ((At(a, x, y) & mask) != (At(b, x, y) & mask)) return false;
        }
    }
    return true;
}

// A 4 x 4 black bitmap that takes request id and keeps a copy of its
// record (the caller's record lives on its stack only during the call).
template <class Record> class RecordingHook : public rastertest::HookBitmap {
public:
    explicit RecordingHook(int id) : HookBitmap(4, 4, {id}, 1) {
        rastertest::Paint(*this, [](int, int) { return RAS_pixel(0); });
    }
    intptr_t Extended(int id, void* data) override {
        if (id != RAS_EXT_QUERY) record = *static_cast<const Record*>(data);
        return HookBitmap::Extended(id, data);
    }
    Record record{};
};

} // namespace drawtest
