/*
 * Stores copies of an address, a fallback address and an error text, and opens them through the
 * GUI on a click. snprintf cuts each copy to its array, so longer texts are truncated rather than
 * overrun.
 */
#include "framework/IURLControl.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

#include <cstdio>

IURLControl::IURLControl(IEffectBase* plug, const IRECT& rect, const char* url,
                         const char* fallback, const char* errorMessage)
    : IControl(plug, rect) {
    FW_TRACE();
    std::snprintf(mURL, sizeof mURL, "%s", url ? url : "");
    std::snprintf(mFallback, sizeof mFallback, "%s", fallback ? fallback : "");
    std::snprintf(mErrorMessage, sizeof mErrorMessage, "%s", errorMessage ? errorMessage : "");
}

void IURLControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mod && mod->A) return;
    IGraphics* graphics = mPlug ? mPlug->GetGUI() : nullptr;
    // Nothing happens without a GUI or with an empty address.
    if (!graphics || !mURL[0]) return;
    if (!graphics->OpenURL(mURL, mErrorMessage) && mFallback[0])
        graphics->OpenURL(mFallback, mErrorMessage);
}
