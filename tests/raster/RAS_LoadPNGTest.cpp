/*
 * Checks the PNG loader's file, memory, bundle-resource and registered-loader entries, and the
 * empty PNGNone entry. The PngFiles fixture gives each test its own temporary folder and a Write
 * helper. Most tests build a picture with MakePattern, encode it with EncodePng and compare the
 * decoded pixels with ExpectedPixels. Global settings (the swap flag, the allocation hooks and the
 * main bundle) are changed only around the loads and restored before any assertion can abort the
 * test, so later tests see the defaults.
 */
#include "raster/RAS_LoadPNG.h"

#include "raster/RAS_ImageLoader.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/raster/PngTestFiles.h"
#include "tests/raster/RasterTestBitmaps.h"
#include "tests/support/TempFolder.h"
#include "toolkit/KIT_Alloc.h"

#include <CoreFoundation/CoreFoundation.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using rastertest::EncodePng;
using rastertest::ExpectedPixels;
using rastertest::MakePattern;
using rastertest::PngPicture;
using rastertest::WriteFile;

namespace {

// A fresh folder per test under the system's temporary folder.
class PngFiles : public ::testing::Test {
protected:
    // An ASSERT here ends the test before its body runs, so no test writes into a folder that was
    // never made.
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }

    // The path is returned even when the write fails; the EXPECT records the failure, and the load
    // that follows then fails on its own.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = mDir + "/" + name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    testsupport::TempFolder mFolder{"ras_png"};
    // Members initialise in declaration order, so mFolder must stay above mDir; swapping them
    // would call Path on a folder not yet constructed.
    const std::string mDir = mFolder.Path();
};

// Rows are read through rowAt(y), not getBits, so a bottom-up bitmap still yields its top display
// row first; the result is row-major, width times height entries.
std::vector<RAS_pixel> Pixels(RAS_IBitmap* b) {
    std::vector<RAS_pixel> out;
    for (int y = 0; y < b->getHeight(); ++y)
        for (int x = 0; x < b->getWidth(); ++x) out.push_back(b->rowAt(y)[x]);
    return out;
}

// Counts the entries of /proc/self/fd, including "." and ".." and the listing's own descriptor;
// every call counts these alike, so two counts can be compared. When opendir fails it returns 0.
int OpenDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d)) ++n;
    if (d) closedir(d);
    return n;
}

// One row of the format table; name also becomes the test's suffix through the naming lambda
// below.
struct FormatCase {
    const char* name;
    int colourType;
    int depth;
    bool interlaced;
    bool paletteAlpha;   // palette entries with alpha below 255 (a tRNS chunk)
    int transparentGrey; // grey tRNS value, -1 for none
};

class PngFormats : public PngFiles, public ::testing::WithParamInterface<FormatCase> {};

// Every stored format decodes to the 8-bit pixels its samples give, from a
// file and from memory alike.
TEST_P(PngFormats, DecodesToExpectedPixels) {
    const FormatCase& c = GetParam();
    // A width of 13 leaves a partly used last byte at sub-byte depths: at 1 bit a row is 13 bits,
    // stored as 2 bytes with 3 spare bits, and at 2 bits it is 26 bits in 4 bytes.
    PngPicture picture = MakePattern(c.colourType, c.depth, 13, 7, c.interlaced);
    picture.transparentGrey = c.transparentGrey;
    // Keeps each entry's low 24 colour bits and puts i * 37 % 256 in the top byte, so the alphas
    // vary: entry 0 gets 0, entry 1 gets 37, entry 7 gets 259 % 256 = 3.
    if (c.paletteAlpha)
        for (size_t i = 0; i < picture.palette.size(); ++i)
            picture.palette[i] = (picture.palette[i] & 0xffffff) | RAS_pixel(i * 37 % 256) << 24;
    const std::vector<uint8_t> bytes = EncodePng(picture);
    ASSERT_FALSE(bytes.empty());
    const std::vector<RAS_pixel> expected = ExpectedPixels(picture);

    // With a null bitmap the loader creates one, which the unique_ptr then owns.
    std::unique_ptr<RAS_IBitmap> fromFile(RAS_LoadPNG(Write("p.png", bytes).c_str(), nullptr));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getWidth(), 13);
    EXPECT_EQ(fromFile->getHeight(), 7);
    EXPECT_EQ(Pixels(fromFile.get()), expected);

    // The same bytes must give the same pixels from memory; the size was already checked on the
    // file path.
    std::unique_ptr<RAS_IBitmap> fromMemory(
        RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), nullptr));
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(Pixels(fromMemory.get()), expected);
}

// The lambda names each instance by its name field, for example
// AllFormats/PngFormats.DecodesToExpectedPixels/Grey1.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, PngFormats,
    ::testing::Values(FormatCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, -1},
                      FormatCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, false, -1},
                      FormatCase{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, false, -1},
                      FormatCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, false, -1},
                      FormatCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, false, -1},
                      FormatCase{"Grey8Transparent", PNG_COLOR_TYPE_GRAY, 8, false, false, 77},
                      FormatCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, -1},
                      FormatCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, -1},
                      FormatCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, -1},
                      FormatCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, -1},
                      FormatCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, -1},
                      FormatCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, -1},
                      FormatCase{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false, -1},
                      FormatCase{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false, -1},
                      FormatCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false, -1},
                      FormatCase{"Palette8Transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true, -1},
                      FormatCase{"Palette2TransparentInterlaced", PNG_COLOR_TYPE_PALETTE, 2, true,
                                 true, -1},
                      FormatCase{"Grey2Interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false, -1},
                      FormatCase{"Rgba8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, -1},
                      FormatCase{"Rgb16Interlaced", PNG_COLOR_TYPE_RGB, 16, true, false, -1}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The swap flag exchanges red and blue in the file form only.
TEST_F(PngFiles, SwapFlagAppliesToFilesOnly) {
    const std::vector<uint8_t> bytes =
        EncodePng(MakePattern(PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 3, false));
    // Built from a second identical MakePattern call, so expected and encoded pictures match.
    const std::vector<RAS_pixel> plain =
        ExpectedPixels(MakePattern(PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 3, false));
    const std::string path = Write("s.png", bytes);
    // The flag is global and set before both loads, so the memory load also runs with it on; it is
    // cleared before the ASSERTs so an aborted test cannot leave it set.
    RAS_SetPNGSwapRB(1);
    std::unique_ptr<RAS_IBitmap> swapped(RAS_LoadPNG(path.c_str(), nullptr));
    std::unique_ptr<RAS_IBitmap> memory(RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), nullptr));
    RAS_SetPNGSwapRB(0);
    ASSERT_NE(swapped, nullptr);
    ASSERT_NE(memory, nullptr);
    std::vector<RAS_pixel> expected;
    for (RAS_pixel p : plain)
        expected.push_back(RAS_MakePixel(RAS_Blue(p), RAS_Green(p), RAS_Red(p), RAS_Alpha(p)));
    EXPECT_EQ(Pixels(swapped.get()), expected);
    EXPECT_EQ(Pixels(memory.get()), plain);
}

// A given bitmap is resized and returned; a bottom-up one gets the picture's
// top row as its top display row from a file, and as its first stored row
// from memory.
TEST_F(PngFiles, GivenBitmapsAreResizedAndFilledByDisplayOrMemoryRows) {
    const PngPicture picture = MakePattern(PNG_COLOR_TYPE_RGB, 8, 6, 4, false);
    const std::vector<uint8_t> bytes = EncodePng(picture);
    const std::vector<RAS_pixel> expected = ExpectedPixels(picture);
    const std::string path = Write("g.png", bytes);

    // Starts at 40 x 2, so the load must resize it to the picture's 6 x 4 and return this same
    // object.
    RAS_MemBitmap plain(40, 2, 4);
    EXPECT_EQ(RAS_LoadPNG(path.c_str(), &plain), &plain);
    EXPECT_EQ(Pixels(&plain), expected);

    // A 1 x 1 bottom-up bitmap; Pixels reads it in display order, so it must equal the plain
    // result.
    rastertest::FlippedBitmap flipped(1, 1);
    EXPECT_EQ(RAS_LoadPNG(path.c_str(), &flipped), &flipped);
    EXPECT_EQ(Pixels(&flipped), expected);

    rastertest::FlippedBitmap fromMemory(1, 1);
    EXPECT_EQ(RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), &fromMemory), &fromMemory);
    // Stored row y is read straight from getBits: pixel (2, 1) is getBits()[1 * span + 2], so the
    // memory form puts the picture's top row first in storage even on a bottom-up bitmap.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(fromMemory.getBits()[y * fromMemory.getRowSpan() + x],
                      expected[size_t(y) * 6 + x]);
}

// Bad input of every kind gives null, prints nothing and leaves no open file.
TEST_F(PngFiles, FailuresReturnNullSilentlyAndCloseTheFile) {
    const std::vector<uint8_t> good =
        EncodePng(MakePattern(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, 32, false));
    std::vector<uint8_t> badCrc = good;
    // XOR with 0x55 changes four bits of byte 40, past the 8-byte signature.
    badCrc[40] ^= 0x55;
    // Signature only, cut at 60 bytes, last 20 bytes dropped, one changed byte, a header claiming
    // 40000 x 40000, a header of zero width, text that is not a PNG, and no bytes at all.
    const std::vector<std::vector<uint8_t>> cases = {
        std::vector<uint8_t>(good.begin(), good.begin() + 8),
        std::vector<uint8_t>(good.begin(), good.begin() + 60),
        std::vector<uint8_t>(good.begin(), good.end() - 20),
        badCrc,
        rastertest::HeaderOnlyPng(40000, 40000),
        rastertest::HeaderOnlyPng(0, 5),
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!'},
        {},
    };
    // Taken once before the loop, so each case must leave the descriptor count unchanged.
    const int descriptors = OpenDescriptors();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The same file name is overwritten on each pass.
        const std::string path = Write("bad.png", cases[i]);
        // A given bitmap must also give null on failure rather than being returned.
        RAS_MemBitmap given(3, 3, 4);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RAS_LoadPNG(path.c_str(), nullptr), nullptr);
        EXPECT_EQ(RAS_LoadPNG(path.c_str(), &given), nullptr);
        EXPECT_EQ(RAS_LoadPNGFromMemory(cases[i].data(), cases[i].size(), nullptr), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
    // A missing file, a folder in place of a file, a null path and null data with a nonzero size.
    EXPECT_EQ(RAS_LoadPNG((mDir + "/missing.png").c_str(), nullptr), nullptr);
    EXPECT_EQ(RAS_LoadPNG(mDir.c_str(), nullptr), nullptr);
    EXPECT_EQ(RAS_LoadPNG(nullptr, nullptr), nullptr);
    EXPECT_EQ(RAS_LoadPNGFromMemory(nullptr, 100, nullptr), nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A bitmap or row table that cannot be had fails the load cleanly (the
// sanitizer build sees any leak).
TEST_F(PngFiles, AllocationFailureReturnsNull) {
    const std::vector<uint8_t> bytes = EncodePng(MakePattern(PNG_COLOR_TYPE_RGB, 8, 9, 9, false));
    const std::string path = Write("a.png", bytes);
    // Value-initialised so any other hook fields are zero; only malloc and realloc are replaced,
    // both always failing.
    KIT_AllocHooks failing{};
    failing.malloc_fn = [](size_t) -> void* { return nullptr; };
    failing.realloc_fn = [](void*, size_t) -> void* { return nullptr; };
    RAS_MemBitmap given(9, 9, 4); // already the picture's size: only the row table is asked for
    // Installed after the given bitmap has its block, and removed before any check runs.
    KIT_SetAllocHooks(failing);
    RAS_IBitmap* created = RAS_LoadPNG(path.c_str(), nullptr);
    RAS_IBitmap* filled = RAS_LoadPNGFromMemory(bytes.data(), bytes.size(), &given);
    KIT_ResetAllocHooks();
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(filled, nullptr);
}

struct ExtensionCase {
    const char* name;
    bool accepted;
};

// The registered loader checks the extension only when asked to.
TEST_F(PngFiles, RegisteredLoaderChecksTheExtension) {
    // The PNG loader is expected at the head of the registered list.
    ASSERT_NE(RAS_ImageLoaderList, nullptr);
    const RAS_ImageLoader* png = RAS_ImageLoaderList;
    // The list is a run of NUL-terminated strings (a description, then a pattern), ended by an
    // empty string; each step moves past one string with strlen + 1.
    const char* list = png->extensions();
    EXPECT_STREQ(list, "PNG files (*.PNG)");
    list += std::strlen(list) + 1;
    EXPECT_STREQ(list, "*.PNG");
    list += std::strlen(list) + 1;
    EXPECT_STREQ(list, "");

    const std::vector<uint8_t> bytes = EncodePng(MakePattern(PNG_COLOR_TYPE_GRAY, 8, 2, 2, false));
    // The folder name holds a dot, so only the last path part can decide the extension:
    // "dir.v2/png" has a dot only in its folder and is rejected.
    ASSERT_EQ(mkdir((mDir + "/dir.v2").c_str(), 0700), 0);
    Write("dir.v2/a.PNG", bytes);
    Write("dir.v2/b.png", bytes);
    Write("dir.v2/c.jpg", bytes);
    Write("dir.v2/png", bytes);
    // Upper and lower case are both accepted; a .jpg name, a name without a dot and a path ending
    // in a slash are rejected.
    const ExtensionCase cases[] = {
        {"dir.v2/a.PNG", true}, {"dir.v2/b.png", true},   {"dir.v2/c.jpg", false},
        {"dir.v2/png", false},  {"dir.v2/b.png/", false},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mDir + "/" + c.name;
        std::unique_ptr<RAS_IBitmap> checked(png->load(path.c_str(), true, nullptr));
        EXPECT_EQ(checked != nullptr, c.accepted);
    }
    // With the check off, the .jpg file still holds PNG bytes and loads.
    std::unique_ptr<RAS_IBitmap> unchecked(
        png->load((mDir + "/dir.v2/c.jpg").c_str(), false, nullptr));
    EXPECT_NE(unchecked, nullptr);
}

// Resources are found in the main bundle's resource folder.
TEST_F(PngFiles, LoadsFromTheMainBundlesResources) {
    const PngPicture picture = MakePattern(PNG_COLOR_TYPE_RGB_ALPHA, 8, 3, 2, false);
    // A Contents/Resources folder under mDir gives CFBundleCreate a bundle layout whose resource
    // folder holds knob.png.
    ASSERT_EQ(mkdir((mDir + "/Contents").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((mDir + "/Contents/Resources").c_str(), 0700), 0);
    Write("Contents/Resources/knob.png", EncodePng(picture));

    CFStringRef folder = CFStringCreateWithCString(nullptr, mDir.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, folder, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    ASSERT_NE(bundle, nullptr);
    CFBundleRef previous = CFBundleGetMainBundle();
    // The test bundle stands in as the main bundle only for the three loads; the previous one is
    // restored before the CF objects are released and before any assertion.
    CFCompatSetMainBundle(bundle);
    std::unique_ptr<RAS_IBitmap> loaded(RAS_LoadPNGFromResource("knob.png", nullptr));
    RAS_IBitmap* missing = RAS_LoadPNGFromResource("none.png", nullptr);
    // A 401-character resource name is expected to give null.
    RAS_IBitmap* tooLong = RAS_LoadPNGFromResource(std::string(401, 'k').c_str(), nullptr);
    CFCompatSetMainBundle(previous);
    CFRelease(bundle);
    CFRelease(url);
    CFRelease(folder);

    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Pixels(loaded.get()), ExpectedPixels(picture));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(tooLong, nullptr);
}

} // namespace

// Called twice: both calls return null and leave the head of the loader list where it was.
TEST(PngLoaderEntries, LoadPNGNoneLoadsNothingAndRegistersNothing) {
    const RAS_ImageLoader* head = RAS_ImageLoaderList;
    EXPECT_EQ(RAS_LoadPNGNone(), nullptr);
    EXPECT_EQ(RAS_LoadPNGNone(), nullptr);
    EXPECT_EQ(RAS_ImageLoaderList, head);
}
