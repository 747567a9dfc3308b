#pragma once
// Text written with a picture font: one picture frame per character, the
// blank (code 32) being frame 1.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IControl.h"

class IBitmapTextControl : public IControl {
public:
    // font: the picture font (frames charWidth x charHeight); text copied
    // (null as empty); style: its alignment places the line (null: centred).
    // gap: pixels between characters. vCentre: centred vertically in rect,
    // else at its top. wrap: lines too wide for rect continue below.
    IBitmapTextControl(IEffectBase* plug, const IRECT& rect, const IBitmap* font, const char* text,
                       const IText* style, int charWidth, int charHeight, int gap = 0,
                       bool vCentre = false, bool wrap = false);
    ~IBitmapTextControl() override;

    // Each character in its cell as frame (code - 31). Nothing for an empty
    // text, a rect without width or characters without width.
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    // [GUI thread] allocates. Replaces the text (redrawn when it changed);
    // false when it could not be stored (the old text stays).
    bool SetTextFromPlug(const char* text);
    // Never null.
    const char* GetTextString() const { return mStr ? mStr : ""; }

private:
    char* mStr = nullptr; // owned, from strdup
    IBitmap mFont;
    int mCharWidth;
    int mCharHeight;
    int mGap;
    bool mVCentre;
    bool mWrap;
};
