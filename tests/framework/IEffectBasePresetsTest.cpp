/*
 * Tests the effect base's parameter state and preset slots through a TestEffect shaped like a
 * separation plug-in: thirteen parameters, nine of them initialised. The state fixture can set
 * every parameter to a distinct in-range value, so a restore can be told apart from the values it
 * replaces. State tests read a chunk as consecutive 8-byte doubles, one per parameter in index
 * order, and check restore, clamping, short chunks and comparison. Preset tests, on a four-slot
 * fixture, cover default presets, capture of never-initialised slots as user presets, restore by
 * index and name, pruning and the presets chunk round trip. mLog is cleared before a call so it
 * holds only the notifications that call made.
 */
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Every chunk size below is a multiple of the 8 bytes that one stored parameter value takes, so a
// full state is 8 * 13 = 104 bytes.
constexpr int kParams = 13;

// The separation plug-in's shape: 13 parameters, the first nine initialised.
class IEffectBaseState : public ::testing::Test {
protected:
    // nPresets defaults to one slot, and the preset fixture below passes four. Only parameters 0
    // to 8 are initialised here. Parameters 9 to 12 keep whatever TestEffect gives them, and
    // ValueFor still reads their range through GetMin and GetMax.
    explicit IEffectBaseState(int nPresets = 1) : plug("1-1-0 2-2-0", kParams, nPresets) {
        const char* levels[] = {"Vocal", "Bass", "Drums", "Other"};
        for (int i = 0; i < 4; ++i) {
            plug.GetParam(i)->InitDouble(levels[i], 0, -120, 12, 0.1, "dB");
            // Indices 4 to 7 are the sensitivities, with a default of 100, which is why the
            // default-preset test expects parameter 4 to read 100.
            plug.GetParam(4 + i)->InitDouble("Sensitivity", 100, 0, 100, 0.1, "%");
        }
        plug.GetParam(8)->InitDouble("SoftHard", 0, 0, 100, 0.1, "%");
    }

    // Distinct in-range values for every parameter; offset in [0, 1).
    static double ValueFor(const IParam* p, int i, double offset) {
        // (i + 1 + offset) lies in [1, 14), so dividing by 15 keeps every value strictly inside
        // the range. Example: parameter 0 (-120 to 12) with offset 0 gives -120 + 132 * 1 / 15 =
        // -111.2.
        return p->GetMin() + (p->GetMax() - p->GetMin()) * (i + 1 + offset) / (kParams + 2);
    }
    // Different offsets give different value sets, so a test can set 0.5 after saving 0.0 and then
    // check that the restore brought the saved values back.
    void SetValues(double offset) {
        for (int i = 0; i < kParams; ++i)
            plug.GetParam(i)->Set(ValueFor(plug.GetParam(i), i, offset));
    }

    TestEffect plug;
};

TEST_F(IEffectBaseState, SerialisesEveryValueAndRestoresBitExactly) {
    SetValues(0.123456789);
    ByteChunk chunk;
    ASSERT_TRUE(plug.SerializeState(&chunk));
    // Exactly 104 bytes: the state holds the raw doubles with no header.
    ASSERT_EQ(chunk.Size(), 8 * kParams);
    double saved[kParams];
    for (int i = 0; i < kParams; ++i) {
        saved[i] = plug.GetParam(i)->Value();
        double stored;
        // memcpy reads the stored double byte for byte, with no alignment needed, so the
        // comparison below is bit-for-bit.
        std::memcpy(&stored, chunk.GetBytes() + 8 * i, 8);
        EXPECT_EQ(stored, saved[i]);
    }
    EXPECT_TRUE(plug.CompareState(saved, 0));

    SetValues(0.5);
    EXPECT_FALSE(plug.CompareState(saved, 0));
    plug.mLog.clear();
    // The return value is the read position after the state, here the start 0 plus 104 bytes.
    EXPECT_EQ(plug.UnserializeState(&chunk, 0), 8 * kParams);
    for (int i = 0; i < kParams; ++i) EXPECT_EQ(plug.GetParam(i)->Value(), saved[i]);
    // One notification per restored parameter.
    EXPECT_EQ(plug.mLog.size(), static_cast<size_t>(kParams));
}

TEST_F(IEffectBaseState, RestoredValuesAreClamped) {
    ByteChunk chunk;
    const double values[] = {1e9, -1e9, std::numeric_limits<double>::quiet_NaN(), 5.0};
    // Only four values are stored, one each for parameters 0 to 3.
    for (double v : values) chunk.Put(&v);
    // A value different from parameter 2's default, so the NaN case can show that the old value is
    // kept and not replaced by the default.
    plug.GetParam(2)->Set(-3.0);
    plug.UnserializeParams(&chunk, 0);
    // 1e9 is clamped to the level maximum of 12, and -1e9 below to the minimum of -120.
    EXPECT_EQ(plug.GetParam(0)->Value(), 12.0);
    EXPECT_EQ(plug.GetParam(1)->Value(), -120.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), -3.0) << "a stored NaN keeps the value";
    EXPECT_EQ(plug.GetParam(3)->Value(), 5.0);
}

TEST_F(IEffectBaseState, ShortChunkRestoresWhatItHolds) {
    SetValues(0.0);
    ByteChunk chunk;
    plug.SerializeParams(&chunk);
    ByteChunk shortChunk;
    // 8 * 12 + 5 = 101 bytes: parameter 12 has only 5 of its 8 bytes.
    shortChunk.PutBytes(chunk.GetBytes(), 8 * (kParams - 1) + 5); // 12 values and a partial one
    SetValues(0.5);
    const double kept = plug.GetParam(kParams - 1)->Value();
    plug.mLog.clear();
    // A short read returns -1, but the whole values before it are still applied.
    EXPECT_EQ(plug.UnserializeParams(&shortChunk, 0), -1);
    for (int i = 0; i < kParams - 1; ++i)
        EXPECT_EQ(plug.GetParam(i)->Value(), ValueFor(plug.GetParam(i), i, 0.0));
    EXPECT_EQ(plug.GetParam(kParams - 1)->Value(), kept);
    // Even the parameter that was not restored is announced, so the log has 13 entries.
    EXPECT_EQ(plug.mLog.size(), static_cast<size_t>(kParams)) << "every parameter is announced";

    // A negative start position and a null chunk both fail with -1.
    EXPECT_EQ(plug.UnserializeParams(&chunk, -8), -1);
    EXPECT_EQ(plug.UnserializeParams(nullptr, 0), -1);
}

TEST_F(IEffectBaseState, CompareStateInSinglePrecision) {
    // Two leading doubles, so the parameter values start at offset 2.
    double state[kParams + 2] = {};
    for (int i = 0; i < kParams; ++i) state[2 + i] = plug.GetParam(i)->Value() + 1e-12;
    // A difference of 1e-12 still compares equal, while the 0.01 added to parameter 5 below does
    // not.
    EXPECT_TRUE(plug.CompareState(state, 2));
    state[2 + 5] += 0.01;
    EXPECT_FALSE(plug.CompareState(state, 2));
    // state + 2 with offset -2 would address the same values, but a negative offset is refused
    // rather than read.
    EXPECT_FALSE(plug.CompareState(state + 2, -2)) << "no read before the state";
    EXPECT_FALSE(plug.CompareState(nullptr, 0));
    // A plug-in with no parameters compares equal to any state.
    TestEffect none("1-1-0");
    EXPECT_TRUE(none.CompareState(state, 0));
}

TEST_F(IEffectBaseState, DefaultPresetHoldsDefaults) {
    // On a one-slot plug-in this fills slot 0 with the current, still default, values.
    plug.MakeDefaultPreset("-", 1);
    EXPECT_STREQ(plug.GetPresetName(0), "-");
    SetValues(0.2);
    // Restoring by name brings back the captured defaults over the SetValues(0.2) values and makes
    // slot 0 current.
    ASSERT_TRUE(plug.RestorePresetByName("-"));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(plug.GetParam(i)->Value(), plug.GetParam(i)->GetDefault());
    EXPECT_EQ(plug.GetParam(4)->Value(), 100.0);
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
}

// The same parameters with four preset slots.
class IEffectBasePresets : public IEffectBaseState {
protected:
    IEffectBasePresets() : IEffectBaseState(4) {}
};

TEST_F(IEffectBasePresets, MakeDefaultPresetFillsFreeSlots) {
    // A null name gives the slot the name "Empty". A count of 2 fills slots 1 and 2, and a count
    // of 5 finds only slot 3 free.
    plug.MakeDefaultPreset(nullptr, 1);
    plug.MakeDefaultPreset("Two", 2);
    plug.MakeDefaultPreset("Full", 5); // one slot left
    const char* names[] = {"Empty", "Two", "Two", "Full"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(plug.GetPresetName(i), names[i]);
        EXPECT_TRUE(plug.GetPreset(i)->mInitialized);
        EXPECT_EQ(plug.GetPreset(i)->mChunk.Size(), 8 * kParams);
    }
}

TEST_F(IEffectBasePresets, MakeDefaultPresetsFillsEveryFreeSlotOnly) {
    plug.MakeDefaultPreset("Kept", 1);
    // Restoring a never-initialised slot captures the current state into it, so slot 2 is no
    // longer free when MakeDefaultPresets runs.
    ASSERT_TRUE(plug.RestorePreset(2)); // captures, as "user preset 1"
    SetValues(0.5);
    ByteChunk current;
    ASSERT_TRUE(plug.SerializeState(&current));
    // Fills slots 1 and 3, the only free ones, with the SetValues(0.5) state under the name
    // "Empty".
    plug.MakeDefaultPresets();
    const char* names[] = {"Kept", "Empty", "user preset 1", "Empty"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(plug.GetPresetName(i), names[i]) << i;
        EXPECT_TRUE(plug.GetPreset(i)->mInitialized) << i;
    }
    // The free slots hold the current state; the others keep theirs.
    auto holdsCurrent = [&](int i) {
        const ByteChunk& chunk = plug.GetPreset(i)->mChunk;
        return chunk.Size() == current.Size() &&
               std::memcmp(chunk.GetBytes(), current.GetBytes(), current.Size()) == 0;
    };
    for (int i : {1, 3}) EXPECT_TRUE(holdsCurrent(i)) << i;
    // Slots 0 and 2 were captured before SetValues(0.5), so their bytes differ from the current
    // state.
    for (int i : {0, 2}) EXPECT_FALSE(holdsCurrent(i)) << i;
    plug.MakeDefaultPresets(); // nothing free: nothing changes
    EXPECT_STREQ(plug.GetPresetName(0), "Kept");
}

TEST_F(IEffectBasePresets, RestoreByIndexAndName) {
    plug.MakeDefaultPreset("A", 1);
    SetValues(0.3);
    const double changed = plug.GetParam(0)->Value();

    // A never-initialised slot captures the current state as a user preset.
    plug.mLog.clear();
    EXPECT_TRUE(plug.RestorePreset(2));
    EXPECT_STREQ(plug.GetPresetName(2), "user preset 1");
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
    // A capture announces only the preset list change and no parameter changes.
    EXPECT_EQ(plug.mLog, std::vector<std::string>({"PresetsChanged"}));
    EXPECT_TRUE(plug.RestorePreset(1));
    // User preset numbering counts on from the last capture.
    EXPECT_STREQ(plug.GetPresetName(1), "user preset 2");

    EXPECT_TRUE(plug.RestorePresetByName("A"));
    // Preset "A" holds the defaults, and parameter 0's default is 0.
    EXPECT_EQ(plug.GetParam(0)->Value(), 0.0);
    EXPECT_TRUE(plug.RestorePresetByName("user preset 1"));
    EXPECT_EQ(plug.GetParam(0)->Value(), changed);

    // Name matching is exact: a different case, a trailing space, a prefix, an empty name and null
    // all fail.
    for (const char* bad : {"a", "A ", "user preset", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(plug.RestorePresetByName(bad)) << (bad ? bad : "null");
    EXPECT_FALSE(plug.RestorePreset(-1));
    EXPECT_FALSE(plug.RestorePreset(4));
    // Failed restores leave the current index where the last successful restore put it.
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 2);
}

TEST_F(IEffectBasePresets, RestoreOfEmptyChunkFails) {
    plug.MakeDefaultPreset("A", 1);
    // const_cast reaches the stored chunk, so the slot is still flagged initialised but holds no
    // bytes.
    ByteChunk& chunk = const_cast<IPreset*>(plug.GetPreset(0))->mChunk;
    chunk.Clear();
    EXPECT_FALSE(plug.RestorePreset(0));
}

// A plug-in whose state cannot be written: a slot must not claim a state it
// does not hold (it would restore nothing and be kept by pruning).
class UnwritableStateEffect : public TestEffect {
public:
    // One parameter and three preset slots.
    UnwritableStateEffect() : TestEffect("1-1-0", 1, 3) {}
    bool SerializeState(ByteChunk*) override { return false; }
};

TEST(IEffectBaseUnwritableState, SlotsThatCannotCaptureStayUninitialised) {
    UnwritableStateEffect plug;
    // Neither this call nor the capture below can write a state, so no slot is initialised or
    // renamed.
    plug.MakeDefaultPreset("Default", 2);
    EXPECT_FALSE(plug.RestorePreset(1));
    for (int i = 0; i < plug.NPresets(); ++i) {
        EXPECT_FALSE(plug.GetPreset(i)->mInitialized) << i;
        EXPECT_EQ(plug.GetPreset(i)->mChunk.Size(), 0) << i;
        EXPECT_EQ(std::strstr(plug.GetPresetName(i), "user preset"), nullptr) << i;
        EXPECT_STRNE(plug.GetPresetName(i), "Default") << i;
    }
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
    // With every slot uninitialised, pruning removes all three.
    plug.PruneUninitializedPresets();
    EXPECT_EQ(plug.NPresets(), 0);
}

TEST_F(IEffectBasePresets, PruneKeepsInitialisedInOrder) {
    // Both captures are numbered in call order, and pruning keeps slots 1 and 3 in their order.
    plug.RestorePreset(1);
    plug.RestorePreset(3);
    plug.PruneUninitializedPresets();
    ASSERT_EQ(plug.NPresets(), 2);
    EXPECT_STREQ(plug.GetPresetName(0), "user preset 1");
    EXPECT_STREQ(plug.GetPresetName(1), "user preset 2");
}

TEST_F(IEffectBasePresets, PresetsChunkRoundTrips) {
    plug.MakeDefaultPreset("Default", 1);
    SetValues(0.4);
    // Captures the SetValues(0.4) state into slot 2, which becomes current, so ModifyCurrentPreset
    // renames slot 2.
    plug.RestorePreset(2);
    plug.ModifyCurrentPreset("Mine");
    EXPECT_STREQ(plug.GetPresetName(2), "Mine");

    ByteChunk chunk;
    ASSERT_TRUE(plug.SerializePresets(&chunk));
    // Per slot: int32 length, name, flag byte, state when initialised.
    const int expected =
        (4 + 7 + 1 + 8 * kParams) + (4 + 5 + 1) + (4 + 4 + 1 + 8 * kParams) + (4 + 5 + 1);
    EXPECT_EQ(chunk.Size(), expected);

    // A second plug-in with the same names, defaults, ranges and steps, so restored values are
    // clamped alike.
    TestEffect other("1-1-0 2-2-0", kParams, 4);
    for (int i = 0; i < kParams; ++i) {
        const IParam* p = plug.GetParam(i);
        other.GetParam(i)->InitDouble(p->GetName(), p->GetDefault(), p->GetMin(), p->GetMax(),
                                      p->GetStep());
    }
    // A full read returns the end position, which equals the chunk size.
    EXPECT_EQ(other.UnserializePresets(&chunk, 0), chunk.Size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(other.GetPresetName(i), plug.GetPresetName(i));
        EXPECT_EQ(other.GetPreset(i)->mInitialized, plug.GetPreset(i)->mInitialized);
        EXPECT_EQ(other.GetPreset(i)->mChunk.Size(), plug.GetPreset(i)->mChunk.Size());
    }
    // The current slot (0) is restored at the end.
    EXPECT_EQ(other.GetParam(0)->Value(), 0.0);

    // A truncated presets chunk stops with -1 and leaves the later slots alone.
    ByteChunk cut;
    // 20 bytes hold slot 0's 4-byte length, 7-byte name and flag byte, then only 8 of its 104
    // state bytes.
    cut.PutBytes(chunk.GetBytes(), 20);
    TestEffect third("1-1-0", kParams, 2);
    EXPECT_EQ(third.UnserializePresets(&cut, 0), -1);
    // Slot 1 keeps the name an uninitialised slot has.
    EXPECT_STREQ(third.GetPresetName(1), "empty");
}

} // namespace
