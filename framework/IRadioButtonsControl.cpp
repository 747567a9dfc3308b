/*
 * The buttons are laid out once, as rects in mButtons. A click sets the value from the hit
 * button's index, LitButton rounds the value back to an index, and Draw picks each button's frame
 * from that index.
 */
#include "framework/IRadioButtonsControl.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

IRadioButtonsControl::IRadioButtonsControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                           int nButtons, const IBitmap* bitmap, int direction,
                                           bool reverse)
    : IControl(plug, rect, paramIdx), mBitmap(bitmap ? *bitmap : IBitmap()) {
    FW_TRACE();
    if (nButtons < 0) nButtons = 0;
    const int w = mBitmap.FrameWidth(), h = mBitmap.FrameHeight();
    const bool vertical = direction == kVertical;
    const int size = vertical ? h : w;
    const int extent = vertical ? rect.H() : rect.W();
    // With a 100 px extent and 3 buttons of 20 px, gap = (100 - 60) / 2 = 20, so the offsets are
    // 0, 40 and 80. A single button gets gap 0, which avoids dividing by zero.
    const double gap = nButtons > 1 ? double(extent - nButtons * size) / (nButtons - 1) : 0.0;
    for (int i = 0; i < nButtons; ++i) {
        const int slot = reverse ? nButtons - 1 - i : i;
        // The offset is worked out from the slot rather than summed, so truncating to int never
        // adds up across buttons.
        const int offset = int(slot * (size + gap));
        const IRECT button = vertical
                                 ? IRECT(rect.L, rect.T + offset, rect.L + w, rect.T + offset + h)
                                 : IRECT(rect.L + offset, rect.T, rect.L + offset + w, rect.T + h);
        mButtons.Add(&button, 1);
    }
}

int IRadioButtonsControl::LitButton() const {
    FW_TRACE();
    const int n = mButtons.GetSize();
    if (n == 0) return -1;
    // With 3 buttons, value 0.5 gives int(1.5) = 1 and value 0.74 gives int(1.98) = 1. The clamp
    // covers values outside [0, 1].
    const int i = int((n - 1) * mValue + 0.5);
    return i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
}

void IRadioButtonsControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mod && mod->A) return;
    if (mod && mod->R) {
        PromptUserInput();
        return;
    }
    const int n = mButtons.GetSize();
    for (int i = 0; i < n; ++i) {
        if (!mButtons[i].Contains(x, y)) continue;
        // The first hit button wins. A click outside every button keeps the value but still marks
        // the control dirty.
        mValue = n < 2 ? 1.0 : double(i) / (n - 1);
        break;
    }
    SetDirty(true);
}

bool IRadioButtonsControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    const int lit = LitButton();
    bool ok = true;
    for (int i = 0; i < mButtons.GetSize(); ++i)
        ok = graphics->DrawBitmap(&mBitmap, &mButtons[i], i == lit ? 2 : 1, &mBlend) && ok;
    return ok;
}

bool IRadioButtonsControl::GetButtonRects(KIT_TypedBuf<IRECT>* rects) const {
    FW_TRACE();
    if (!rects) return false;
    rects->Set(mButtons.Get(), mButtons.GetSize());
    return rects->GetSize() == mButtons.GetSize();
}
