#pragma once
// An invisible area that opens a web address when clicked.
// [GUI thread], as every control (IControl.h).
#include "framework/IControl.h"

class IURLControl : public IControl {
public:
    // Bytes of each stored text with its NUL; longer texts are cut.
    static constexpr int kTextSize = 256;

    // url, fallback (opened when url fails) and errorMessage (shown by the
    // platform on failure) are copied; null as empty.
    IURLControl(IEffectBase* plug, const IRECT& rect, const char* url, const char* fallback = "",
                const char* errorMessage = "");

    // Unless alt is held: IGraphics::OpenURL of the address, then of the
    // fallback (when there is one) if that failed.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    const char* GetURL() const { return mURL; }

protected:
    char mURL[kTextSize];
    char mFallback[kTextSize];
    char mErrorMessage[kTextSize];
};
