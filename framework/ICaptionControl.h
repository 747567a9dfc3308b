#pragma once
// The value read-out of a parameter: its display string, and its label when
// asked; a click opens the value prompt (when prompts are enabled).
// [GUI thread], as every control (IControl.h), except the value hand-overs.
#include "framework/ITextControl.h"

#include <atomic>

class ICaptionControl : public ITextControl {
public:
    // Size of the read-out text buffer, label included.
    static constexpr int kReadoutSize = 128;

    ICaptionControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IText* text,
                    bool showParamLabel);

    // [GUI thread] The read-out (FormatReadout), drawn as ITextControl.
    bool Draw(IGraphics* graphics) override;
    // The IControl behaviour (which prompts for a right click), then the
    // value prompt for a left click: one prompt per click.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDblClick(int x, int y, IMouseMod* mod) override;
    // [any thread] no allocation, no locks. Kept for the read-out.
    void SetPlainValueFromPlug(double plainValue) override;

    // [GUI thread] The text Draw shows ("" without a parameter): the
    // parameter's display string (its display text where it has one) and,
    // when the label is shown, " " and its display label, both of the value
    // the control shows, never of the parameter's own value, which a host
    // thread may be changing. That value is the one the plug-in handed over
    // while it still maps to the control's normalised value, else the value
    // the parameter takes from the normalised value (SetNormalized), so the
    // read-out says what the host's display string of the parameter says.
    // out holds kReadoutSize bytes.
    void FormatReadout(char* out) const;

protected:
    bool mShowParamLabel;

private:
    // The last value in the parameter's units from the plug-in; NaN: none.
    std::atomic<double> mPlainValue;
};
