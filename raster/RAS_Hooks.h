#pragma once
// Acceleration requests a bitmap may take over from the software path.
//
// Protocol: before drawing, an operation asks the destination
// Extended(RAS_EXT_QUERY, (void*)id); only when that returns non-zero it calls
// Extended(id, &record), and when that returns non-zero it does nothing else.
// RAS_TryHook runs both steps. The records are plain structs whose fields keep
// the order given; the bitmap classes of this library support no request.
#include "raster/RAS_IBitmap.h"
#include "raster/RAS_Pixel.h"

#include <cstdint>

enum : int {
    RAS_EXT_QUERY = 0,
    RAS_EXT_CLEAR = 1,
    RAS_EXT_LINE = 2,
    RAS_EXT_FILLRECT = 3,
    RAS_EXT_CBEZIER = 4,
    RAS_EXT_DRAWGLYPH = 5,
    RAS_EXT_BLIT = 6,
    RAS_EXT_SCALEDBLIT = 7,
    RAS_EXT_DASHEDLINE = 9,
    RAS_EXT_GETPIXEL = 10,
    RAS_EXT_PUTPIXEL = 11,
};

struct RAS_ExtClear {
    RAS_pixel colour;
};

// Coordinates as given by the caller, before any y flip.
struct RAS_ExtLine {
    float x1, y1, x2, y2;
    RAS_pixel colour;
    float alpha;
    int mode;
    bool antialias;
};

struct RAS_ExtFillRect {
    int x, y, w, h;
    RAS_pixel colour;
    float alpha;
    int mode;
};

struct RAS_ExtCBezier {
    float xstart, ystart, xctl1, yctl1, xctl2, yctl2, xend, yend;
    RAS_pixel colour;
    float alpha;
    int mode;
    bool antialias;
    float tolerance;
};

// alphaMap: width x height coverage bytes, rows width bytes apart.
struct RAS_ExtDrawGlyph {
    int x, y;
    RAS_pixel colour;
    const unsigned char* alphaMap;
    int width, height;
    float alpha;
    int mode;
};

// The source area after clipping.
struct RAS_ExtBlit {
    RAS_IBitmap* src;
    int dstx, dsty, srcx, srcy, width, height;
    float alpha;
    int mode;
};

// The caller's arguments, before any geometry.
struct RAS_ExtScaledBlit {
    RAS_IBitmap* src;
    int dstx, dsty, dstw, dsth;
    float srcx, srcy, srcw, srch;
    float alpha;
    int mode;
};

struct RAS_ExtDashedLine {
    int x1, y1, x2, y2;
    int pixelsOn, pixelsOff;
    RAS_pixel colour;
    float alpha;
    int mode;
    bool antialias;
};

// result is written by the bitmap that takes the request.
struct RAS_ExtGetPixel {
    int x, y;
    RAS_pixel result;
};

struct RAS_ExtPutPixel {
    int x, y;
    RAS_pixel colour;
    float alpha;
    int mode;
};

// [main thread] True when dest took request id with the record; the caller
// then draws nothing itself.
inline bool RAS_TryHook(RAS_IBitmap* dest, int id, void* record) {
    if (!dest->Extended(RAS_EXT_QUERY, reinterpret_cast<void*>(intptr_t(id)))) return false;
    return dest->Extended(id, record) != 0;
}
