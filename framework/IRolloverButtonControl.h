#pragma once
// A picture button that lights up under the mouse and colours a linked text
// control: the normal colour while its value is at most 0.5, the highlight
// colour above.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"
#include "framework/IColor.h"

class IRolloverButtonControl : public IBitmapControl {
public:
    // linked: the text control to colour (not owned; may be null).
    // toggle: a click on a lit button turns it off again.
    IRolloverButtonControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                           IControl* linked, const IColor& normal, const IColor& highlight,
                           bool toggle);

    // value = max(value, 0.5), redrawn.
    void OnMouseOver(int x, int y, IMouseMod* mod) override;
    // value 0 unless it was above 0.5, redrawn.
    void OnMouseOut() override;
    // The IControl behaviour; then, unless alt is held: a toggle at a value
    // above 0.5 goes to 0 with the normal colour, anything else to 1 with
    // the highlight colour (as a user input).
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    // As IBitmapControl, and the linked control takes the colour of the value.
    bool Draw(IGraphics* graphics) override;

protected:
    // Gives the linked control colour (redrawn when it changed).
    void ColourLinked(const IColor& colour);

    IControl* mLinked;
    IColor mNormal;
    IColor mHighlight;
    bool mToggle;
};
