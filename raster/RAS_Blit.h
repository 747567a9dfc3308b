#pragma once
// 1:1 blits: a rectangle of one bitmap combined into another at a position.
//
// Pixels 0xAARRGGBB (RAS_Pixel.h); alpha 1.0 = full weight, clamped to 0..1;
// mode a mode word. Both bitmaps are addressed by display rows (isFlipped
// honoured). The area is clipped to both bitmaps; nothing is read or written
// outside them. Null bitmaps, bitmaps without pixels, empty or fully clipped
// areas, alpha 0 and operators above 5 draw nothing. Source and destination
// may be the same bitmap, overlapping or not: the result is as if the source
// had been copied first. No allocation. [main thread]
#include "raster/RAS_IBitmap.h"

// Right and bottom exclusive.
struct RAS_Rect {
    int left, top, right, bottom;
};

// [main thread] Resizes dest to src's size and copies src into it (alpha 1, copy).
void RAS_Copy(RAS_IBitmap* dest, RAS_IBitmap* src);

// [main thread] Combines src's rectangle (null: the whole of src) into dest with its
// top-left corner at (dstx, dsty). Parts of the rectangle left of or above
// src move the drawing right or down by as much. Mode:
//   (mode & 0xf0) == 0xf0 (RAS_ChannelCopyMode): copies source byte lane
//     mode & 3 into destination lane (mode >> 2) & 3; alpha plays no part;
//   copy without source alpha at alpha exactly 1.0 copies, at exactly 0.5
//     averages whole pixels (d >> 1 & 0x7f7f7f7f) + (s >> 1 & 0x7f7f7f7f);
//   otherwise the operator of mode & 0x100ff at weight RAS_AlphaToWeight;
//     filter bits are ignored.
// The acceleration hook RAS_EXT_BLIT runs after clipping.
void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, const RAS_Rect* srcrect,
              float alpha, int mode);

// [main thread] RAS_Blit with the rectangle {srcx, srcy, srcx + srcw, srcy + srch}.
void RAS_BlitArea(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
                  int srcw, int srch, float alpha, int mode);
