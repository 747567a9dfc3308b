#include "framework/IClipBitmap.h"

#include "framework/Trace.h"

#include <cstdint>

void IClipBitmap::SetTarget(RAS_IBitmap* target, const IRECT& rect) {
    FW_TRACE();
    mBits = nullptr;
    mArea.Clear();
    mRowSpan = 0;
    if (!target || !target->getBits()) return;
    const IRECT area = rect.Intersect(IRECT(0, 0, target->getWidth(), target->getHeight()));
    if (area.Empty()) return;
    mArea = area;
    mRowSpan = target->getRowSpan();
    // Neither bitmap class stores rows bottom-up; a flipped target would
    // need the view to be flipped too, which the raster interface cannot
    // express for a sub-rectangle.
    mBits =
        target->isFlipped() ? nullptr : target->getBits() + intptr_t(area.T) * mRowSpan + area.L;
    if (!mBits) mArea.Clear();
}
