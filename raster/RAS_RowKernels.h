#pragma once
// Row kernels: one combine operator applied along a row of source pixels,
// dst[i] combined with src[i] for i in 0..n-1, each source pixel giving its
// own red, green, blue and alpha as the source values (RAS_Combine.h).
//
// Every kernel has a plain reference loop over the single-pixel operator and,
// for the common operators, a vector form that is bit-identical to it; the
// selectors hand out the vector form where the processor has one.
//
// Pixel format 0xAARRGGBB (RAS_Pixel.h). dst and src hold n pixels each and
// either do not overlap or are the same row. No clipping, no allocation.
// [any thread]
#include "raster/RAS_Pixel.h"

typedef void (*RAS_RowKernel)(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);

// [any thread] The kernel for mode & RAS_MODE_KERNEL_MASK at weight ia
// (0..256), or null when the operator is above 5:
//   copy: the set operator at ia = 256, else copy;
//   add, dodge, multiply, overlay, HSV adjust: the same kernel for every ia;
//   source-alpha copy: RAS_CombineCoverage with the source alpha at ia = 256,
//   else the source-alpha copy; the other source-alpha forms for every ia.
// Filter and channel-copy bits play no part. Callers skip ia = 0 themselves
// (HSV adjust still writes at ia = 0).
RAS_RowKernel RAS_SelectRowKernel(int mode, int ia);

// [any thread] The same selection, always the reference loops.
RAS_RowKernel RAS_SelectRowKernelRef(int mode, int ia);

// [any thread] Whole-pixel halving mix, dst = ((dst >> 1) & 0x7f7f7f7f) +
// ((src >> 1) & 0x7f7f7f7f): the copy at alpha exactly 0.5. ia is ignored.
void RAS_RowHalve(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
// Its reference loop, here so that the vector form's tail needs nothing of
// RAS_RowKernels.cpp.
inline void RAS_RowHalveRef(RAS_pixel* dst, const RAS_pixel* src, int n, int) {
    for (int i = 0; i < n; ++i)
        dst[i] = ((dst[i] >> 1) & 0x7f7f7f7f) + ((src[i] >> 1) & 0x7f7f7f7f);
}
