#pragma once
// A small Audio Unit plug-in for the adapter's tests and fuzz target: 13
// parameters in dB, two presets, and a log of the calls the adapter makes
// into it. Opened through the Component Manager like a host opens it.
#include "framework/IGraphics.h"
#include "framework/IMidiMsg.h"
#include "framework/ISysEx.h"
#include "platform/mac/au/IEffectAU.h"

#include <string>
#include <vector>

class TestAU : public IEffectAU {
public:
    static constexpr int kParams = 13;
    static constexpr int32_t kSubtype = 0x70716539;      // 'pqe9'
    static constexpr int32_t kManufacturer = 0x4372566E; // 'CrVn'

    // mixedTypes: parameter 1 is an integer (0..4) and 2 a switch.
    explicit TestAU(const char* channelIO = "1-1-0 2-2-0", bool instrument = false,
                    bool mixedTypes = false)
        : IEffectAU(Info(), kParams, channelIO, 2, "Effect", "Product", "Maker", 0x00050505,
                    kSubtype, kManufacturer, 2048, false, false, instrument) {
        if (mixedTypes) {
            GetParam(1)->InitInt("Steps", 2, 0, 4);
            GetParam(2)->InitBool("Switch", false);
        }
        for (int i = 0; i < kParams; ++i)
            GetParam(i)->InitDouble("Level", 0.0, -120.0, 12.0, 0.1, "dB");
        MakeDefaultPreset("First", 1);
        GetParam(0)->Set(-6.0);
        MakeDefaultPreset("Second", 1);
    }

    void Reset() override { mLog.push_back("Reset"); }
    // Counts blocks (no allocation: renders are checked for it).
    void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override {
        ++mProcessCalls;
        IEffectAU::ProcessDoubleReplacing(inputs, outputs, nFrames);
    }
    void OnParamChange(int idx) override { mLog.push_back("OnParamChange " + std::to_string(idx)); }
    void OnActivate(bool active) override { mLog.push_back(active ? "Activate" : "Deactivate"); }
    void RedrawParamControls() override { mLog.push_back("GUI"); }
    void OnHostIdentified() override { mLog.push_back("Host " + std::to_string(mHost)); }
    void ProcessMidiMsg(IMidiMsg* msg) override {
        mLog.push_back("Midi " + std::to_string(msg->mStatus) + " " + std::to_string(msg->mData1) +
                       " " + std::to_string(msg->mData2) + " @" + std::to_string(msg->mOffset));
    }
    void ProcessSysEx(ISysEx* msg) override {
        char text[64];
        mLog.push_back(std::string("SysEx ") + msg->SysExStr(text, sizeof text));
    }

    using IEffectAU::SendAUEvent;
    using IEffectAU::SetHostCallbacks;

    std::vector<std::string> mLog;
    int mProcessCalls = 0;

private:
    static IEffectInstanceInfo Info() {
        IEffectInstanceInfo info;
        info.mBundleID.Set("org.stemvolta.test");
        info.mCocoaViewFactoryClassName.Set("Test_View");
        return info;
    }
};

// An editor that does nothing, so that the adapter sees one attached.
class NullGraphics : public IGraphics {
public:
    void ResourcePath(KIT_String&, const char*) override {}
};

// TestAU registered as an effect component 'aufx' 'pqe9' 'CrVn'; opened
// instances give their plug-in through Plug().
class TestComponent {
public:
    static Component Get() {
        static Component component = [] {
            ComponentDescription description = {0x61756678, TestAU::kSubtype, TestAU::kManufacturer,
                                                0, 0};
            return RegisterComponentEntry(&Entry, &description, "Maker: Test", 0x00050505);
        }();
        return component;
    }
    static TestAU* Plug(ComponentInstance instance) {
        return static_cast<TestAU*>(GetComponentInstanceStorage(instance));
    }

private:
    static IEffectAU* Create() { return new TestAU(); }
    static ComponentResult Entry(ComponentParameters* params, void* storage) {
        return IEffectAUEntry(params, storage, &Create);
    }
};
