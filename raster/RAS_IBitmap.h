#pragma once
// The abstract bitmap every raster operation draws on or reads from.
// [main thread] A bitmap is drawn from one thread at a time; only resize
// allocates.
#include "raster/RAS_Pixel.h"

#include <cstdint>

// A memory drawing context of the drawing layer (platform/mac/gdi).
struct GdiContext;

class RAS_IBitmap {
public:
    RAS_IBitmap() = default;
    RAS_IBitmap(const RAS_IBitmap&) = delete;
    RAS_IBitmap& operator=(const RAS_IBitmap&) = delete;
    virtual ~RAS_IBitmap();

    // First stored row, or null when the bitmap has no pixels. Valid until
    // the next resize or destruction.
    virtual RAS_pixel* getBits() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // Pixels (not bytes) from one stored row to the next; >= width.
    virtual int getRowSpan() = 0;
    // True when rows are stored bottom-up: display row r is stored at index
    // height - 1 - r. Neither bitmap class of this library is flipped.
    virtual bool isFlipped() { return false; }
    // [main thread] Reallocates for w x h; false when the size is already
    // w x h (nothing changes). A failed allocation leaves a 0 x 0 bitmap
    // without pixels. Contents are undefined after a reallocation.
    virtual bool resize(int w, int h) = 0;
    // The drawing-layer context that reaches the same pixels, or null.
    virtual GdiContext* getDC() { return nullptr; }
    // Acceleration hook: Extended(RAS_EXT_QUERY, (void*)id) asks whether
    // request id is supported, Extended(id, record) performs it; non-zero
    // means handled (see raster/RAS_Hooks.h). Both bitmap classes return 0.
    virtual intptr_t Extended(int id, void* data) { return 0; }

    // Display row y (0 = top), honouring isFlipped. No bounds check: the
    // caller clips first.
    RAS_pixel* rowAt(int y) {
        const int stored = isFlipped() ? getHeight() - 1 - y : y;
        return getBits() + intptr_t(stored) * getRowSpan();
    }
    // Pixels from display row y to row y + 1 (negative when flipped).
    intptr_t rowStep() { return isFlipped() ? -intptr_t(getRowSpan()) : intptr_t(getRowSpan()); }
};
