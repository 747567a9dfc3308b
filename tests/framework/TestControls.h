#pragma once
// Controls and a clock for the GUI tests: a control that records the events
// it receives into a shared log and fills its rect with its colour when
// drawn, and a replaceable millisecond clock the tests set.
#include "framework/IControl.h"
#include "framework/IGraphics.h"
#include "toolkit/CurrentTimeMs.h"

#include <string>
#include <vector>

class RecordingControl : public IControl {
public:
    RecordingControl(IEffectBase* plug, const IRECT& rect, int paramIdx = -1,
                     std::vector<std::string>* log = nullptr, const char* name = "c",
                     const IColor& color = COLOR_RED)
        : IControl(plug, rect, paramIdx), mLog(log), mName(name), mColor(color) {}

    void OnMouseDown(int x, int y, IMouseMod* mod) override {
        Log("down", x, y);
        IControl::OnMouseDown(x, y, mod);
    }
    void OnMouseUp(int x, int y, IMouseMod* mod) override { Log("up", x, y); }
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override { Log("drag", dX, dY); }
    void OnMouseDblClick(int x, int y, IMouseMod* mod) override {
        Log("dbl", x, y);
        IControl::OnMouseDblClick(x, y, mod);
    }
    void OnMouseWheel(int x, int y, IMouseMod* mod, double delta) override { Log("wheel", x, y); }
    bool OnKeyDown(int x, int y, int key) override {
        Log("key", key, 0);
        return mHandlesKeys;
    }
    void OnMouseOver(int x, int y, IMouseMod* mod) override { Log("over", x, y); }
    void OnMouseOut() override { Log("out", 0, 0); }
    void OnGUIIdle() override { ++mIdles; }
    bool Draw(IGraphics* graphics) override {
        ++mDraws;
        return graphics->FillIRect(&mColor, &mRect, nullptr);
    }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    void SetValue(double value) { mValue = value; }

    bool mHandlesKeys = false;
    int mDraws = 0;
    int mIdles = 0;

private:
    void Log(const char* what, int a, int b) {
        if (mLog)
            mLog->push_back(mName + " " + what + " " + std::to_string(a) + " " + std::to_string(b));
    }

    std::vector<std::string>* mLog;
    std::string mName;
    IColor mColor;
};

// Installs a clock the test steps by hand; the system clock comes back when
// it goes out of scope.
class ManualClock {
public:
    ManualClock() {
        sNow = 1000000;
        SetCurrentTimeMsSource([] { return sNow; });
    }
    ~ManualClock() { SetCurrentTimeMsSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(uint64_t ms) { sNow = ms; }
    void Advance(uint64_t ms) { sNow += ms; }

private:
    static inline uint64_t sNow = 0;
};
