/*
 * Owns the editor's controls, sends mouse and key events to them, keeps them in step with the
 * plug-in's parameters, and redraws those that are dirty. mControls is in drawing order with the
 * background at index 0, and hit tests walk from the last control down. List changes take the
 * plug-in mutex, then mMutex. Drawing takes mMutex, and parameter reads take the plug-in mutex.
 * Mouse capture and mouse-over are stored as list indices, so changes to the list reset them.
 */
#include "framework/IGraphics.h"

#include "framework/IBitmapCache.h"
// With IPanelControl.h: AttachBackground and AttachPanelBackground build these controls.
#include "framework/IBitmapControl.h"
#include "framework/IClipBitmap.h"
#include "framework/IEffectBase.h"
#include "framework/IPanelControl.h"
#include "framework/IParam.h"
#include "framework/IPopupMenu.h"
#include "framework/Trace.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_SysBitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The plug-in mutex of plug, or null without a plug-in.
KIT_Mutex* PlugMutex(IEffectBase* plug) {
    return plug ? plug->GetMutex() : nullptr;
}

void EmptyCachesAtExit() {
    IGraphics::EmptyCaches();
}

} // namespace

IGraphics::IGraphics(IEffectBase* plug, int width, int height, int fps)
    : mPlug(plug), mWidth(width), mHeight(height), mFPS(fps > 0 ? fps : kDefaultFPS) {
    FW_TRACE();
}

IGraphics::~IGraphics() {
    FW_TRACE();
    // One control may fill both slots, or sit in the list as well: each
    // object is deleted once.
    DeleteUnlessHeld(mKeyCatcher, nullptr);
    // Passing the key catcher skips the drag receiver when both slots hold the same control.
    DeleteUnlessHeld(mDragOpReceiver, mKeyCatcher);
    DeleteControls();
    delete mDrawBitmap;
    delete mTmpBitmap;
    delete mClipView;
}

void IGraphics::PrepDraw() {
    FW_TRACE();
    // The bitmaps are replaced on each call, and a failed allocation leaves a null pointer. The
    // clip view is made only once.
    delete mDrawBitmap;
    delete mTmpBitmap;
    mDrawBitmap = new (std::nothrow) RAS_SysBitmap(mWidth, mHeight);
    mTmpBitmap = new (std::nothrow) RAS_MemBitmap(0, 0, kLineAlign);
    if (!mClipView) mClipView = new (std::nothrow) IClipBitmap();
    // The drawing layer registers the freeing of its pools at exit when it
    // makes its first context, which the draw bitmap has just done; exit
    // handlers run last registered first, so registering here empties the
    // caches (their pictures and fonts may hold drawing-layer objects) before
    // the pools go.
    static std::once_flag registered;
    // The handler is registered once per process, and only once a draw bitmap with a device
    // context exists.
    if (mDrawBitmap && mDrawBitmap->getDC())
        std::call_once(registered, [] { std::atexit(EmptyCachesAtExit); });
}

void IGraphics::DeleteControls() {
    FW_TRACE();
    // Empty(true) deletes the listed controls, so a listener among them is cleared first. A
    // listener outside the list survives.
    if (mMouseListener && mControls.Find(mMouseListener) >= 0) mMouseListener = nullptr;
    mControls.Empty(true);
}

// ---- Virtual operations ----

bool IGraphics::MeasureIText(IText* text, const char* str, IRECT* rect) {
    FW_TRACE();
    // Measuring is drawing with the measure-only flag set.
    return DrawIText(text, str, rect, true);
}

void IGraphics::Resize(int w, int h) {
    FW_TRACE();
    {
        // The control list is all that a host or the audio thread reaches
        // (SetParameterFromPlug walks it under the plug-in mutex): only its
        // emptying holds that mutex, never the new bitmaps or the rebuild.
        KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
        KIT_Mutex::ScopedLock lock(&mMutex);
        mWidth = w;
        mHeight = h;
        // The capture and mouse-over indices point into the list about to be emptied, so both are
        // reset.
        ReleaseCapture();
        mMouseOver = -1;
        DeleteControls();
    }
    {
        KIT_Mutex::ScopedLock lock(&mMutex);
        // The new bitmaps are made under mMutex only, as the earlier comment requires.
        PrepDraw();
    }
    // The plug-in rebuilds the GUI; each attach takes the plug-in mutex for
    // its own list change only.
    if (mPlug) mPlug->ResizeGraphics(w, h);
}

void IGraphics::PromptForFile(KIT_String* fileName, int action, KIT_String* dir,
                              const char* extensions) {
    FW_TRACE();
    // This version shows no dialog; it only clears the name, which reads as a cancelled dialog.
    if (fileName) fileName->Set("");
}

void IGraphics::ResourcesFolderPath(KIT_String& out) {
    FW_TRACE();
    // "/dummy.txt" is 10 characters: the folder is what precedes it. The marker
    // is only located, never read.
    static constexpr int kMarkerSuffixLength = 10;
    KIT_String tmp;
    tmp.Set("");
    ResourcePath(tmp, "dummy.txt");
    const int length = tmp.GetLength();
    // With "/res/dummy.txt" (14 characters), the folder is "/res". A path of 10 characters or
    // fewer gives "".
    if (length > kMarkerSuffixLength)
        out.Set(tmp.Get(), length - kMarkerSuffixLength);
    else
        out.Set("");
}

// ---- Control list ----

void IGraphics::AttachBackground(int id, const char* name) {
    FW_TRACE();
    // The bitmap is loaded with one frame. The control covers the bitmap's size at the origin, and
    // clobber blending overwrites whatever lies below.
    IBitmap bitmap = LoadIBitmap(id, name, 1);
    AttachBackground(new (std::nothrow)
                         IBitmapControl(mPlug, IRECT(0, 0, bitmap.W, bitmap.H), -1, &bitmap,
                                        IChannelBlend(IChannelBlend::kBlendClobber)));
}

void IGraphics::AttachPanelBackground(const IColor& color) {
    FW_TRACE();
    // The panel fills the whole editor at its current size.
    AttachBackground(new (std::nothrow) IPanelControl(mPlug, IRECT(0, 0, mWidth, mHeight), color,
                                                      IChannelBlend(IChannelBlend::kBlendNone)));
}

void IGraphics::AttachBackground(IControl* control) {
    FW_TRACE();
    if (!control) return;
    KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
    KIT_Mutex::ScopedLock lock(&mMutex);
    // Inserting at index 0 makes the control the background. The list owns it on success, and a
    // failed insert deletes it.
    if (!mControls.Insert(0, control)) delete control;
}

int IGraphics::AttachControl(IControl* control) {
    FW_TRACE();
    if (!control) return -1;
    KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
    KIT_Mutex::ScopedLock lock(&mMutex);
    // On failure the control is deleted and -1 returned; otherwise the result is its index, the
    // last one in the list.
    if (!mControls.Add(control)) {
        delete control;
        return -1;
    }
    return mControls.GetSize() - 1;
}

void IGraphics::DetachControl(IControl* control) {
    FW_TRACE();
    KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
    KIT_Mutex::ScopedLock lock(&mMutex);
    // The control leaves the list without being deleted; the caller keeps it.
    mControls.Delete(mControls.Find(control), false);
    if (mMouseListener == control) mMouseListener = nullptr;
    // Indices after the removed one moved: no capture may point past them.
    ReleaseCapture();
    mMouseOver = -1;
}

void IGraphics::DeleteUnlessHeld(IControl* control, const IControl* otherSlot) {
    FW_TRACE();
    // Deletes a control only when neither the other slot nor the list holds it.
    if (control && control != otherSlot && mControls.Find(control) < 0) delete control;
}

void IGraphics::SetKeyCatcher(IControl* control) {
    FW_TRACE();
    // Setting the same control again keeps it. Replacing it deletes the old one unless the drag
    // slot or the list still holds it.
    if (mKeyCatcher != control) DeleteUnlessHeld(mKeyCatcher, mDragOpReceiver);
    mKeyCatcher = control;
}

void IGraphics::SetDragOpReceiver(IControl* control) {
    FW_TRACE();
    if (mDragOpReceiver != control) DeleteUnlessHeld(mDragOpReceiver, mKeyCatcher);
    mDragOpReceiver = control;
}

// ---- Parameter-to-control synchronisation ----

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
    FW_TRACE();
    // The mutex is held over the whole walk so the list cannot be emptied mid-loop.
    KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    // Both forms are derived from the one given: a normalised input is turned into a plain value,
    // and a plain input into a normalised one.
    const double plain = normalized ? param->FromNormalized(value) : value;
    if (!normalized) value = param->GetNormalized(value);
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIdx() == paramIdx) {
            control->SetPlainValueFromPlug(plain);
            control->SetValueFromPlug(value);
        }
        const int aux = control->AuxParamIdx(paramIdx);
        // A non-negative result is the control's own aux slot bound to this parameter, and it gets
        // the normalised value.
        if (aux >= 0) control->SetAuxParamValueFromPlug(aux, value);
    }
}

void IGraphics::SyncControlsFromParams() {
    FW_TRACE();
    if (!mPlug) return;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        const int paramIdx = control->ParamIdx();
        if (paramIdx < 0) continue;
        double value, defaultValue, lo, hi, shape;
        {
            // The mutex is released before SetParameterFromPlug, which takes it again for its own
            // walk.
            KIT_Mutex::ScopedLock plugLock(mPlug->GetMutex());
            const IParam* param = mPlug->GetParam(paramIdx);
            if (!param) continue;
            value = param->Value();
            defaultValue = param->GetDefault();
            lo = param->GetMin();
            hi = param->GetMax();
            shape = param->GetShape();
        }
        SetParameterFromPlug(paramIdx, value, false);
        control->TakePendingValues();
        // An empty range has no position: its default is the range's start.
        const double n = hi > lo ? (defaultValue - lo) / (hi - lo) : 0.0;
        // The default is placed as a control position: the fraction of the range raised to
        // 1/shape. With range 0..10, default 2.5 and shape 2, that is sqrt(0.25) = 0.5.
        control->SetDefaultValue(std::pow(n, 1.0 / shape));
    }
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue) {
    FW_TRACE();
    KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
    IControl* control = mControls.Get(controlIdx);
    if (control) control->SetValueFromPlug(normalizedValue);
}

void IGraphics::SetAllControlsDirty() {
    FW_TRACE();
    // SetDirty(false) only marks each control for redraw; no values are sent.
    for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->SetDirty(false);
}

void IGraphics::SetStrictDrawing(bool strict) {
    FW_TRACE();
    mStrict = strict;
    // Changing the drawing mode redraws everything once.
    SetAllControlsDirty();
}

void IGraphics::HideControl(int paramIdx, bool hide) {
    FW_TRACE();
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->Hide(hide);
}

void IGraphics::GrayOutControl(int paramIdx, bool gray) {
    FW_TRACE();
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->GrayOut(gray);
}

void IGraphics::ClampControl(int paramIdx, double lo, double hi, bool normalized) {
    FW_TRACE();
    if (!normalized) {
        const IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
        if (!param) return;
        // Plain bounds are normalised first; an unknown parameter leaves the controls unclamped.
        lo = param->GetNormalized(lo);
        hi = param->GetNormalized(hi);
    }
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->Clamp(lo, hi);
}

void IGraphics::SetControlFromUserInput(int paramIdx, double normalizedValue) {
    FW_TRACE();
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx)
            mControls.Get(i)->SetValueFromUserInput(normalizedValue);
}

void IGraphics::AssignParamNameToolTips() {
    FW_TRACE();
    if (!mPlug) return;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        const IParam* param = mPlug->GetParam(control->ParamIdx());
        // Only controls whose index names a parameter get a tooltip; the others keep theirs.
        if (param) control->SetTooltip(param->GetName());
    }
}

void IGraphics::SetLastClickedParam(int x, int y) {
    FW_TRACE();
    const IControl* control = mControls.Get(GetMouseControlIdx(x, y));
    // A click on empty space leaves the last clicked parameter unchanged.
    if (control) mLastClickedParam = control->ParamIdx();
}

int IGraphics::GetLastClickedParam() {
    FW_TRACE();
    const int idx = mLastClickedParam;
    // The value is read once: later calls give -1 until another click is recorded.
    mLastClickedParam = -1;
    return idx;
}

// ---- Events ----

void IGraphics::ReleaseCapture() {
    FW_TRACE();
    mMouseCapture = -1;
    mMouseX = mMouseY = -1;
}

void IGraphics::ClearMouseCapture() {
    FW_TRACE();
    ReleaseCapture();
}

int IGraphics::GetMouseControlIdx(int x, int y, bool mouseOver) {
    FW_TRACE();
    // While a control is captured, every position maps to it, even outside its rectangle.
    if (mMouseCapture >= 0) return mMouseCapture;
    for (int i = mControls.GetSize() - 1; i >= 0; --i) {
        IControl* control = mControls.Get(i);
        if (control->IsHidden() || control->IgnoresMouse()) continue;
        // Grayed controls are skipped, except in the mouse-over search when the control asks to
        // get mouse-over while grayed.
        if (control->IsGrayed() && !(mouseOver && control->GetMOWhenGrayed())) continue;
        if (control->IsHit(x, y)) return i;
    }
    return -1;
}

void IGraphics::EndGesture() {
    FW_TRACE();
    if (mGestureParam >= 0 && mPlug) mPlug->EndInformHostOfParamChange(mGestureParam);
    mGestureParam = -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // The listener sees every press first, whether or not a control is hit.
    if (mMouseListener) mMouseListener->OnMouseDown(x, y, mod);
    // A press whose release never came still ends its gesture.
    EndGesture();
    ReleaseCapture();
    const int idx = GetMouseControlIdx(x, y);
    if (idx < 0) return;
    IControl* control = mControls.Get(idx);
    // Pending values are taken first, so the control acts on the latest value.
    control->TakePendingValues();
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    const int paramIdx = control->ParamIdx();
    // A gesture starts only for a control bound to an existing parameter.
    if (mPlug && mPlug->GetParam(paramIdx)) {
        mPlug->BeginInformHostOfParamChange(paramIdx);
        mGestureParam = paramIdx;
    }
    control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mMouseListener) mMouseListener->OnMouseUp(x, y, mod);
    // The index is read before the capture is released, so the release goes to the pressed control
    // even when the mouse has left it.
    const int idx = GetMouseControlIdx(x, y);
    ReleaseCapture();
    IControl* control = mControls.Get(idx);
    if (control) {
        control->TakePendingValues();
        control->OnMouseUp(x, y, mod);
    }
    // The host hears the end of the gesture it heard begin, and only that:
    // a release that was not preceded by a press on a bound control (a press
    // elsewhere, a double click taken as a press) ends nothing.
    EndGesture();
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IControl* control = mControls.Get(mMouseCapture);
    // Without a capture or without movement, nothing happens. Otherwise the deltas are taken from
    // the last position: from (10,10) to (13,8) gives 3 and -2.
    if (!control || (x == mMouseX && y == mMouseY)) return;
    const int dX = x - mMouseX;
    const int dY = y - mMouseY;
    mMouseX = x;
    mMouseY = y;
    control->TakePendingValues();
    control->OnMouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mMouseListener) mMouseListener->OnMouseDblClick(x, y, mod);
    EndGesture();
    ReleaseCapture();
    const int idx = GetMouseControlIdx(x, y);
    IControl* control = mControls.Get(idx);
    if (!control) return false;
    control->TakePendingValues();
    // A control that does not take a double click as a press gets OnMouseDblClick, is not
    // captured, and false is returned.
    if (!control->MouseDblAsSingleClick()) {
        control->OnMouseDblClick(x, y, mod);
        return false;
    }
    mMouseCapture = idx;
    mMouseX = x;
    mMouseY = y;
    // No gesture begins here, so the following release ends none.
    control->OnMouseDown(x, y, mod);
    return true;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* mod, double delta) {
    FW_TRACE();
    if (mMouseListener) mMouseListener->OnMouseWheel(x, y, mod, delta);
    IControl* control = mControls.Get(GetMouseControlIdx(x, y));
    if (!control) return;
    control->TakePendingValues();
    control->OnMouseWheel(x, y, mod, delta);
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // With mouse-over handling off, nothing is tracked and false is returned.
    if (!mHandleMouseOver) return false;
    if (mMouseListener) mMouseListener->OnMouseOver(x, y, mod);
    const int idx = GetMouseControlIdx(x, y, true);
    if (idx >= 0) {
        mMouseX = x;
        mMouseY = y;
        mControls.Get(idx)->OnMouseOver(x, y, mod);
        IControl* previous = mControls.Get(mMouseOver);
        // Only a move onto a different control sends OnMouseOut to the old one. A move onto empty
        // space just resets mMouseOver.
        if (previous && mMouseOver != idx) previous->OnMouseOut();
    }
    mMouseOver = idx;
    return true;
}

void IGraphics::OnMouseOut() {
    FW_TRACE();
    if (mMouseListener) mMouseListener->OnMouseOut();
    // Every control hears it, not only the one under the mouse.
    for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->OnMouseOut();
    mMouseOver = -1;
}

bool IGraphics::OnKeyDown(int x, int y, int key) {
    FW_TRACE();
    const int idx = GetMouseControlIdx(x, y);
    // The background (index 0) never takes keys.
    if (idx > 0 && mControls.Get(idx)->OnKeyDown(x, y, key)) return true;
    // The key catcher gets keys that the hovered control declined or that hit nothing.
    return mKeyCatcher ? mKeyCatcher->OnKeyDown(x, y, key) : false;
}

void IGraphics::ForwardDragOp(int operation) {
    FW_TRACE();
    if (mDragOpReceiver) mDragOpReceiver->OnDragOp(operation);
}

// ---- Redraw ----

void IGraphics::TakePendingValues() {
    FW_TRACE();
    for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->TakePendingValues();
}

bool IGraphics::IsDirty(IRECT* rect) {
    FW_TRACE();
    // Pending values are taken first so that dirtiness reflects them. rect grows to the union of
    // the dirty controls' rectangles.
    TakePendingValues();
    bool dirty = false;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (!control->IsDirty()) continue;
        if (rect) rect->Union(control->GetRECT());
        dirty = true;
    }
    // The idle pass runs every second call: the tick goes 0 to 1 without idling, then idles and is
    // reset.
    if (mIdleTicks++ >= 1) {
        for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->OnGUIIdle();
        mIdleTicks = 0;
    }
    return dirty;
}

void IGraphics::DrawControl(IControl* control) {
    FW_TRACE();
    // A control outside the current draw area is neither drawn nor cleaned, and stays dirty.
    if (!control->GetRECT().Intersects(mDrawRECT)) return;
    // A hidden control has nothing to draw, but the area below it has just
    // been drawn: left dirty, it would redraw its area on every pass.
    if (!control->IsHidden()) control->Draw(this);
    control->SetClean();
}

bool IGraphics::Draw(const IRECT* rect) {
    FW_TRACE();
    if (!rect) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    const int n = mControls.GetSize();
    // An empty list draws nothing and reports success.
    if (n == 0) return true;
    TakePendingValues();
    IControl* background = mControls.Get(0);
    if (mStrict) {
        // Everything visible that meets the area draws, dirty or not.
        mDrawRECT = *rect;
        for (int i = 0; i < n; ++i) DrawControl(mControls.Get(i));
    } else if (background->IsDirty()) {
        mDrawRECT = background->GetRECT();
        for (int i = 0; i < n; ++i) {
            IControl* control = mControls.Get(i);
            if (i == 0 || !control->IsHidden()) {
                control->Draw(this);
                control->SetClean();
            }
        }
    } else {
        // Otherwise each dirty control from index 1 up redraws the visible controls that meet its
        // rectangle, in list order, so overlaps stack as usual.
        for (int i = 1; i < n; ++i) {
            IControl* dirty = mControls.Get(i);
            if (!dirty->IsDirty()) continue;
            mDrawRECT = dirty->GetRECT();
            for (int j = 0; j < n; ++j) {
                IControl* control = mControls.Get(j);
                if (control->IsHidden()) continue;
                if (j == i || control->GetRECT().Intersects(mDrawRECT)) control->Draw(this);
            }
            dirty->SetClean();
        }
    }
    // Overlays are drawn even when the screen copy failed; true only when both succeed.
    bool ok = DrawScreen(rect, false);
    return DrawOverlays(rect) && ok;
}

bool IGraphics::DrawOverlays(const IRECT* rect) {
    FW_TRACE();
    bool ok = true;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        RAS_IBitmap* overlay = control->GetOverlayBitmap();
        if (!overlay) continue;
        RAS_IBitmap* drawBitmap = mDrawBitmap;
        // Each overlay becomes the draw bitmap for its own copy to the screen, and the draw bitmap
        // is put back afterwards.
        mDrawBitmap = overlay;
        ok = DrawScreen(&control->GetRECT(), true) && ok;
        mDrawBitmap = drawBitmap;
    }
    return ok;
}

// ---- Prompts ----

void IGraphics::PromptUserInput(IControl* control, IParam* param, IRECT* rect) {
    FW_TRACE();
    if (!control || !param || !rect) return;
    const int type = param->Type();
    const int nTexts = param->GetNumDisplayTexts();
    char current[IParam::kTextSize * 2];
    {
        // The value may change on a host thread; the menu and entry show
        // the value of one moment. Never held while the prompt is open.
        KIT_Mutex::ScopedLock plugLock(PlugMutex(mPlug));
        const bool menu = type == IParam::kTypeEnum || (type == IParam::kTypeBool && nTexts > 0);
        // The menu flag asks for the display text as a menu would show it; the check marks below
        // compare against this text.
        param->GetDisplayForHost(param->Value(), false, current, sizeof current, menu);
    }
    if (type == IParam::kTypeEnum || (type == IParam::kTypeBool && nTexts > 0)) {
        IPopupMenu menu;
        for (int i = 0; i < nTexts; ++i) {
            const char* text = param->GetDisplayTextAtIndex(i, nullptr);
            // The item whose text equals the current display is checked.
            menu.AddItem(text, -1, std::strcmp(text, current) == 0 ? IPopupMenuItem::kChecked : 0);
        }
        const IPopupMenu* chosen = CreateIPopupMenu(&menu, rect);
        // A menu closed without a pick, or an index the menu does not have,
        // changes nothing.
        const int item = chosen ? chosen->GetChosenItemIdx() : -1;
        // The menu index is used as the plain value and normalised before it is set.
        if (item >= 0 && item < nTexts) control->SetValueFromUserInput(param->GetNormalized(item));
        return;
    }
    // Every other type gets a text entry prefilled with the current display.
    CreateTextEntry(control, control->GetText(), rect, current, param);
}

void IGraphics::SetFromStringAfterPrompt(IControl* control, IParam* param, const char* text) {
    FW_TRACE();
    if (!control || !param || !text) return;
    double value;
    const int type = param->Type();
    if (type == IParam::kTypeBool || type == IParam::kTypeEnum) {
        int found = 0;
        // Text that matches no display text sets index 0.
        if (!param->FindDisplayTextValue(text, &found)) found = 0;
        value = found;
    } else {
        // atof gives 0 for text that is not a number. A parameter that shows its value negated
        // gets the sign flipped back.
        value = std::atof(text);
        if (param->GetNegateDisplay()) value = -value;
    }
    control->SetValueFromUserInput(param->GetNormalized(value));
}
