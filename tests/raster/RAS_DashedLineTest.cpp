/*
 * Draws dashed lines with RAS_DashedLine and compares the pixels. Table rows draw colour 1 in add
 * mode on a blank 14 x 4 bitmap and are compared as text rows from drawtest::Picture. A further
 * test checks weighted copy and the undrawn far end, and checks that a hook bitmap receives the
 * request.
 */
#include "raster/RAS_DashedLine.h"

#include "raster/RAS_Hooks.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;
using drawtest::Picture;

namespace {

using Rows = std::vector<std::string>;

// One table row: the endpoints, the lengths of the on and off runs, and the expected picture, with
// '1' where colour 1 was added.
struct DashCase {
    const char* name;
    int x1, y1, x2, y2, on, off;
    Rows expected;
};

// Add mode with colour 1 on a 14 x 4 bitmap; the far end is never drawn.
// clang-format off
const DashCase kDashCases[] = {
    {"three_on_two_off", 1, 1, 12, 1, 3, 2, {"..............", ".111..111..1..", "..............", ".............."}},
    {"reversed", 12, 1, 1, 1, 3, 2, {"..............", ".111..111..1..", "..............", ".............."}},
    {"vertical_one_on_one_off", 2, 0, 2, 3, 1, 1, {"..1...........", "..............", "..1...........", ".............."}},
    {"vertical_odd_length", 2, 0, 2, 2, 1, 1, {"..1...........", "..............", "..............", ".............."}},
    {"solid", 0, 3, 5, 3, 4, 0, {"..............", "..............", "..............", "11111........."}},
    // Clipped to 0..13, whose far end (13) is then not drawn.
    {"clipped", -4, 2, 30, 2, 2, 2, {"..............", "..............", "11..11..11..1.", ".............."}},
    {"one_point", 5, 2, 5, 2, 1, 1, {"..............", "..............", "..............", ".............."}},
    {"diagonal", 0, 0, 3, 3, 1, 1, {"..............", "..............", "..............", ".............."}},
    {"nothing_on", 0, 1, 9, 1, 0, 3, {"..............", "..............", "..............", ".............."}},
};
// clang-format on

class DashedLine : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashedLine, DrawsTheRuns) {
    const DashCase& c = GetParam();
    auto b = Filled(14, 4, 0);
    RAS_DashedLine(b.get(), c.x1, c.y1, c.x2, c.y2, c.on, c.off, 1, 1.0f, RAS_MODE_ADD, false);
    EXPECT_EQ(Picture(*b, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DashedLine, ::testing::ValuesIn(kDashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DashedLine, CopyWeightsAndHook) {
    auto b = Filled(4, 1, 0x01010101);
    RAS_DashedLine(b.get(), 0, 0, 3, 0, 1, 0, 0x01010101, 0.5f, RAS_MODE_COPY,
                   false); // mean keeps 1
    EXPECT_EQ(At(*b, 0, 0), 0x01010101u);
    // With off 0 the dash is solid: x 0 to 2 take the new colour, while x 3, the far end, keeps
    // the old one.
    RAS_DashedLine(b.get(), 0, 0, 3, 0, 1, 0, 0xff00ff00, 1.0f, RAS_MODE_COPY, false);
    EXPECT_EQ(At(*b, 2, 0), 0xff00ff00u);
    EXPECT_EQ(At(*b, 3, 0), 0x01010101u);
    // The next call is the only one passing true; the hook sees it as a single RAS_EXT_DASHEDLINE
    // request carrying the off length 5. The pixel at (0, 1) still reads 0 afterwards.
    drawtest::RecordingHook<RAS_ExtDashedLine> h(RAS_EXT_DASHEDLINE);
    RAS_DashedLine(&h, 0, 1, 3, 1, 2, 5, ~0u, 1.0f, RAS_MODE_COPY, true);
    EXPECT_EQ(h.requests, std::vector<int>{RAS_EXT_DASHEDLINE});
    EXPECT_EQ(h.record.pixelsOff, 5);
    EXPECT_EQ(At(h, 0, 1), 0u);
}

} // namespace
