/*
 * Runs a file dialog on a click and signals its course through mState. The state is kInProgress
 * while the dialog is open and kDone when it returns, and goes back to kIdle once IsDirty has
 * reported it. Each click also flips mValue between 0 and 1.
 */
#include "framework/IFileSelectorControl.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

IFileSelectorControl::IFileSelectorControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                           const IBitmap* bitmap, int action, const char* dir,
                                           const char* extensions)
    : IControl(plug, rect, paramIdx), mBitmap(bitmap ? *bitmap : IBitmap()), mAction(action) {
    FW_TRACE();
    mDir.Set(dir ? dir : "");
    mExtensions.Set(extensions ? extensions : "");
}

void IFileSelectorControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IGraphics* graphics = mPlug ? mPlug->GetGUI() : nullptr;
    if (!graphics) return;
    // The state changes before the dialog opens, so the redraw requested here paints the picture
    // while the dialog runs.
    mState = kInProgress;
    SetDirty(false);
    graphics->PromptForFile(&mFile, mAction, &mDir, mExtensions.Get());
    // A value above 0.5 becomes 0; any other value becomes 1.
    mValue = mValue > 0.5 ? 0.0 : 1.0;
    mState = kDone;
    SetDirty(true);
}

bool IFileSelectorControl::IsDirty() {
    FW_TRACE();
    if (mDirty) return true;
    // kDone reports dirty exactly once and drops to kIdle, so the area is redrawn once the dialog
    // has closed, without the picture.
    if (mState != kDone) return false;
    mState = kIdle;
    return true;
}

bool IFileSelectorControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    if (mState != kInProgress) return true;
    return graphics->DrawBitmap(&mBitmap, &mRect, 1, &mBlend);
}
