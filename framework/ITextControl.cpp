/*
 * Draws a string in a text style and lets the plug-in replace it; the string is copied into mStr,
 * so callers need not keep theirs.
 */
#include "framework/ITextControl.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

#include <cstring>

ITextControl::ITextControl(IEffectBase* plug, const IRECT& rect, const IText* text, const char* str)
    : IControl(plug, rect, -1, IChannelBlend()) {
    FW_TRACE();
    if (text) mText = *text;
    mStr.Set(str ? str : "");
}

bool ITextControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    if (mStr.GetLength() == 0) return true;
    IRECT rect = mRect; // the context may align a rect it is given
    return graphics->DrawIText(&mText, mStr.Get(), &rect);
}

void ITextControl::SetTextFromPlug(const char* str) {
    FW_TRACE();
    if (!str) str = "";
    // An equal text returns early, so repeated calls with the same string cause no redraw.
    if (std::strcmp(str, mStr.Get()) == 0) return;
    mStr.Set(str);
    SetDirty(false);
    mRedraw = true;
}
