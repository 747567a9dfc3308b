// A host thread sets parameters, as the host adapter does, while the GUI
// thread redraws and drags a knob: clean under ThreadSanitizer, no
// deadlock, and the editor ends up showing the host's last values.
#include "TestControls.h"
#include "TestEffect.h"

#include "framework/IGraphicsFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(IGraphicsThreads, HostThreadSetsParametersWhileTheEditorRedraws) {
    constexpr int kParams = 8;
    constexpr int kHostSteps = 4000;
    TestEffect plug("1-1-0", kParams);
    for (int i = 0; i < kParams; ++i) plug.GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.0001);
    auto* graphics = new IGraphicsFolder(nullptr, &plug, 200, 100);
    std::vector<RecordingControl*> controls;
    for (int i = 0; i < kParams; ++i)
        controls.push_back(new RecordingControl(&plug, IRECT(i * 25, 0, i * 25 + 20, 100), i));
    controls[1]->AddAuxParam(2, 0.0); // values reach auxiliary entries too
    for (RecordingControl* control : controls) graphics->AttachControl(control);
    plug.AttachGraphics(graphics);
    plug.mLog.reserve(1 << 16);

    std::atomic<bool> hostDone{false};
    std::thread host([&] {
        for (int step = 1; step <= kHostSteps; ++step) {
            // What the adapter's parameter setter does, under the plug-in mutex.
            KIT_Mutex::ScopedLock lock(plug.GetMutex());
            const int idx = step % kParams;
            plug.GetParam(idx)->Set(double(step % 1000) / 1000.0);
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
}

} // namespace
