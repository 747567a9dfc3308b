/*
 * Tests IEffectBase's preset makers (MakePreset, MakePresetFromNamedParams, MakePresetFromChunk,
 * MakePresetFromBlob, MakeDefaultPreset) and the dumps that write presets out as source lines
 * calling them. DumpPresetSrcCode writes a MakePresetFromNamedParams call, and DumpPresetBlob and
 * DumpBankBlob write MakePresetFromBlob lines that are parsed back to rebuild identical preset
 * chunks. The fixture holds a plug-in with a parameter of each type, three empty preset slots and
 * a temporary folder; PresetValues reads a preset by restoring it and then putting the live values
 * back.
 */
#include "TestEffect.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parameter indices; kNumParams is their count.
enum { kBypass, kSteps, kMode, kGain, kNumParams };

// A parameter of every type and three presets, none initialised.
class PresetSource : public ::testing::Test {
protected:
    PresetSource() : plug("2-2-0", kNumParams, 3) {
        plug.GetParam(kBypass)->InitBool("Bypass", false);
        plug.GetParam(kSteps)->InitInt("Steps", 2, 0, 10);
        plug.GetParam(kMode)->InitEnum("Mode", 1, 3);
        plug.GetParam(kGain)->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB");
    }

    std::vector<double> Values() const {
        std::vector<double> values;
        for (int i = 0; i < kNumParams; ++i) values.push_back(plug.GetParam(i)->Value());
        return values;
    }
    // The values preset idx holds.
    std::vector<double> PresetValues(int idx) {
        const std::vector<double> live = Values();
        // Restoring overwrites the live values, which is why they are saved above and set back
        // below.
        EXPECT_TRUE(plug.RestorePreset(idx));
        std::vector<double> values = Values();
        for (int i = 0; i < kNumParams; ++i) plug.GetParam(i)->Set(live[i]);
        return values;
    }
    // A file of this test's own folder: parallel runs do not share them.
    std::string Path(const char* name) const { return mFolder.Path(name); }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TempFolder mFolder{"preset-source"};
    TestEffect plug;
};

TEST_F(PresetSource, DumpedSourceCallsMakeTheSamePreset) {
    plug.GetParam(kBypass)->Set(1.0);
    plug.GetParam(kSteps)->Set(7.0);
    plug.GetParam(kMode)->Set(2.0);
    plug.GetParam(kGain)->Set(-6.5);
    // The null entry for kMode makes the dump write its index, 2, instead of a name.
    const char* names[] = {"kBypass", "kSteps", nullptr, "kGain"};
    const std::string path = Path("preset_source_test.txt");
    ASSERT_TRUE(plug.DumpPresetSrcCode(path.c_str(), names));
    EXPECT_EQ(ReadText(path), "  MakePresetFromNamedParams(\"name\", 4,\n"
                              "    kBypass, true,\n"
                              "    kSteps, 7,\n"
                              "    2, 2,\n"
                              "    kGain, -6.500000);\n");
    std::remove(path.c_str());

    // The dumped call, as a factory preset's source would make it.
    const std::vector<double> wanted = Values();
    plug.GetParam(kSteps)->Set(3.0);
    const std::vector<double> live = Values();
    // The arguments are the dumped text: a bool as true, an int as 7, a double with six decimals.
    ASSERT_TRUE(plug.MakePresetFromNamedParams("name", 4, kBypass, true, kSteps, 7, 2, 2, kGain,
                                               -6.500000));
    EXPECT_EQ(Values(), live); // the current values stay
    // The first free slot, 0, received the preset.
    EXPECT_TRUE(plug.GetPreset(0)->mInitialized);
    EXPECT_STREQ(plug.GetPresetName(0), "name");
    EXPECT_EQ(PresetValues(0), wanted);
}

TEST_F(PresetSource, MakersFillFreeSlotsWithClampedValues) {
    const std::vector<double> live = Values();
    // Unnamed parameters take the current values; values are clamped.
    ASSERT_TRUE(plug.MakePresetFromNamedParams("Loud", 1, kGain, 100.0));
    // MakePreset takes one value per parameter in order: false gives 0, 11 is clamped to Steps'
    // maximum of 10, then 1 and -20.
    ASSERT_TRUE(plug.MakePreset("All", false, 11, 1, -20.0));
    EXPECT_EQ(Values(), live);
    EXPECT_EQ(PresetValues(0), (std::vector<double>{live[0], live[1], live[2], 12.0}));
    EXPECT_EQ(PresetValues(1), (std::vector<double>{0.0, 10.0, 1.0, -20.0}));

    // Refused, nothing changed: an unknown index, a negative count, no free slot.
    EXPECT_FALSE(plug.MakePresetFromNamedParams("Bad", 1, 9, 1.0));
    EXPECT_FALSE(plug.MakePresetFromNamedParams("Bad", -1));
    EXPECT_FALSE(plug.GetPreset(2)->mInitialized);
    // This fills slot 2, the last free one, so the next maker has no slot left.
    ASSERT_TRUE(plug.MakePreset("Last", true, 0, 0, 0.0));
    EXPECT_FALSE(plug.MakePreset("Full", true, 0, 0, 0.0));
    ByteChunk chunk;
    chunk.Put(&live[0]);
    EXPECT_FALSE(plug.MakePresetFromChunk("Full", &chunk));
    EXPECT_STREQ(plug.GetPresetName(2), "Last");
}

TEST_F(PresetSource, BlobsRoundTrip) {
    plug.GetParam(kGain)->Set(-42.5);
    plug.MakeDefaultPreset("First", 1);
    plug.GetParam(kSteps)->Set(9.0);
    plug.MakeDefaultPreset("Second", 1);
    const std::string preset = Path("preset_blob_test.txt");
    const std::string bank = Path("bank_blob_test.txt");
    ASSERT_TRUE(plug.DumpPresetBlob(preset.c_str()));
    ASSERT_TRUE(plug.DumpBankBlob(bank.c_str()));

    // Every line is MakePresetFromBlob(name, text, size); make them again.
    TestEffect other("2-2-0", kNumParams, 3);
    std::ifstream lines(bank);
    std::string line;
    int made = 0;
    while (std::getline(lines, line)) {
        // The buffers are one byte larger than the sscanf widths 63 and 2099, leaving room for the
        // terminator.
        char name[64], text[2100];
        int size = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "  MakePresetFromBlob(\"%63[^\"]\", \"%2099[^\"]\", %d);", name, text,
                              &size),
                  3)
            << line;
        EXPECT_TRUE(other.MakePresetFromBlob(name, text, size));
        ++made;
    }
    EXPECT_EQ(made, 2); // the uninitialised third slot is left out
    for (int p = 0; p < 2; ++p) {
        EXPECT_STREQ(other.GetPresetName(p), plug.GetPresetName(p));
        // The rebuilt chunks must match the originals byte for byte.
        const ByteChunk& a = plug.GetPreset(p)->mChunk;
        const ByteChunk& b = other.GetPreset(p)->mChunk;
        ASSERT_EQ(a.Size(), b.Size());
        EXPECT_EQ(std::memcmp(a.GetBytes(), b.GetBytes(), static_cast<size_t>(a.Size())), 0);
    }
    // The current preset's blob under the placeholder name.
    const std::string text = ReadText(preset);
    EXPECT_EQ(text.rfind("  MakePresetFromBlob(\"name\", \"", 0), 0u) << text;
    // 32 is the chunk size of four parameters at 8 bytes each.
    EXPECT_NE(text.find("\", 32);\n"), std::string::npos) << text;
    std::remove(preset.c_str());
    std::remove(bank.c_str());

    EXPECT_FALSE(other.MakePresetFromBlob("Bad", "not base64!", 8));
    EXPECT_FALSE(other.MakePresetFromBlob("Short", "AAAA", 4)); // 3 bytes, not 4
    EXPECT_FALSE(other.MakePresetFromBlob("Null", nullptr, 4));
    // None of the refused blobs took the free slot.
    EXPECT_FALSE(other.GetPreset(2)->mInitialized);
}

TEST_F(PresetSource, DumpsRefuseWhatTheyCannotWrite) {
    const std::string path = Path("refused_dump_test.txt");
    // A dump of source code with no names is refused.
    EXPECT_FALSE(plug.DumpPresetSrcCode(path.c_str(), nullptr));
    EXPECT_FALSE(plug.DumpPresetSrcCode(nullptr, nullptr));
    EXPECT_FALSE(plug.DumpBankBlob((Path("no such folder/") + "x.txt").c_str()));
    // 200 parameters: a 1600-byte chunk, whose text does not fit.
    TestEffect big("2-2-0", 200, 1);
    big.MakeDefaultPreset("Big", 1);
    EXPECT_FALSE(big.DumpPresetBlob(path.c_str()));
    EXPECT_FALSE(big.DumpBankBlob(path.c_str()));
    // With no preset slots there is no current preset to dump.
    TestEffect none("2-2-0", 2, 0);
    EXPECT_FALSE(none.DumpPresetBlob(path.c_str()));
    std::remove(path.c_str());
}

} // namespace
