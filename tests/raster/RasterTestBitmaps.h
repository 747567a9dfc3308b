#pragma once
// Bitmap kinds the library's own classes do not cover: bottom-up rows, and an
// acceleration hook that records what it is asked.
#include "raster/RAS_Hooks.h"
#include "raster/RAS_MemBitmap.h"

#include <vector>

namespace rastertest {

// A memory bitmap that reports bottom-up rows: display row r is stored at
// index height - 1 - r.
class FlippedBitmap : public RAS_MemBitmap {
public:
    FlippedBitmap(int w, int h) : RAS_MemBitmap(w, h, 4) {}
    bool isFlipped() override { return true; }
};

// Supports the request ids in `supported`; answers every request with
// `answer` and records the requests it receives, with copies of the blit
// records.
class HookBitmap : public RAS_MemBitmap {
public:
    HookBitmap(int w, int h, std::vector<int> supported, intptr_t answer)
        : RAS_MemBitmap(w, h, 4), mSupported(std::move(supported)), mAnswer(answer) {}

    intptr_t Extended(int id, void* data) override {
        if (id == RAS_EXT_QUERY) {
            const int asked = int(reinterpret_cast<intptr_t>(data));
            queries.push_back(asked);
            for (int s : mSupported)
                if (s == asked) return 1;
            return 0;
        }
        requests.push_back(id);
        lastRecord = data;
        if (id == RAS_EXT_BLIT) lastBlit = *static_cast<const RAS_ExtBlit*>(data);
        if (id == RAS_EXT_SCALEDBLIT) lastScaledBlit = *static_cast<const RAS_ExtScaledBlit*>(data);
        return mAnswer;
    }

    std::vector<int> queries;
    std::vector<int> requests;
    void* lastRecord = nullptr; // valid only during the call
    RAS_ExtBlit lastBlit{};
    RAS_ExtScaledBlit lastScaledBlit{};

private:
    std::vector<int> mSupported;
    intptr_t mAnswer;
};

// A bitmap of some size that keeps no pixels in memory (getBits is null), as
// one that draws only through its hook would.
class PixellessHookBitmap : public HookBitmap {
public:
    using HookBitmap::HookBitmap;
    RAS_pixel* getBits() override { return nullptr; }
};

// Fills every pixel of a w x h display area with f(x, y).
template <class F> void Paint(RAS_IBitmap& bm, F f) {
    for (int y = 0; y < bm.getHeight(); ++y) {
        RAS_pixel* row = bm.rowAt(y);
        for (int x = 0; x < bm.getWidth(); ++x) row[x] = f(x, y);
    }
}

// The pixel at display position (x, y).
inline RAS_pixel At(RAS_IBitmap& bm, int x, int y) {
    return bm.rowAt(y)[x];
}

} // namespace rastertest

namespace rastertest {

// Background of destinations in the blit tests: any pixel still holding it
// was not drawn.
constexpr RAS_pixel kUntouched = 0xdeadbeef;

// A pixel that names its own position: x | y << 8 (alpha byte 0).
inline RAS_pixel Coded(int x, int y) {
    return RAS_pixel(x) | RAS_pixel(y) << 8;
}

inline void PaintCoded(RAS_IBitmap& bm) {
    Paint(bm, [](int x, int y) { return Coded(x, y); });
}
inline void PaintUntouched(RAS_IBitmap& bm) {
    Paint(bm, [](int, int) { return kUntouched; });
}

} // namespace rastertest

namespace rastertest {

// Runs f(src, dst) three times: both bitmaps top-down, a bottom-up source, a
// bottom-up destination; src painted coded, dst untouched.
template <class F> void ForEachFlip(int srcw, int srch, int dstw, int dsth, F f) {
    for (int flips = 0; flips < 3; ++flips) {
        RAS_MemBitmap plainSrc(srcw, srch), plainDst(dstw, dsth);
        FlippedBitmap flippedSrc(srcw, srch), flippedDst(dstw, dsth);
        RAS_IBitmap& src = flips == 1 ? static_cast<RAS_IBitmap&>(flippedSrc) : plainSrc;
        RAS_IBitmap& dst = flips == 2 ? static_cast<RAS_IBitmap&>(flippedDst) : plainDst;
        PaintCoded(src);
        PaintUntouched(dst);
        f(src, dst);
    }
}

} // namespace rastertest
