#include "plugin/offhost/StemvoltaOfflineHost.h"

#include <gtest/gtest.h>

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
    CFArrayRef presets = nullptr;
    ASSERT_EQ(plug.GetFactoryPresets(&presets), noErr);
    ASSERT_EQ(CFArrayGetCount(presets), 1);
    const AUPreset* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 0));
    EXPECT_EQ(preset->presetNumber, 0);
    char name[8] = {};
    ASSERT_TRUE(CFStringGetCString(preset->presetName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "-");
    // The record releases its name only as it is freed, so the name left with
    // our reference alone shows the array freed its record; the record's own
    // block is checked by the sanitizer build's leak check.
    CFStringRef presetName = preset->presetName;
    CFRetain(presetName);
    CFRelease(presets);
    EXPECT_EQ(CFGetRetainCount(presetName), 1);
    CFRelease(presetName);
}

} // namespace
