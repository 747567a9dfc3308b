/*
 * Picks a row kernel from two tables indexed by source-alpha flag and operator. One table holds
 * reference loops over the single-pixel combiners, the other holds SSE2 forms for copy, add and
 * multiply. Copy at full weight is special-cased to memmove, or, with source alpha, to a coverage
 * kernel.
 */
#include "raster/RAS_RowKernels.h"

#include "raster/RAS_Combine.h"
#include "raster/RAS_RowKernelsSse2.h"

#include <cstring>

namespace {

template <RAS_Combiner Op> void RefRow(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    for (int i = 0; i < n; ++i) {
        const RAS_pixel p = src[i];
        Op(dst + i, RAS_Red(p), RAS_Green(p), RAS_Blue(p), RAS_Alpha(p), ia);
    }
}

// memmove: a blit within one bitmap may hand over the same row.
void SetRow(RAS_pixel* dst, const RAS_pixel* src, int n, int) {
    // A row copied onto itself is left unchanged, and n <= 0 does nothing.
    if (n > 0 && dst != src) std::memmove(dst, src, size_t(n) * sizeof(RAS_pixel));
}

// Indexed by operator, plain forms then source-alpha forms.
const RAS_RowKernel kRefKernels[2][RAS_MODE_OPERATOR_COUNT] = {
    {RefRow<RAS_CombineCopy>, RefRow<RAS_CombineAdd>, RefRow<RAS_CombineDodge>,
     RefRow<RAS_CombineMultiply>, RefRow<RAS_CombineOverlay>, RefRow<RAS_HSVAdjustPixel>},
    {RefRow<RAS_CombineCopySA>, RefRow<RAS_CombineAddSA>, RefRow<RAS_CombineDodgeSA>,
     RefRow<RAS_CombineMultiplySA>, RefRow<RAS_CombineOverlaySA>, RefRow<RAS_HSVAdjustPixelSA>},
};

#if RAS_HAVE_SSE2
const RAS_RowKernel kFastKernels[2][RAS_MODE_OPERATOR_COUNT] = {
    {RAS_RowCopySse2, RAS_RowAddSse2, RefRow<RAS_CombineDodge>, RAS_RowMultiplySse2,
     RefRow<RAS_CombineOverlay>, RefRow<RAS_HSVAdjustPixel>},
    {RAS_RowCopySASse2, RAS_RowAddSASse2, RefRow<RAS_CombineDodgeSA>, RAS_RowMultiplySASse2,
     RefRow<RAS_CombineOverlaySA>, RefRow<RAS_HSVAdjustPixelSA>},
};
// The coverage kernel draws every picture with source alpha: AVX2 where the
// processor has it.
RAS_RowKernel FastCoverage() {
    // A function-local static is initialised once, so processor detection runs only on the first
    // call.
    static const RAS_RowKernel chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? RAS_RowCoverageAvx2 : RAS_RowCoverageSse2;
    }();
    return chosen;
}
#else
// Without SSE2, the fast table refers to the reference table, so both selectors return the same
// loops.
const RAS_RowKernel (&kFastKernels)[2][RAS_MODE_OPERATOR_COUNT] = kRefKernels;
RAS_RowKernel FastCoverage() {
    return RefRow<RAS_CombineCoverageOp>;
}
#endif

RAS_RowKernel Select(int mode, int ia, const RAS_RowKernel (&table)[2][RAS_MODE_OPERATOR_COUNT],
                     RAS_RowKernel coverage) {
    const int op = mode & RAS_MODE_MASK;
    // Operators at or above the count yield null, which callers must check.
    if (op >= RAS_MODE_OPERATOR_COUNT) return nullptr;
    const bool sourceAlpha = (mode & RAS_MODE_USE_SOURCE_ALPHA) != 0;
    // Only copy has a full-weight special case; every other operator takes its table entry at any
    // ia.
    if (op == RAS_MODE_COPY && ia == RAS_WEIGHT_FULL) return sourceAlpha ? coverage : SetRow;
    return table[sourceAlpha ? 1 : 0][op];
}

} // namespace

RAS_RowKernel RAS_SelectRowKernel(int mode, int ia) {
    return Select(mode, ia, kFastKernels, FastCoverage());
}

RAS_RowKernel RAS_SelectRowKernelRef(int mode, int ia) {
    return Select(mode, ia, kRefKernels, RefRow<RAS_CombineCoverageOp>);
}

void RAS_RowHalve(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
#if RAS_HAVE_SSE2
    RAS_RowHalveSse2(dst, src, n, ia);
#else
    RAS_RowHalveRef(dst, src, n, ia);
#endif
}
