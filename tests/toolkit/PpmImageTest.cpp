/*
 * Checks the binary PPM readers, one for 8-bit and one for 16-bit samples, and the text dump
 * writer, using files in the fixture's temporary folder. Known sample patterns are written behind
 * hand-built headers and read back, and a table of malformed files must yield null. An allocation
 * hook confirms that a header claiming more data than the file holds is refused before pixel
 * memory is requested. The dump tests compare the exact P3 text produced from one or three
 * channels.
 */
#include "toolkit/PpmImage.h"

#include "tests/toolkit/DebugFolderFixture.h"
#include "toolkit/KIT_Alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class PpmImageTest : public DebugFolderFixture {
protected:
    // Writes raw bytes as a file of the temporary folder; returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        // The file is opened with wb, so writing the same name again replaces the earlier file.
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // When the open fails, the EXPECT above has already failed the test; the path is still
        // returned.
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
};

std::string Samples8(int count) {
    std::string s;
    // 37 is odd, so i * 37 + 11 runs through all 256 byte values before repeating.
    for (int i = 0; i < count; ++i) s.push_back(static_cast<char>((i * 37 + 11) & 0xff));
    return s;
}

uint16_t Value16(int i) {
    // The cast wraps modulo 65536, so both bytes vary from sample to sample.
    return static_cast<uint16_t>(i * 4099 + 513);
}

std::string Samples16(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The high byte comes first, the byte order of 16-bit PPM samples.
        s.push_back(static_cast<char>(Value16(i) >> 8));
        s.push_back(static_cast<char>(Value16(i) & 0xff));
    }
    return s;
}

// A P6 file of known samples read back: what was written comes out, in
// either sample size, with or without comment lines, in several shapes.
struct ImageCase {
    bool sixteen;
    int width, height;
    const char* comments; // lines between the magic and the size
};

class PpmReadsBack : public PpmImageTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(PpmReadsBack, EverySample) {
    const ImageCase c = GetParam();
    // Each pixel has three samples, one each for red, green and blue.
    const int samples = c.width * c.height * 3;
    const std::string header = std::string("P6\n") + c.comments + std::to_string(c.width) + " " +
                               std::to_string(c.height) + (c.sixteen ? "\n65535\n" : "\n255\n");
    const std::string pixels = c.sixteen ? Samples16(samples) : Samples8(samples);
    const std::string path = WriteFile("img.ppm", header + pixels);
    // PpmFree as the deleter releases the image on every exit, including failed assertions.
    std::unique_ptr<PpmImage, void (*)(PpmImage*)> image(
        c.sixteen ? PpmReadRgb16(path.c_str()) : PpmReadRgb8(path.c_str()), PpmFree);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    if (c.sixteen) {
        // Only the buffer for the reader's sample size is set.
        EXPECT_EQ(image->data8, nullptr);
        ASSERT_NE(image->data16, nullptr);
        for (int i = 0; i < samples; ++i) ASSERT_EQ(image->data16[i], Value16(i)) << i;
    } else {
        EXPECT_EQ(image->data16, nullptr);
        ASSERT_NE(image->data8, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->data8), pixels.size()), pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PpmReadsBack,
                         ::testing::Values(ImageCase{false, 5, 3, "# made by hand\n# twice\n"},
                                           ImageCase{false, 1, 1, ""},
                                           ImageCase{false, 7, 1, "#\n"}, ImageCase{true, 4, 2, ""},
                                           ImageCase{true, 1, 9, "# 16-bit\n"}));

struct BadHeader {
    const char* what;
    std::string bytes;
    bool sixteen; // which reader
};

class PpmRejects : public PpmImageTest, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(PpmRejects, MalformedFiles) {
    const BadHeader c = GetParam();
    const std::string path = WriteFile("bad.ppm", c.bytes);
    PpmImage* image = c.sixteen ? PpmReadRgb16(path.c_str()) : PpmReadRgb8(path.c_str());
    EXPECT_EQ(image, nullptr) << c.what;
    PpmFree(image);
}

// Each row must give null from the named reader. 65536 * 65536 pixels exceed a 32-bit int, and so
// does a row of 2147483647 pixels at 6 bytes each. Each reader refuses the other's maximum, and
// the short cases hold 26 of 27 bytes and 5 of 6 samples.
INSTANTIATE_TEST_SUITE_P(
    Table, PpmRejects,
    ::testing::Values(
        BadHeader{"empty file", "", false},
        BadHeader{"text format", "P3\n1 1\n255\n0 0 0\n", false},
        BadHeader{"no size", "P6\n#only a comment", false},
        BadHeader{"zero width", "P6\n0 4\n255\n", false},
        BadHeader{"negative height", "P6\n4 -1\n255\n" + Samples8(12), false},
        BadHeader{"pixel count overflow", "P6\n65536 65536\n255\n", false},
        BadHeader{"huge row", "P6\n2147483647 1\n65535\n", true},
        BadHeader{"no maximum", "P6\n1 1\n", false},
        BadHeader{"16-bit file to the 8-bit reader", "P6\n1 1\n65535\n" + Samples16(3), false},
        BadHeader{"8-bit file to the 16-bit reader", "P6\n1 1\n255\n" + Samples8(3), true},
        BadHeader{"short pixel data", "P6\n3 3\n255\n" + Samples8(26), false},
        BadHeader{"short 16-bit data", "P6\n1 2\n65535\n" + Samples16(5), true}));

// This holds the largest single request seen by the hook and is zeroed before each read.
size_t gLargestRequest = 0;

// Records the size, then forwards to malloc, so the readers still work under the hook.
void* RecordingMalloc(size_t bytes) {
    if (bytes > gLargestRequest) gLargestRequest = bytes;
    return std::malloc(bytes);
}

// A header claiming gigabytes in a file of a few bytes: the readers refuse it
// from the file's length, before asking for the memory.
TEST_F(PpmImageTest, ClaimedSizeIsCheckedAgainstTheFileFirst) {
    struct Claim {
        std::string bytes;
        bool sixteen;
    };
    // The claimed sizes are 36000 * 20000 * 3 * 2 bytes, 20000 * 20000 * 3 = 1.2 GB, and 27 bytes
    // for a 26-byte body, so the check must also hold at small sizes.
    const Claim claims[] = {
        {"P6\n36000 20000\n65535\n" + Samples16(1), true}, // 23 bytes asking for 4.3 GB
        {"P6\n20000 20000\n255\n" + Samples8(7), false},
        {"P6\n3 3\n255\n" + Samples8(26), false},
    };
    for (const Claim& c : claims) {
        const std::string path = WriteFile("claim.ppm", c.bytes);
        gLargestRequest = 0;
        KIT_SetAllocHooks(KIT_AllocHooks{RecordingMalloc, nullptr, nullptr});
        PpmImage* image = c.sixteen ? PpmReadRgb16(path.c_str()) : PpmReadRgb8(path.c_str());
        // The hooks come off before the checks, so gtest's own allocations are not recorded.
        KIT_ResetAllocHooks();
        EXPECT_EQ(image, nullptr) << c.bytes.substr(0, 20);
        PpmFree(image);
        // The record itself is the only allocation.
        EXPECT_LE(gLargestRequest, sizeof(PpmImage)) << c.bytes.substr(0, 20);
    }
}

TEST_F(PpmImageTest, MissingFileIsNull) {
    // Both a path that does not exist and a null path give null.
    EXPECT_EQ(PpmReadRgb8((Folder() + "/none.ppm").c_str()), nullptr);
    EXPECT_EQ(PpmReadRgb16(nullptr), nullptr);
}

TEST_F(PpmImageTest, DumpWritesGreyPixelsFromOneChannel) {
    const double data[4] = {0.0, 0.5, 1.0, 2.0}; // 2 x 2, scale 200: 0, 100, 200, 400 -> 255
    DumpPpm("grey.ppm", data, 2, 2, 1, false, 200.0);
    // Each grey pixel repeats its value three times on its own line, and each row ends with an
    // empty line.
    EXPECT_EQ(Contents("grey.ppm"),
              "P3\n2 2\n255\n0 0 0\n100 100 100\n\n200 200 200\n255 255 255\n\n");
}

TEST_F(PpmImageTest, DumpTakesInterleavedOrPlanarChannels) {
    // 2 x 1 pixels of 3 channels; out-of-range and NaN values become 255.
    const double interleaved[6] = {1, 2, 3, -4, 5, 300};
    DumpPpm("rgb.ppm", interleaved, 2, 1, 3, false, 1.0);
    // With three channels, each pixel line ends with a space before its newline, unlike the grey
    // form.
    EXPECT_EQ(Contents("rgb.ppm"), "P3\n2 1\n255\n1 2 3 \n255 5 255 \n\n");
    // Planar means one whole plane per channel: red {1, -4}, green {2, 5}, blue {3, NaN}, which
    // gives the same pixels as the interleaved buffer above.
    const double planar[6] = {1, -4, 2, 5, 3, NAN};
    DumpPpm("planar.ppm", planar, 2, 1, 3, true, 1.0);
    EXPECT_EQ(Contents("planar.ppm"), "P3\n2 1\n255\n1 2 3 \n255 5 255 \n\n");
}

} // namespace
