/*
 * KEMAR-style measurement files are written into a temporary folder and loaded into an HRTF table,
 * and a resource script listing them is checked. Each file is named by elevation and azimuth and
 * holds interleaved big-endian 16-bit left and right frames. Loading puts elevation e in row (e +
 * 40) / 10 and scales samples by 1 / 32767. It keeps kKemarResponseLength frames, zero past the
 * file's end, and also stores the mirror azimuth with the ears swapped. Script ids are derived
 * from row and azimuth, and the script writer must refuse a missing folder and an id range past
 * int.
 */
#include "toolkit/KemarHRTF.h"

#include "toolkit/HRTF.h"
#include "toolkit/KIT_TypedBuf.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

class KemarFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }
    std::string FileName(int elevation, int azimuth) const {
        char name[64];
        // For elevation -40 and azimuth 0 the name is "/H-40e000a.dat".
        std::snprintf(name, sizeof name, "/H%de%03da.dat", elevation, azimuth);
        return mPath + name;
    }
    // Writes frames of (left, right) big-endian 16-bit samples.
    void WriteDirection(int elevation, int azimuth,
                        const std::vector<std::pair<int, int>>& frames) {
        std::ofstream f(FileName(elevation, azimuth), std::ios::binary);
        for (const auto& fr : frames) {
            for (int v : {fr.first, fr.second}) {
                // The cast through int16_t gives the two's-complement bits, so -32768 writes
                // 0x8000, high byte first.
                const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
                f.put(static_cast<char>(u >> 8));
                f.put(static_cast<char>(u & 0xff));
            }
        }
    }
    testsupport::TempFolder mFolder{"kemar-test"};
    // mPath is set from mFolder, so mFolder must stay declared first for its members to start in
    // that order.
    const std::string mPath = mFolder.Path();
};

// Returns -99 for an empty entry. Every stored response must have the fixed length.
double Sample(const HRTF& h, int row, int azimuth, int ear, int i) {
    KIT_TypedBuf<double> r;
    if (!h.GetImpulseResponse(&r, row, azimuth, ear)) return -99.0;
    EXPECT_EQ(r.GetSize(), kKemarResponseLength);
    return r[i];
}

TEST_F(KemarFolder, LoadsEachDirectionWithItsMirrorImage) {
    WriteDirection(0, 30, {{32767, -32767}, {16384, 0x7000}});
    WriteDirection(-40, 0, {{1000, 2000}});
    WriteDirection(90, 180, {{-32768, 5}});
    std::vector<std::pair<int, int>> longFile(200, {0, 0});
    longFile[127] = {300, 400};
    // Index 127 is the last frame kept, so 128 is dropped.
    longFile[128] = {500, 600}; // past the 128 samples kept
    WriteDirection(50, 100, longFile);

    std::unique_ptr<HRTF> h;
    ASSERT_TRUE(LoadKemarHRTF(mPath.c_str(), &h));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetSampleRate(), 44100.0);

    // Elevation 0 is row 4: left to ear 0, right to ear 1, divided by 32767.
    EXPECT_EQ(Sample(*h, 4, 30, 0, 0), 1.0);
    // The right sample -32767 scales to exactly -1.
    EXPECT_EQ(Sample(*h, 4, 30, 1, 0), -1.0);
    EXPECT_DOUBLE_EQ(Sample(*h, 4, 30, 0, 1), 16384 / 32767.0);
    EXPECT_DOUBLE_EQ(Sample(*h, 4, 30, 1, 1), 0x7000 / 32767.0);
    EXPECT_EQ(Sample(*h, 4, 30, 0, 2), 0.0) << "zero past the file's frames";
    // Mirrored to 330 with the ears swapped.
    EXPECT_EQ(Sample(*h, 4, 330, 1, 0), 1.0);
    // The mirror of 30 is 360 - 30 = 330.
    EXPECT_EQ(Sample(*h, 4, 330, 0, 0), -1.0);
    // Azimuth 0 is its own mirror image: its ears stay as read.
    EXPECT_DOUBLE_EQ(Sample(*h, 0, 0, 0, 0), 1000 / 32767.0);
    EXPECT_DOUBLE_EQ(Sample(*h, 0, 0, 1, 0), 2000 / 32767.0);
    // Azimuth 180 is not mirrored; -32768 reads as just below -1.
    EXPECT_DOUBLE_EQ(Sample(*h, 13, 180, 0, 0), -32768 / 32767.0);
    // A long file keeps 128 frames.
    EXPECT_DOUBLE_EQ(Sample(*h, 9, 100, 0, 127), 300 / 32767.0);
    // At the mirror azimuth 260, ear 0 holds the right channel (400).
    EXPECT_DOUBLE_EQ(Sample(*h, 9, 260, 0, 127), 400 / 32767.0);
    // Directions without a file stay empty.
    EXPECT_EQ(Sample(*h, 4, 31, 0, 0), -99.0);
    // Elevation 10 (row 5) has no file.
    EXPECT_EQ(Sample(*h, 5, 30, 0, 0), -99.0);
}

TEST_F(KemarFolder, MissingFolderGivesAnEmptySet) {
    std::unique_ptr<HRTF> h;
    // A missing folder still loads and gives an empty table, but a null path or a null result
    // fails.
    ASSERT_TRUE(LoadKemarHRTF((mPath + "/none").c_str(), &h));
    KIT_TypedBuf<double> r;
    EXPECT_FALSE(h->FindImpulseResponse(&r, 0, 0, 0, 1, nullptr));
    EXPECT_FALSE(LoadKemarHRTF(nullptr, &h));
    EXPECT_FALSE(LoadKemarHRTF(mPath.c_str(), nullptr));
}

TEST_F(KemarFolder, ResourceScriptListsTheFilesThatExist) {
    WriteDirection(-40, 0, {{1, 1}});
    WriteDirection(-40, 45, {{1, 1}});
    WriteDirection(-30, 2, {{1, 1}});
    const std::string script = mPath + "/hrtf.rc";
    ASSERT_TRUE(WriteKemarResourceScript(script.c_str(), 1000, mPath.c_str()));
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    // The id is firstId + row * 181 + azimuth: (-40, 0) gives 1000 and (-40, 45) gives 1045, while
    // (-30, 2) is row 1 and gives 1000 + 181 + 2 = 1183.
    EXPECT_EQ(text.str(), "1000 RCDATA \"" + FileName(-40, 0) + "\"\n" + "1045 RCDATA \"" +
                              FileName(-40, 45) + "\"\n" + "1183 RCDATA \"" + FileName(-30, 2) +
                              "\"\n");
    // The script can't be created in a folder that doesn't exist.
    EXPECT_FALSE(WriteKemarResourceScript((mPath + "/no/such/dir.rc").c_str(), 0, mPath.c_str()));

    // Every id of the script must fit an int: the last is firstId + 13 * 181 + 180.
    const int highest = std::numeric_limits<int>::max() - 13 * 181 - 180;
    // The largest id is then exactly INT_MAX.
    ASSERT_TRUE(WriteKemarResourceScript(script.c_str(), highest, mPath.c_str()));
    std::ifstream last(script);
    std::string first;
    std::getline(last, first);
    EXPECT_EQ(first, std::to_string(highest) + " RCDATA \"" + FileName(-40, 0) + "\"");
    const std::string other = mPath + "/other.rc";
    // One more would overflow, so it is refused and no file is created.
    EXPECT_FALSE(WriteKemarResourceScript(other.c_str(), highest + 1, mPath.c_str()));
    EXPECT_FALSE(std::ifstream(other).good()) << "refused before the file is made";
}

} // namespace
