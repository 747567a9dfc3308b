/*
 * Registers an entry that records each parameter block it gets, then opens, calls and closes an
 * instance through the component manager. The tests check the storage handed over at open, the
 * order of arguments, what a failed open leaves behind, and that a closed or invalid handle is
 * refused. The globals are reset by each SetUp.
 */
#include <AudioUnit/AudioUnit.h>
#include <CoreServices/Components.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An entry that records the blocks it receives and keeps an int as storage.
struct Seen {
    // The selector of the call.
    SInt16 what;
    // The argument words of the block, in call order.
    std::vector<long> params;
    // The instance storage the entry was given with the block.
    void* storage;
};
std::vector<Seen> gSeen;
ComponentResult gOpenStatus = noErr;
int gStorage = 0;

// paramSize counts bytes, so four arguments of 8-byte longs arrive as 32 bytes, which gives count
// 4.
ComponentResult RecordingEntry(ComponentParameters* params, void* storage) {
    const int count = params->paramSize / static_cast<int>(sizeof(long));
    gSeen.push_back(
        {params->what, std::vector<long>(params->params, params->params + count), storage});
    if (params->what == kComponentOpenSelect) {
        // Returning early leaves the storage unset, so a failed open keeps no state.
        if (gOpenStatus != noErr) return gOpenStatus;
        SetComponentInstanceStorage(ComponentParam<ComponentInstance>(params, 0), &gStorage);
    }
    // The result 7 lets the test see that the entry's return value reaches the caller unchanged.
    return params->what == kAudioUnitGetParameterSelect ? 7 : noErr;
}

class ComponentManager : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        gOpenStatus = noErr;
        ComponentDescription description = {0x61756678, 0x70716539, 0x4372566E, 0, 0};
        mComponent =
            RegisterComponentEntry(&RecordingEntry, &description, "Maker: Test", 0x00010203);
        ASSERT_NE(mComponent, nullptr);
    }
    void TearDown() override { UnregisterComponent(mComponent); }
    Component mComponent = nullptr;
};

TEST_F(ComponentManager, OpenCallCloseThroughTheEntry) {
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(mComponent, &unit), noErr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(GetComponentInstanceStorage(unit), &gStorage);
    EXPECT_EQ(GetComponentVersion(unit), 0x00010203);
    ComponentDescription description;
    // An instance handle cast to Component is accepted and reports the registered description.
    ASSERT_EQ(GetComponentInfo(reinterpret_cast<Component>(unit), &description, nullptr, nullptr,
                               nullptr),
              noErr);
    EXPECT_EQ(description.componentSubType, 0x70716539u);
    ASSERT_EQ(GetComponentInfo(mComponent, &description, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(description.componentManufacturer, 0x4372566Eu);

    // Arguments arrive in the call's order, a float as its bit pattern.
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(unit, 5, kAudioUnitScope_Global, 2, &value), 7);
    EXPECT_EQ(AudioUnitSetParameter(unit, 5, kAudioUnitScope_Input, 0, -1.5f, 64), noErr);
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0].what, kComponentOpenSelect);
    EXPECT_EQ(gSeen[0].params, std::vector<long>{reinterpret_cast<long>(unit)});
    // The open call itself runs before its own storage is set.
    EXPECT_EQ(gSeen[0].storage, nullptr);
    // Global scope is 0, and the output pointer arrives as a plain word.
    EXPECT_EQ(gSeen[1].params, (std::vector<long>{5, 0, 2, reinterpret_cast<long>(&value)}));
    EXPECT_EQ(gSeen[1].storage, &gStorage);
    // Rebuilds a block so that ComponentParam can read slot 3 back as a float from its bit
    // pattern.
    ComponentParameters block = {};
    block.params[3] = gSeen[2].params[3];
    EXPECT_EQ(ComponentParam<Float32>(&block, 3), -1.5f);
    EXPECT_EQ(gSeen[2].params[4], 64);

    EXPECT_EQ(CloseComponent(unit), noErr);
    EXPECT_EQ(gSeen.back().what, kComponentCloseSelect);
    EXPECT_EQ(gSeen.back().storage, &gStorage);
    // The closed instance is gone.
    EXPECT_EQ(AudioUnitInitialize(unit), badComponentInstance);
    EXPECT_EQ(GetComponentInstanceStorage(unit), nullptr);
    EXPECT_EQ(GetComponentInfo(reinterpret_cast<Component>(unit), &description, nullptr, nullptr,
                               nullptr),
              invalidComponentID);
}

TEST_F(ComponentManager, FailedOpenLeavesNoInstance) {
    gOpenStatus = -108;
    // Set to a non-null value so the test can see a failed open clear it.
    AudioUnit unit = reinterpret_cast<AudioUnit>(1);
    EXPECT_EQ(OpenAComponent(mComponent, &unit), -108);
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(OpenAComponent(nullptr, &unit), invalidComponentID);
    EXPECT_EQ(OpenAComponent(mComponent, nullptr), paramErr);
    const long args[kComponentMaxParams + 1] = {};
    AudioUnit open = nullptr;
    gOpenStatus = noErr;
    ASSERT_EQ(OpenAComponent(mComponent, &open), noErr);
    // One argument more than kComponentMaxParams is refused before the entry is called.
    EXPECT_EQ(CallComponent(open, 1, kComponentMaxParams + 1, args), paramErr);
    EXPECT_EQ(CloseComponent(open), noErr);
    EXPECT_EQ(RegisterComponentEntry(nullptr, nullptr, "x", 0), nullptr);
}

} // namespace
