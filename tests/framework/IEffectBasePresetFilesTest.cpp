/*
 * Tests IEffectBase's program and bank files, written and read in both parameter form and chunk
 * form (the test parameter selects the form). MakePlug builds plug-ins whose values, preset names
 * and presets all depend on a seed, so a file written by one plug-in is plainly different from the
 * state of another. Everything snapshots the values, every preset and the current index, so a
 * refused load can be shown to change nothing. The headers are read and spoiled at fixed
 * big-endian offsets, and the kMalformed table and the version cases drive the reader through each
 * check it makes.
 */
#include "TestEffect.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Both MakePlug and the file-size arithmetic below rely on these counts.
constexpr int kParams = 4;
constexpr int kPresets = 3;
// Layout of the files (see the writer): the program's chunk size or first
// value, the bank's chunk size or first record, one parameter-form record.
constexpr int kProgramBody = 56;
constexpr int kBankBody = 156;
// A parameter-form program is the 56-byte header plus one 4-byte value per parameter: 56 + 16 = 72
// bytes.
constexpr int kRecordBytes = 56 + 4 * kParams;

// A plug-in with a parameter of every type and three named presets, its
// values and presets set from seed; preset 1 is current.
std::unique_ptr<TestEffect> MakePlug(bool chunks, double seed) {
    auto plug = std::make_unique<TestEffect>("2-2-0", kParams, kPresets, chunks);
    plug->GetParam(0)->InitBool("Bypass", false);
    plug->GetParam(1)->InitInt("Steps", 2, 0, 10);
    plug->GetParam(2)->InitEnum("Mode", 1, 3);
    plug->GetParam(3)->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB", "", 2.0);
    for (int p = 0; p < kPresets; ++p) {
        // With seed 0.1, preset 1 gets n = 0.39 and parameters 0 to 3 get normalised values 0.39,
        // 0.56, 0.73 and 0.90; preset 2 gets n = fmod(0.68, 1) = 0.68.
        const double n = std::fmod(seed + 0.29 * p, 1.0);
        for (int i = 0; i < kParams; ++i)
            plug->GetParam(i)->SetNormalized(std::fmod(n + 0.17 * i, 1.0));
        // Makes slot p current, so that ModifyCurrentPreset names that slot; the name carries the
        // seed, so plug-ins built from different seeds write different names.
        plug->RestorePreset(p);
        plug->ModifyCurrentPreset(
            ("Preset " + std::to_string(p) + " of " + std::to_string(seed)).c_str());
    }
    plug->RestorePreset(1);
    plug->GetParam(3)->Set(-13.37 + seed); // live values differ from the current preset's
    // Tests that read mLog then see only what happens after construction.
    plug->mLog.clear();
    return plug;
}

Bytes ToBytes(const ByteChunk& chunk) {
    return Bytes(chunk.GetBytes(), chunk.GetBytes() + chunk.Size());
}

Bytes Program(IEffectBase& plug) {
    ByteChunk chunk;
    // This is EXPECT rather than ASSERT because a fatal gtest assertion can only be used in a
    // function returning void.
    EXPECT_TRUE(plug.WriteProgram(&chunk));
    return ToBytes(chunk);
}

Bytes Bank(IEffectBase& plug) {
    ByteChunk chunk;
    EXPECT_TRUE(plug.WriteBank(&chunk));
    return ToBytes(chunk);
}

// Everything a load may change: the values, every preset and the index.
Bytes Everything(IEffectBase& plug) {
    ByteChunk chunk;
    plug.SerializeState(&chunk);
    plug.SerializePresets(&chunk);
    const int idx = plug.GetCurrentPresetIdx();
    // The current index is appended so that a load that only switches presets is still caught.
    chunk.Put(&idx);
    return ToBytes(chunk);
}

int32_t GetBE(const Bytes& file, int offset) {
    // The first byte is shifted as unsigned so that a high bit does not overflow a signed int;
    // bytes FF FF FF FF give -1, and 00 00 00 04 gives 4.
    return static_cast<int32_t>(static_cast<uint32_t>(file[offset]) << 24 | file[offset + 1] << 16 |
                                file[offset + 2] << 8 | file[offset + 3]);
}

void PutBE(Bytes& file, int offset, int32_t value) {
    for (int k = 0; k < 4; ++k)
        file[offset + k] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * k));
}

void PutLE(Bytes& file, int offset, int32_t value) {
    // Copies the int's bytes in the host's memory order, unlike PutBE's fixed order.
    std::memcpy(&file[offset], &value, 4);
}

void ExpectSameValues(IEffectBase& a, IEffectBase& b) {
    for (int i = 0; i < kParams; ++i)
        EXPECT_NEAR(a.GetParam(i)->GetNormalized(), b.GetParam(i)->GetNormalized(), 1e-6) << i;
}

class PresetFiles : public ::testing::TestWithParam<bool> {
protected:
    // true selects chunk form, false selects parameter form.
    bool Chunks() const { return GetParam(); }
};

TEST_P(PresetFiles, ProgramWrittenReadAndWrittenAgainIsIdentical) {
    auto a = MakePlug(Chunks(), 0.1);
    auto b = MakePlug(Chunks(), 0.6);
    const Bytes file = Program(*a);
    ASSERT_TRUE(b->ReadProgram(file.data(), static_cast<int>(file.size())));
    ExpectSameValues(*a, *b);
    // Reading the file and writing it again reproduces it byte for byte, name included.
    EXPECT_EQ(Program(*b), file);
    // The program went into b's current preset under a's name.
    EXPECT_STREQ(b->GetPresetName(b->GetCurrentPresetIdx()), a->GetPresetName(1));
    // Restoring the current preset gives the same values again, so the load also stored them into
    // that preset.
    EXPECT_TRUE(b->RestorePreset(b->GetCurrentPresetIdx()));
    ExpectSameValues(*a, *b);
    // Every parameter was announced.
    EXPECT_NE(std::find(b->mLog.begin(), b->mLog.end(),
                        "OnParamChange 3 " + std::to_string(b->GetParam(3)->Value())),
              b->mLog.end());
}

TEST_P(PresetFiles, BankWrittenReadAndWrittenAgainIsIdentical) {
    auto a = MakePlug(Chunks(), 0.1);
    auto b = MakePlug(Chunks(), 0.6);
    const Bytes file = Bank(*a);
    ASSERT_TRUE(b->ReadBank(file.data(), static_cast<int>(file.size())));
    // Writing b's bank again reproduces the file byte for byte.
    EXPECT_EQ(Bank(*b), file);
    for (int p = 0; p < kPresets; ++p) {
        EXPECT_STREQ(b->GetPresetName(p), a->GetPresetName(p));
        ASSERT_TRUE(a->RestorePreset(p));
        ASSERT_TRUE(b->RestorePreset(p));
        ExpectSameValues(*a, *b);
    }
}

TEST_P(PresetFiles, HeaderFields) {
    auto plug = MakePlug(Chunks(), 0.1);
    const Bytes program = Program(*plug);
    const Bytes bank = Bank(*plug);
    EXPECT_EQ(std::string(program.begin(), program.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(program.begin() + 8, program.begin() + 12), Chunks() ? "FPCh" : "FxCk");
    // The program header is big-endian: offset 12 holds 1, 16 the plug-in's id, 20 a fixed number,
    // 24 the parameter count, and 28 the preset name.
    EXPECT_EQ(GetBE(program, 12), 1);
    EXPECT_EQ(GetBE(program, 16), plug->GetUniqueID());
    EXPECT_EQ(GetBE(program, 20), 50505);
    EXPECT_EQ(GetBE(program, 24), kParams);
    EXPECT_STREQ(reinterpret_cast<const char*>(&program[28]), plug->GetPresetName(1));
    EXPECT_EQ(std::string(bank.begin() + 8, bank.begin() + 12), Chunks() ? "FBCh" : "FxBk");
    EXPECT_EQ(GetBE(bank, 24), kPresets);
    // The 128 bytes from 28 up to the bank body are all zero.
    EXPECT_EQ(Bytes(bank.begin() + 28, bank.begin() + kBankBody), Bytes(128, 0));
    if (Chunks()) {
        // In chunk form, offset 56 holds the chunk size: an 8-byte header plus 8 bytes per
        // parameter, 8 + 32 = 40. Offset 4 then holds 40 + 60 = 100, which is also the file size,
        // 56 + 4 + 40.
        const int32_t size = GetBE(program, kProgramBody);
        EXPECT_EQ(size, 8 + 8 * kParams);
        EXPECT_EQ(GetBE(program, 4), size + 60);
        EXPECT_EQ(program.size(), static_cast<size_t>(kProgramBody + 4 + size));
        EXPECT_EQ(Bytes(program.begin() + 60, program.begin() + 68),
                  (Bytes{'t', 'f', 'f', 'p', 0, 0, 1, 0}));
        EXPECT_EQ(std::string(bank.begin() + kBankBody + 4, bank.begin() + kBankBody + 8), "tffp");
    } else {
        // In parameter form, offset 4 holds 0 and the file is exactly 72 bytes.
        EXPECT_EQ(GetBE(program, 4), 0);
        ASSERT_EQ(program.size(), static_cast<size_t>(kRecordBytes));
        float gain = 0;
        // The fourth value, at 56 + 12 = 68, is the big-endian bit pattern of the gain's
        // normalised value as a float.
        const int32_t bits = GetBE(program, kProgramBody + 12);
        std::memcpy(&gain, &bits, 4);
        EXPECT_FLOAT_EQ(gain, static_cast<float>(plug->GetParam(3)->GetNormalized()));
        // A parameter-form bank is its 156-byte header followed by three full program records, 156
        // + 3 * 72 = 372 bytes, and each record starts with its own magic.
        ASSERT_EQ(bank.size(), static_cast<size_t>(kBankBody + kPresets * kRecordBytes));
        EXPECT_EQ(std::string(bank.begin() + kBankBody, bank.begin() + kBankBody + 4), "CcnK");
    }
}

TEST_P(PresetFiles, FilesOnDisk) {
    auto a = MakePlug(Chunks(), 0.1);
    auto b = MakePlug(Chunks(), 0.6);
    // A folder of this run's own: parallel runs and both parameter cases
    // would otherwise share the files.
    testsupport::TempFolder folder("preset-files");
    ASSERT_TRUE(folder.Ok());
    const std::string dir = folder.Path() + "/";
    const std::string program = dir + "preset_files_test.fxp";
    const std::string bank = dir + "preset_files_test.fxb";
    ASSERT_TRUE(a->SaveProgramAsFXP(program.c_str()));
    ASSERT_TRUE(a->SaveBankAsFXB(bank.c_str()));
    // The bank is loaded before the program so that the program sets the values last and b then
    // writes the same program as a.
    ASSERT_TRUE(b->LoadBankFromFXB(bank.c_str()));
    ASSERT_TRUE(b->LoadProgramFromFXP(program.c_str()));
    EXPECT_EQ(Program(*b), Program(*a));
    std::remove(program.c_str());
    std::remove(bank.c_str());

    // None of the failing saves or loads below may change b's state.
    const Bytes before = Everything(*b);
    EXPECT_FALSE(b->SaveProgramAsFXP(nullptr));
    EXPECT_FALSE(b->SaveBankAsFXB(""));
    EXPECT_FALSE(b->SaveProgramAsFXP((dir + "no such folder/x.fxp").c_str()));
    EXPECT_FALSE(b->LoadProgramFromFXP(program.c_str())); // removed
    EXPECT_FALSE(b->LoadBankFromFXB(nullptr));
    EXPECT_FALSE(b->LoadBankFromFXB(dir.c_str())); // a folder
    EXPECT_EQ(Everything(*b), before);
}

TEST_P(PresetFiles, TruncatedFilesChangeNothing) {
    auto a = MakePlug(Chunks(), 0.1);
    auto b = MakePlug(Chunks(), 0.6);
    const Bytes before = Everything(*b);
    const Bytes program = Program(*a);
    const Bytes bank = Bank(*a);
    // Every length short of the whole file is refused; the 100-byte chunk-form program gives 100
    // attempts, lengths 0 to 99.
    for (size_t size = 0; size < program.size(); ++size)
        EXPECT_FALSE(b->ReadProgram(program.data(), static_cast<int>(size))) << size;
    for (size_t size = 0; size < bank.size(); ++size)
        EXPECT_FALSE(b->ReadBank(bank.data(), static_cast<int>(size))) << size;
    EXPECT_FALSE(b->ReadProgram(nullptr, 100));
    EXPECT_EQ(Everything(*b), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, PresetFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ChunkForm" : "ParameterForm";
                         });

struct Malformed {
    const char* what;
    bool chunks;
    bool bank;
    // Edits the bytes of a valid file that a wrote.
    std::function<void(Bytes&)> spoil;
};

// Each entry spoils one field of a good file. In a parameter-form bank the records start at 156 +
// k * 72, so the last record starts at 300 and its parameter count sits at 324.
const Malformed kMalformed[] = {
    // Programs.
    {"magic", true, false, [](Bytes& f) { f[0] = 'X'; }},
    {"form of the other flag", true, false, [](Bytes& f) { std::memcpy(&f[8], "FxCk", 4); }},
    {"another plug-in's id", true, false, [](Bytes& f) { PutBE(f, 16, GetBE(f, 16) + 1); }},
    {"negative parameter count", true, false, [](Bytes& f) { PutBE(f, 24, -1); }},
    {"older state cut inside the chunk", true, false,
     [](Bytes& f) {
         // The chunk size and the file length shrink together, so the header stays consistent with
         // the file and only the state inside the chunk is short.
         PutBE(f, 24, kParams - 1);
         PutBE(f, kProgramBody, GetBE(f, kProgramBody) - 4);
         f.resize(f.size() - 4);
     }},
    {"negative chunk size", true, false, [](Bytes& f) { PutBE(f, kProgramBody, -8); }},
    {"chunk size beyond the file", true, false,
     [](Bytes& f) { PutBE(f, kProgramBody, GetBE(f, kProgramBody) + 1); }},
    {"huge chunk size", true, false, [](Bytes& f) { PutBE(f, kProgramBody, 0x7FFFFFFF); }},
    {"chunk shorter than its header", true, false, [](Bytes& f) { PutBE(f, kProgramBody, 7); }},
    {"chunk header", true, false, [](Bytes& f) { f[kProgramBody + 4] = 'x'; }},
    {"state cut inside the chunk", true, false,
     [](Bytes& f) {
         // As above, but the parameter count is left unchanged.
         PutBE(f, kProgramBody, GetBE(f, kProgramBody) - 4);
         f.resize(f.size() - 4);
     }},
    {"magic", false, false, [](Bytes& f) { f[3] = 'k'; }},
    {"form of the other flag", false, false, [](Bytes& f) { std::memcpy(&f[8], "FPCh", 4); }},
    {"negative parameter count", false, false, [](Bytes& f) { PutBE(f, 24, INT32_MIN); }},
    {"parameter count beyond the values", false, false, [](Bytes& f) { PutBE(f, 24, 0x7FFFFFFF); }},
    {"one value fewer than its count", false, false, [](Bytes& f) { PutBE(f, 24, kParams + 1); }},
    {"value that is not a number", false, false,
     [](Bytes& f) { PutBE(f, kProgramBody + 8, 0x7FC00000); }},
    // Banks.
    {"magic", true, true, [](Bytes& f) { f[1] = 'C'; }},
    {"form of the other flag", true, true, [](Bytes& f) { std::memcpy(&f[8], "FxBk", 4); }},
    {"another plug-in's id", true, true, [](Bytes& f) { PutBE(f, 16, 0); }},
    {"negative preset count", true, true, [](Bytes& f) { PutBE(f, 24, -3); }},
    {"preset count above the plug-in's", true, true, [](Bytes& f) { PutBE(f, 24, kPresets + 1); }},
    {"negative chunk size", true, true, [](Bytes& f) { PutBE(f, kBankBody, -1); }},
    {"chunk size beyond the file", true, true,
     [](Bytes& f) { PutBE(f, kBankBody, GetBE(f, kBankBody) + 1); }},
    {"chunk header", true, true, [](Bytes& f) { f[kBankBody + 4 + 7] = 2; }},
    {"oversize preset name", true, true, [](Bytes& f) { PutLE(f, kBankBody + 4 + 8, 0x7FFFFFFF); }},
    {"negative preset name size", true, true, [](Bytes& f) { PutLE(f, kBankBody + 4 + 8, -2); }},
    {"last preset's state cut", true, true,
     [](Bytes& f) {
         // The bank's chunk size and the file shrink together by 8, cutting the last preset's
         // state.
         PutBE(f, kBankBody, GetBE(f, kBankBody) - 8);
         f.resize(f.size() - 8);
     }},
    {"magic", false, true, [](Bytes& f) { f[0] = 0; }},
    {"form of the other flag", false, true, [](Bytes& f) { std::memcpy(&f[8], "FBCh", 4); }},
    {"preset count above the plug-in's", false, true, [](Bytes& f) { PutBE(f, 24, kPresets + 1); }},
    {"negative preset count", false, true, [](Bytes& f) { PutBE(f, 24, -1); }},
    {"second record's magic", false, true, [](Bytes& f) { f[kBankBody + kRecordBytes] = 'c'; }},
    {"last record's form", false, true,
     [](Bytes& f) { std::memcpy(&f[kBankBody + 2 * kRecordBytes + 8], "FxBk", 4); }},
    {"last record's id", false, true,
     [](Bytes& f) { PutBE(f, kBankBody + 2 * kRecordBytes + 16, 1); }},
    {"last record's parameter count", false, true,
     [](Bytes& f) { PutBE(f, kBankBody + 2 * kRecordBytes + 24, kParams + 1); }},
    {"last record's value that is not a number", false, true,
     [](Bytes& f) { PutBE(f, f.size() - 4, 0x7F800001); }},
};

TEST(PresetFilesMalformed, AreRefusedWithNothingChanged) {
    // Each case uses a fresh pair of plug-ins, so no case sees what an earlier one changed.
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(std::string(m.what) + (m.chunks ? ", chunk form" : ", parameter form") +
                     (m.bank ? " bank" : " program"));
        auto a = MakePlug(m.chunks, 0.1);
        auto b = MakePlug(m.chunks, 0.6);
        Bytes file = m.bank ? Bank(*a) : Program(*a);
        m.spoil(file);
        const Bytes before = Everything(*b);
        const int size = static_cast<int>(file.size());
        EXPECT_FALSE(m.bank ? b->ReadBank(file.data(), size) : b->ReadProgram(file.data(), size));
        // A refused file must leave the values, every preset and the index unchanged.
        EXPECT_EQ(Everything(*b), before);
    }
}

TEST(PresetFilesMalformed, ShortRecordsAndOutOfRangeValuesAreBounded) {
    // A program of fewer parameters than the plug-in's sets those it holds.
    auto a = MakePlug(false, 0.1);
    auto b = MakePlug(false, 0.6);
    Bytes file = Program(*a);
    PutBE(file, 24, 2);
    // The file is cut to 56 + 2 * 4 = 64 bytes, so it holds values only for parameters 0 and 1.
    file.resize(kProgramBody + 2 * 4);
    const double gain = b->GetParam(3)->Value();
    ASSERT_TRUE(b->ReadProgram(file.data(), static_cast<int>(file.size())));
    EXPECT_EQ(b->GetParam(1)->Value(), a->GetParam(1)->Value());
    // The gain lies beyond the file's count, so it keeps b's own value.
    EXPECT_EQ(b->GetParam(3)->Value(), gain);

    // Normalised values outside [0, 1] are clamped into the range.
    file = Program(*a);
    PutBE(file, kProgramBody + 12, 0x40000000); // 2.0f
    PutBE(file, kProgramBody + 4, 0xFF800000u); // -infinity
    ASSERT_TRUE(b->ReadProgram(file.data(), static_cast<int>(file.size())));
    // 2.0 is clamped to the gain's maximum of 12; -infinity is clamped to Steps' minimum of 0.
    EXPECT_EQ(b->GetParam(3)->Value(), 12.0);
    EXPECT_EQ(b->GetParam(1)->Value(), 0.0);
}

// A version of the plug-in with nParams parameters, the first four as
// MakePlug's and further doubles; values from seed.
std::unique_ptr<TestEffect> MakeVersion(bool chunks, int nParams, double seed) {
    // Unlike MakePlug, no presets are named or filled; only the live values are set.
    auto plug = std::make_unique<TestEffect>("2-2-0", nParams, kPresets, chunks);
    for (int i = 0; i < nParams; ++i) {
        IParam* param = plug->GetParam(i);
        if (i == 0)
            param->InitBool("Bypass", false);
        else if (i == 1)
            param->InitInt("Steps", 2, 0, 10);
        else if (i == 2)
            param->InitEnum("Mode", 1, 3);
        else
            param->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB", "", 2.0);
        // With seed 0.1, parameter i gets fmod(0.1 + 0.17 * i, 1); parameters beyond the fourth
        // are doubles initialised like Gain.
        param->SetNormalized(std::fmod(seed + 0.17 * i, 1.0));
    }
    return plug;
}

// Files saved by a version with fewer or more parameters load: the
// parameters both versions have take the file's values, ours beyond the
// file's keep theirs.
TEST(PresetFilesOfAnotherVersion, LoadWhatBothVersionsHave) {
    const struct {
        bool chunks;
        bool bank;
        int savedParams;
    } cases[] = {
        {true, false, kParams - 1}, {true, false, 1},           {true, false, kParams + 1},
        {true, false, kParams + 5}, {false, false, 1},          {false, false, kParams + 1},
        {false, false, 40},         {false, true, kParams + 2}, {false, true, kParams - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chunks ? "chunk form " : "parameter form ") +
                     (c.bank ? "bank of " : "program of ") + std::to_string(c.savedParams));
        auto saved = MakeVersion(c.chunks, c.savedParams, 0.1);
        auto b = MakePlug(c.chunks, 0.6);
        double before[kParams];
        // b's values are kept so that parameters beyond a shorter program can be checked as
        // untouched.
        for (int i = 0; i < kParams; ++i) before[i] = b->GetParam(i)->Value();
        const Bytes file = c.bank ? Bank(*saved) : Program(*saved);
        const int size = static_cast<int>(file.size());
        const bool loaded =
            c.bank ? b->ReadBank(file.data(), size) : b->ReadProgram(file.data(), size);
        EXPECT_TRUE(loaded);
        // The failure has already been reported, so the value checks are skipped.
        if (!loaded) continue;
        if (c.bank) {
            // A bank load is checked through preset 0, and parameters beyond the file's count are
            // not checked for banks.
            ASSERT_TRUE(b->RestorePreset(0));
        }
        for (int i = 0; i < kParams; ++i) {
            if (i < c.savedParams) {
                EXPECT_NEAR(b->GetParam(i)->GetNormalized(), saved->GetParam(i)->GetNormalized(),
                            1e-6)
                    << i;
            } else if (!c.bank) {
                EXPECT_EQ(b->GetParam(i)->Value(), before[i]) << i;
            }
        }
    }
}

TEST(PresetFilesMalformed, ProgramWithoutPresetsStillReachesThePlugIn) {
    auto a = MakePlug(false, 0.1);
    // A plug-in with no preset slots; only the gain is initialised, to match a's range.
    TestEffect b("2-2-0", kParams, 0);
    b.GetParam(3)->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB", "", 2.0);
    const Bytes file = Program(*a);
    ASSERT_TRUE(b.ReadProgram(file.data(), static_cast<int>(file.size())));
    EXPECT_NEAR(b.GetParam(3)->GetNormalized(), a->GetParam(3)->GetNormalized(), 1e-6);
    // Each parameter is announced exactly once, so the log holds one entry per parameter.
    EXPECT_EQ(b.mLog.size(), static_cast<size_t>(kParams));
}

} // namespace
