#pragma once
// SSE2 forms of the row kernels (RAS_RowKernels.h), bit-identical to the
// reference loops; reached through RAS_SelectRowKernel. SSE2 is part of every
// x86-64 processor, so no run-time check is needed; the AVX2 form is chosen
// at run time.
#include "raster/RAS_RowKernels.h"

#if defined(__SSE2__)
#define RAS_HAVE_SSE2 1

void RAS_RowCopySse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowAddSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowMultiplySse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowCoverageSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowCopySASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowAddSASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowMultiplySASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);
void RAS_RowHalveSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);

// AVX2 form of the coverage kernel; only for processors that report AVX2
// (RAS_SelectRowKernel checks).
void RAS_RowCoverageAvx2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia);

#else
#define RAS_HAVE_SSE2 0
#endif
