/*
 * Splits the switch's rect into one strip per bitmap frame at construction, and on a click sets
 * the value from the strip under the mouse. The constructor fills mParts once. OnMouseDown reads
 * it after the base switch click has run, so a hit part's value replaces whatever the base click
 * stored.
 */
#include "framework/ISwitchFramesControl.h"

#include "framework/Trace.h"

ISwitchFramesControl::ISwitchFramesControl(IEffectBase* plug, int x, int y, int paramIdx,
                                           const IBitmap* bitmap, bool horizontal)
    : ISwitchControl(plug, x, y, paramIdx, bitmap) {
    FW_TRACE();
    mDisablePrompt = false;
    const int n = mBitmap.N;
    const int start = horizontal ? mRect.L : mRect.T;
    // The step is a float so rounding does not pile up: a height of 100 over 3 frames gives a step
    // of 33.33, so parts start at offsets 0, 33 and 66 and each is 33 pixels tall.
    const float step = float(horizontal ? mRect.W() : mRect.H()) / n;
    for (int i = 0; i < n; ++i) {
        const int from = start + int(i * step);
        const int to = from + int(step);
        const IRECT part =
            horizontal ? IRECT(from, mRect.T, to, mRect.B) : IRECT(mRect.L, from, mRect.R, to);
        mParts.Add(&part, 1);
    }
}

const IRECT* ISwitchFramesControl::GetPart(int i) const {
    FW_TRACE();
    return i >= 0 && i < mParts.GetSize() ? &mParts[i] : nullptr;
}

void ISwitchFramesControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    ISwitchControl::OnMouseDown(x, y, mod);
    // With alt held, only the base click applies.
    if (mod && mod->A) return;
    const int n = mParts.GetSize();
    for (int i = 0; i < n; ++i) {
        if (!mParts[i].Contains(x, y)) continue;
        // Parts map evenly onto [0, 1]: with 4 parts, the third (i = 2) gives 2/3.
        mValue = n < 2 ? 1.0 : double(i) / (n - 1);
        SetDirty(true);
        return;
    }
}
