#pragma once
// The value read-out of a parameter: its display string, and its label when
// asked; a click opens the value prompt (when prompts are enabled).
// [GUI thread], as every control (IControl.h).
#include "framework/ITextControl.h"

class ICaptionControl : public ITextControl {
public:
    // Size of the read-out text buffer, label included.
    static constexpr int kReadoutSize = 128;

    ICaptionControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IText* text,
                    bool showParamLabel);

    // [GUI thread] The parameter's display string of its current value (its
    // display text where it has one), then " " and its display label when
    // the label is shown; drawn as ITextControl. Reads the parameter without
    // the plug-in mutex: the context holds its own while it draws, and the
    // lock order forbids taking the plug-in's after it.
    bool Draw(IGraphics* graphics) override;
    // The IControl behaviour (which prompts for a right click), then the
    // value prompt for a left click: one prompt per click.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDblClick(int x, int y, IMouseMod* mod) override;

    // The text Draw shows for the parameter's current value ("" without a
    // parameter); out holds kReadoutSize bytes.
    void FormatReadout(char* out) const;

protected:
    bool mShowParamLabel;
};
