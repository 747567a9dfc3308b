#pragma once
// A loaded picture: the raster bitmap (owned by the process-wide bitmap
// cache, not by this record) and its frame layout. The N frames lie one
// above the other (each W x H/N) or, with mFramesAreHorizontal, side by
// side (each W/N x H).
class RAS_IBitmap;

struct IBitmap {
    RAS_IBitmap* mData = nullptr;
    int W = 0;
    int H = 0;
    int N = 1; // at least 1
    bool mFramesAreHorizontal = false;

    IBitmap() = default;
    IBitmap(RAS_IBitmap* data, int w, int h, int n = 1, bool framesAreHorizontal = false)
        : mData(data), W(w), H(h), N(n < 1 ? 1 : n), mFramesAreHorizontal(framesAreHorizontal) {}

    // Size of one frame.
    int FrameWidth() const { return mFramesAreHorizontal ? W / N : W; }
    int FrameHeight() const { return mFramesAreHorizontal ? H : H / N; }
};
