/*
 * Keeps its own copy of a text and draws it one character cell at a time from a picture font,
 * placed by the style's alignment and wrapped onto further lines when asked.
 */
#include "framework/IBitmapTextControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

#include <cstdlib>
#include <cstring>

IBitmapTextControl::IBitmapTextControl(IEffectBase* plug, const IRECT& rect, const IBitmap* font,
                                       const char* text, const IText* style, int charWidth,
                                       int charHeight, int gap, bool vCentre, bool wrap)
    : IControl(plug, rect), mFont(IBitmapControl::CopyOf(font)), mCharWidth(charWidth),
      mCharHeight(charHeight), mGap(gap), mVCentre(vCentre), mWrap(wrap) {
    FW_TRACE();
    if (style) mText = *style;
    mStr = strdup(text ? text : ""); // null when out of memory: drawn as empty
}

IBitmapTextControl::~IBitmapTextControl() {
    FW_TRACE();
    std::free(mStr);
}

bool IBitmapTextControl::SetTextFromPlug(const char* text) {
    FW_TRACE();
    if (!text) text = "";
    // An equal text keeps the stored copy and asks for no redraw.
    if (mStr && std::strcmp(mStr, text) == 0) return true;
    // The copy is made before the old text is freed, so a failed strdup leaves the old text in
    // place.
    char* copy = strdup(text);
    if (!copy) return false;
    std::free(mStr);
    mStr = copy;
    SetDirty(false);
    mRedraw = true;
    return true;
}

bool IBitmapTextControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    const int n = mStr ? int(std::strlen(mStr)) : 0;
    const int width = mRect.W(), cw = mCharWidth, ch = mCharHeight;
    if (n == 0 || width <= 0 || cw <= 0) return true;

    // Centred: T 10, B 50, ch 20 gives y = 10 + (50 - 20 - 10) / 2 = 20.
    const int y = mVCentre ? mRect.T + (mRect.B - ch - mRect.T) / 2 : mRect.T;
    const long long lineWidth = (long long)cw * n;
    int startX = mRect.L;
    // Alignment uses cw * n and leaves gaps out; far with R 200, cw 10 and n 5 gives startX 150.
    if (mText.mAlign == IText::kAlignFar)
        startX = int(mRect.R - lineWidth);
    else if (mText.mAlign == IText::kAlignCenter)
        startX = int(mRect.L + (mRect.R - lineWidth - mRect.L) / 2);

    // Without wrap, one line of width / cw characters and the rest dropped; with wrap, width 100,
    // cw 10 and n 25 give 3 lines of 10.
    int lines = 1, perLine = width / cw;
    if (mWrap && lineWidth > width)
        lines = int(lineWidth / width) + 1;
    else if (mWrap)
        perLine = n;
    if (perLine <= 0) return true; // not one character fits

    bool ok = true;
    int c = 0;
    for (int line = 0; line < lines && c < n; ++line) {
        int x = startX;
        for (int j = 0; j < perLine && c < n; ++j, ++c) {
            const IRECT cell(x, y + ch * line, x + cw, y + ch * (line + 1));
            // The blank (32) maps to frame 1; bytes are read unsigned.
            const int frame = static_cast<unsigned char>(mStr[c]) - 31;
            // Later cells are still drawn after a failure.
            ok = graphics->DrawBitmap(&mFont, &cell, frame, &mBlend) && ok;
            x += cw + mGap;
        }
    }
    return ok;
}
