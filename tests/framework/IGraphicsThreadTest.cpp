// A host thread sets parameters, as the host adapter does, while the GUI
// thread redraws and drags a knob and draws a read-out with its label:
// clean under ThreadSanitizer, no deadlock, and the editor ends up showing
// the host's last values.
#include "TestControls.h"
#include "TestEffect.h"

#include "framework/ICaptionControl.h"
#include "framework/IGraphicsFolder.h"
#include "raster/RAS_IBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

TEST(IGraphicsThreads, HostThreadSetsParametersWhileTheEditorRedraws) {
    constexpr int kParams = 8;
    constexpr int kHostSteps = 4000;
    TestEffect plug("1-1-0", kParams);
    constexpr int kReadoutParam = 3;
    for (int i = 0; i < kParams; ++i) plug.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.0001);
    // The read-out's parameter has a label and, at one value, a display text
    // that replaces it.
    plug.GetParam(kReadoutParam)->InitInt("n", 0, 0, 999, "st");
    plug.GetParam(kReadoutParam)->SetDisplayText(500, "half");
    auto* graphics = new IGraphicsFolder(nullptr, &plug, 200, 120);
    std::vector<RecordingControl*> controls;
    for (int i = 0; i < kParams; ++i)
        controls.push_back(new RecordingControl(&plug, IRECT(i * 25, 0, i * 25 + 20, 100), i));
    controls[1]->AddAuxParam(2, 0.0); // values reach auxiliary entries too
    for (RecordingControl* control : controls) graphics->AttachControl(control);
    auto* readout =
        new ICaptionControl(&plug, IRECT(0, 100, 200, 120), kReadoutParam, nullptr, true);
    graphics->AttachControl(readout);
    plug.AttachGraphics(graphics);
    plug.mLog.reserve(1 << 16);

    std::atomic<bool> hostDone{false};
    std::thread host([&] {
        for (int step = 1; step <= kHostSteps; ++step) {
            // What the adapter's parameter setter does, under the plug-in mutex.
            KIT_Mutex::ScopedLock lock(plug.GetMutex());
            const int idx = step % kParams;
            IParam* param = plug.GetParam(idx);
            param->Set(param->GetMin() +
                       (param->GetMax() - param->GetMin()) * (step % 1000) / 999.0);
            graphics->SetParameterFromPlug(idx, plug.GetParam(idx)->Value(), false);
        }
        hostDone = true;
    });

    IMouseMod left(true, false);
    int passes = 0;
    while (!hostDone || passes < 10) {
        IRECT dirty;
        if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
        // A drag on the first knob: the GUI's own parameter changes, through
        // the plug-in mutex, while the host is at it too.
        graphics->OnMouseDown(10, 50, &left);
        controls[0]->SetValueFromUserInput(double(passes % 100) / 100.0);
        graphics->OnMouseUp(10, 50, &left);
        ++passes;
        {
            KIT_Mutex::ScopedLock lock(plug.GetMutex());
            plug.mLog.clear(); // keep the log small
        }
    }
    host.join();

    IRECT dirty;
    if (graphics->IsDirty(&dirty)) graphics->Draw(&dirty);
    for (int i = 1; i < kParams; ++i)
        EXPECT_DOUBLE_EQ(controls[i]->GetValue(), plug.GetParam(i)->GetNormalized()) << i;
    EXPECT_DOUBLE_EQ(controls[1]->GetAuxParam(0)->mValue, plug.GetParam(2)->GetNormalized());
    char shown[ICaptionControl::kReadoutSize], hostText[ICaptionControl::kReadoutSize];
    readout->FormatReadout(shown);
    const IParam* param = plug.GetParam(kReadoutParam);
    param->GetDisplayForHost(param->Value(), false, hostText, sizeof hostText);
    EXPECT_EQ(std::string(hostText) + " " + param->GetDisplayLabel(), shown);
}

// While the plug-in rebuilds its GUI after a resize, the audio thread can
// still take the plug-in mutex for its next block.
TEST(IGraphicsThreads, AResizeRebuildsTheGUIWithoutHoldingThePlugInMutex) {
    struct Rebuilding : TestEffect {
        Rebuilding() : TestEffect("1-1-0", 1) {}
        void ResizeGraphics(int w, int h) override {
            audio = std::thread([this] {
                KIT_Mutex::ScopedLock lock(GetMutex()); // a render block
                rendered = true;
            });
            for (int ms = 0; ms < 2000 && !rendered; ++ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            renderedDuringRebuild = rendered;
            GetGUI()->AttachControl(new RecordingControl(this, IRECT(0, 0, w, h), 0));
        }
        std::atomic<bool> rendered{false};
        bool renderedDuringRebuild = false;
        std::thread audio; // joined once the resize is over, whoever held the mutex
    } plug;
    plug.GetParam(0)->InitDouble("p", 0.0, 0.0, 1.0, 0.01);
    auto* graphics = new IGraphicsFolder(nullptr, &plug, 100, 50);
    graphics->AttachControl(new RecordingControl(&plug, IRECT(0, 0, 10, 10), 0));
    plug.AttachGraphics(graphics);
    plug.ResizeGUI(200, 120);
    plug.audio.join();
    EXPECT_TRUE(plug.renderedDuringRebuild);
    ASSERT_EQ(1, graphics->NControls());
    EXPECT_EQ(IRECT(0, 0, 200, 120), graphics->GetControl(0)->GetRECT());
    EXPECT_EQ(200, graphics->GetDrawBitmap()->getWidth());
}

} // namespace
