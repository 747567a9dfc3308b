#pragma once
// A line of text in the control's style: captions and the version text.
// [GUI thread], as every control (IControl.h).
#include "framework/IControl.h"
#include "toolkit/KIT_String.h"

class ITextControl : public IControl {
public:
    // No parameter, blend {0, 1.0}. text and str are copied; null text keeps
    // the default style, null str is the empty text.
    ITextControl(IEffectBase* plug, const IRECT& rect, const IText* text, const char* str);

    // [GUI thread] The text in the rect (nothing for an empty text); false
    // when the style's font cannot be made.
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    // [GUI thread] may allocate. Replaces the text and redraws it when it
    // changed.
    void SetTextFromPlug(const char* str);
    // Never null.
    const char* GetTextString() const { return mStr.Get(); }

protected:
    KIT_String mStr;
};
