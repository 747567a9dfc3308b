#pragma once
// Base of every editor element: a rectangle, an optional bound parameter, a
// normalised value in [0, 1], a text style and a blend, drawn into the
// graphics context and driven by the mouse and key events it dispatches.
//
// Threads: everything runs on the GUI thread except SetValueFromPlug and
// SetAuxParamValueFromPlug, which the host or audio thread may call while
// the GUI draws. They only hand the value over through atomics; the GUI
// thread applies it at its next TakePendingValues (the graphics context
// calls it before every dirty check, drawing and mouse event), so the
// value, the dirty flag and every other field stay the GUI thread's alone.
// Draw runs under the graphics context's mutex, where the plug-in mutex may
// not be taken: a control shows its own value (FromNormalized of the bound
// parameter gives it in the parameter's units, as the parameter would hold
// it; SetPlainValueFromPlug hands over the plug-in's exact value), never the
// parameter's, which a host thread may be changing.
#include "framework/IChannelBlend.h"
#include "framework/IMouseMod.h"
#include "framework/IRECT.h"
#include "framework/IText.h"
#include "toolkit/KIT_String.h"
#include "toolkit/KIT_TypedBuf.h"

#include <atomic>
#include <cstdint>

class IEffectBase;
class IGraphics;
class RAS_IBitmap;

class IControl {
public:
    // A parameter besides the bound one that the control also shows or edits.
    // The pending fields carry a value from the host thread (see the header
    // comment); they are accessed only through atomic builtins.
    struct AuxParam {
        double mValue;
        int mParamIdx;
        int mPending; // 1 while mPendingValue waits for the GUI thread
        double mPendingValue;
    };

    // A double click arriving at most this long after the previous mouse
    // down resets the value to the default.
    static constexpr uint64_t kDoubleClickMs = 250;
    // Size of the value prompt of a parameter without display texts.
    static constexpr int kPromptWidth = 90;
    static constexpr int kPromptHeight = 16;

    // plug: the owning plug-in (not owned; may be null in tests). paramIdx:
    // the bound parameter, -1 for none.
    IControl(IEffectBase* plug, const IRECT& rect, int paramIdx = -1,
             const IChannelBlend& blend = IChannelBlend());
    virtual ~IControl();
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // ---- Virtual operations [GUI thread unless said otherwise] ----

    // Remembers the time; alt with a default resets the value to it (and
    // pushes it to the plug-in); the right button then opens the value prompt.
    virtual void OnMouseDown(int x, int y, IMouseMod* mod);
    virtual void OnMouseUp(int x, int y, IMouseMod* mod) {}
    virtual void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {}
    // Within kDoubleClickMs of the last mouse down: reset to the default
    // (when there is one); later: an ordinary mouse down.
    virtual void OnMouseDblClick(int x, int y, IMouseMod* mod);
    virtual void OnMouseWheel(int x, int y, IMouseMod* mod, double delta) {}
    // True when the key was handled.
    virtual bool OnKeyDown(int x, int y, int key) { return false; }
    virtual void OnMouseOver(int x, int y, IMouseMod* mod) {}
    virtual void OnMouseOut() {}
    // Draws into graphics, clipped by it to its draw rectangle; true on success.
    virtual bool Draw(IGraphics* graphics) = 0;
    // A bitmap the context puts on screen over this control after drawing, or
    // null (every control of the family returns null).
    virtual RAS_IBitmap* GetOverlayBitmap() = 0;
    // A second hook every control class must provide; nothing calls it, and
    // every control of the family implements it as doing nothing.
    virtual void OnHook() = 0;
    virtual void OnDragOp(int operation) {}

    // [any thread] no allocation, no locks. Hands a normalised value from the
    // plug-in to the GUI thread; the last value before a pick-up wins.
    virtual void SetValueFromPlug(double value);
    // [any thread] no allocation, no locks. The same value in the bound
    // parameter's own units, handed over just before SetValueFromPlug, for
    // controls that show it as text (the normalised value does not always
    // map back to the exact value). The default ignores it.
    virtual void SetPlainValueFromPlug(double plainValue) {}
    // A value chosen by the user (menu, text entry): stored, clamped, pushed
    // to the plug-in and redrawn when it differs.
    virtual void SetValueFromUserInput(double value);
    // A value that another control decides, shown only: stored, clamped and
    // redrawn when it differs, never pushed to the plug-in, so it may be
    // called from a Draw (see the header comment).
    void SetValueForDisplay(double value);
    virtual void TextFromTextEntry(const char* text) {}
    virtual void Hide(bool hide);
    // A greyed control draws at a quarter weight and takes no mouse events.
    virtual void GrayOut(bool gray);
    virtual void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
    virtual bool IsHit(int x, int y) { return mTargetRect.Contains(x, y); }
    // Clamps the value into the clamp range (clamp low wins when the range is
    // reversed: a value below it takes it, any other the clamp high), marks
    // the control dirty and, with pushParamToPlug, sends the value to the
    // bound parameter through the plug-in's SetParameterFromGUI (nothing for
    // a control without an existing parameter).
    virtual void SetDirty(bool pushParamToPlug = true);
    // After drawing: stays dirty for one more pass when a change arrived
    // while it drew.
    virtual void SetClean();
    virtual bool IsDirty() { return mDirty; }
    // Every second redraw-timer pass.
    virtual void OnGUIIdle() {}
    // [any thread] no allocation, no locks. Like SetValueFromPlug for aux
    // entry auxIndex (ignored when out of range).
    virtual void SetAuxParamValueFromPlug(int auxIndex, double value);

    // ---- Non-virtual members [GUI thread] ----

    // Applies the values handed over by SetValueFromPlug and
    // SetAuxParamValueFromPlug: the first value, clamped, becomes the default
    // too (without a redraw) while there is none; a changed value is clamped and
    // redrawn, never pushed back to the plug-in. Values that are not finite
    // are dropped.
    void TakePendingValues();

    const IRECT& GetRECT() const { return mRect; }
    const IRECT& GetTargetRECT() const { return mTargetRect; }
    void SetTargetArea(const IRECT& rect) { mTargetRect = rect; }
    int ParamIdx() const { return mParamIdx; }
    double GetValue() const { return mValue; }
    // -1 while the control has no default.
    double GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(double value) { mDefaultValue = value; }
    bool IsHidden() const { return mHide; }
    bool IsGrayed() const { return mGrayed; }
    bool IgnoresMouse() const { return mIgnoreMouse; }
    bool GetMOWhenGrayed() const { return mMOWhenGrayed; }
    void SetMOWhenGrayed(bool allow) { mMOWhenGrayed = allow; }
    bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
    void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
    void DisablePrompt(bool disable) { mDisablePrompt = disable; }
    void Clamp(double lo, double hi) {
        mClampLo = lo;
        mClampHi = hi;
    }
    IText* GetText() { return &mText; }
    void SetText(const IText& text) { mText = text; }
    int GetTextEntryLength() const { return mTextEntryLength; }
    void SetTextEntryLength(int length) { mTextEntryLength = length; }
    const IChannelBlend& GetBlend() const { return mBlend; }
    const char* GetTooltip() const { return mTooltip.Get(); }
    void SetTooltip(const char* text) { mTooltip.Set(text ? text : ""); }
    IEffectBase* GetPlug() const { return mPlug; }

    // [construction, before the control is attached] may allocate. False when
    // the entry could not be stored.
    bool AddAuxParam(int paramIdx, double value);
    // Null when index is out of range.
    AuxParam* GetAuxParam(int index);
    int NAuxParams() const { return mAuxParams.GetSize(); }
    // Position of the first entry for paramIdx, -1 when none.
    int AuxParamIdx(int paramIdx) const;
    // SetParameterFromGUI of every entry's value, in order.
    void SetAllAuxParamsFromGUI();

    // The value prompt of a right click: nothing without an existing bound
    // parameter, a graphics context, or while prompts are disabled (the
    // default). Parameters with display texts are prompted in the control's
    // rect, others in a kPromptWidth x kPromptHeight rect centred on it.
    void PromptUserInput();
    void PromptUserInput(const IRECT& rect);

protected:
    // The common tail of the two prompts; rect null: the centred rect.
    void Prompt(const IRECT* rect);
    // The value into the clamp range, clamp low winning (see SetDirty).
    void ClampValue();
    // A changed value: stored, marked dirty (pushed with pushParamToPlug,
    // see SetDirty) and redrawn once more after a draw under way.
    void StoreValue(double value, bool pushParamToPlug);
    // SetValueFromPlug's rule, on the GUI thread.
    void ApplyValueFromPlug(double value);
    void ResetToDefault();

    int mTextEntryLength = 8;
    IText mText;
    IEffectBase* mPlug;
    IRECT mRect;
    IRECT mTargetRect;
    int mParamIdx;
    KIT_TypedBuf<AuxParam> mAuxParams;
    double mValue = 0.0;
    double mDefaultValue = -1.0;
    double mClampLo = 0.0;
    double mClampHi = 1.0;
    bool mDirty = true; // every new control draws once
    bool mHide = false;
    bool mGrayed = false;
    bool mRedraw = false;
    bool mDisablePrompt = true;
    bool mDblAsSingleClick = false;
    bool mMOWhenGrayed = false;
    bool mIgnoreMouse = false;
    IChannelBlend mBlend;
    IControl* mValDisplayControl = nullptr;
    IControl* mNameDisplayControl = nullptr;
    KIT_String mTooltip;
    uint64_t mLastMouseDownMs = 0;

private:
    std::atomic<double> mPendingValue{0.0};
    std::atomic<bool> mPending{false};
};
