#include "plugin/offhost/StemvoltaOfflineHost.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

TEST(StemvoltaAdapter, IsAnAudioUnitEffectWithOneBusEachWay) {
    StemvoltaOfflineHost plug;
    EXPECT_EQ(plug.GetAPI(), IEffectBase::kAPIAU);
    ASSERT_EQ(plug.NInBuses(), 1);
    ASSERT_EQ(plug.NOutBuses(), 1);
    EXPECT_EQ(plug.GetInBus(0)->mNPlugChannels, 2);
    EXPECT_EQ(plug.GetOutBus(0)->mNPlugChannels, 2);
    // The plug-in's own labels replace the adapter's.
    EXPECT_STREQ(plug.GetInputBusLabel(0)->Get(), "main input");
    EXPECT_STREQ(plug.GetOutputBusLabel(0)->Get(), "output");
    EXPECT_EQ(plug.GetEffectVersion(false), 0x00050505);
    // Off-host nothing identifies a host, and processing never looks one up.
    plug.Start(44100.0, 256, 2);
    double left[256] = {}, right[256] = {};
    double* io[2] = {left, right};
    plug.ProcessDoubleReplacing(io, io, 256);
    EXPECT_EQ(plug.GetHost(), IEffectBase::kHostUninit);
}

TEST(StemvoltaAdapter, FactoryPresetsAreTheOnePresetFreedWithTheArray) {
    StemvoltaOfflineHost plug;
    auto readPresets = [&plug] {
        CFArrayRef presets = nullptr;
        ASSERT_EQ(plug.GetFactoryPresets(&presets), noErr);
        ASSERT_EQ(CFArrayGetCount(presets), 1);
        const AUPreset* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 0));
        EXPECT_EQ(preset->presetNumber, 0);
        char name[8] = {};
        ASSERT_TRUE(CFStringGetCString(preset->presetName, name, sizeof name, kCFStringEncodingUTF8));
        EXPECT_STREQ(name, "-");
        CFRelease(presets);
    };
    // Two rounds set up what the CF types and the C library keep for the
    // process (the second still grows a table once).
    readPresets();
    readPresets();
    // Heap bytes in use, counted by the C library (under the sanitizers its
    // leak check counts instead).
    const size_t before = mallinfo2().uordblks;
    readPresets();
    EXPECT_EQ(mallinfo2().uordblks, before);
}

} // namespace
