#pragma once
// PNG pictures into 32-bit bitmaps through libpng. Every format PNG knows
// (grey 1 to 16 bits, grey with alpha, RGB, RGBA, palettes with or without
// transparency, 8 or 16 bits, interlaced or not) becomes 8-bit pixels
// 0xAARRGGBB; pictures without alpha get alpha 255, palette and grey
// transparency (tRNS) becomes alpha.
//
// Each call is self-contained: libpng's state lives for the
// call only, the file is closed and everything freed on every path. Every
// failure returns null and prints nothing: a missing or unreadable file, a
// corrupt or truncated picture, a picture whose pixels a bitmap cannot hold
// (more than INT_MAX - 63 bytes, refused before allocating) or a bitmap that
// cannot be had at the picture's size. A bitmap given by the caller stays
// resized to the picture's size when a later step fails.
#include "raster/RAS_IBitmap.h"

#include <cstddef>
#include <cstdint>

// [main thread] Decodes the file at path (UTF-8) into bitmap, resized to the
// picture's size, and returns it; with a null bitmap into a new RAS_MemBitmap
// (line alignment 4) that the caller owns. The picture's top row is the bitmap's
// top display row (flipped bitmaps included). Red and blue are exchanged
// while RAS_SetPNGSwapRB is on.
RAS_IBitmap* RAS_LoadPNG(const char* path, RAS_IBitmap* bitmap);

// [main thread] As RAS_LoadPNG for the file name in the main bundle's
// resource folder (<bundle>/Contents/Resources/<name>). Null when name is
// longer than 400 bytes or the bundle's path cannot be had.
RAS_IBitmap* RAS_LoadPNGFromResource(const char* name, RAS_IBitmap* bitmap);

// [any thread] As RAS_LoadPNG for a PNG file held in length bytes at data.
// Null at once when length is below 8 or the data does not start with the
// PNG signature.
// Rows are stored top-down in memory whatever isFlipped says, and the swap
// flag does not apply.
RAS_IBitmap* RAS_LoadPNGFromMemory(const void* data, size_t length, RAS_IBitmap* bitmap);

// [any thread] The loader entry that takes nothing and loads nothing: always
// null, with nothing allocated or registered. Nothing here calls it.
RAS_IBitmap* RAS_LoadPNGNone();

// [main thread] Non-zero: RAS_LoadPNG exchanges red and blue of every pixel
// it decodes from then on. Off at start.
void RAS_SetPNGSwapRB(int flag);
