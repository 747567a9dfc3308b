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
// `answer` and records (id, record) pairs it receives.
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
        return mAnswer;
    }

    std::vector<int> queries;
    std::vector<int> requests;
    void* lastRecord = nullptr;

private:
    std::vector<int> mSupported;
    intptr_t mAnswer;
};

// Fills every pixel of a w x h display area with f(x, y).
template <class F>
void Paint(RAS_IBitmap& bm, F f) {
    for (int y = 0; y < bm.getHeight(); ++y) {
        RAS_pixel* row = bm.rowAt(y);
        for (int x = 0; x < bm.getWidth(); ++x) row[x] = f(x, y);
    }
}

// The pixel at display position (x, y).
inline RAS_pixel At(RAS_IBitmap& bm, int x, int y) { return bm.rowAt(y)[x]; }

} // namespace rastertest
