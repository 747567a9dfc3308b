/*
 * Tests three in-place operations on byte glyph maps: quarter turns through a caller-supplied
 * scratch buffer, a threshold that makes coverage all-or-nothing, and marking the neighbours of
 * ink for an outline or shadow effect. Each test compares the whole map with a hand-written
 * result.
 */
#include "raster/RAS_GlyphShape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 map (rows "abc", "def") turned either way, and back.
TEST(RAS_GlyphShape, QuarterTurnsMoveEveryByte) {
    const std::vector<uint8_t> original = {'a', 'b', 'c', 'd', 'e', 'f'};
    std::vector<uint8_t> scratch(6);
    std::vector<uint8_t> map = original;
    // With false, new row r is old column r read from the bottom row up, so "d", "a" come first.
    RAS_RotateGlyph(map.data(), 3, 2, false, scratch.data());
    EXPECT_EQ(map, (std::vector<uint8_t>{'d', 'a', 'e', 'b', 'f', 'c'})); // 2 wide, 3 high
    // Passing the turned size, 2 wide and 3 high, with true undoes the first turn.
    RAS_RotateGlyph(map.data(), 2, 3, true, scratch.data());
    EXPECT_EQ(map, original);
    // With true, new row r is old column 2 - r read top down, so "c", "f" lead.
    RAS_RotateGlyph(map.data(), 3, 2, true, scratch.data());
    EXPECT_EQ(map, (std::vector<uint8_t>{'c', 'f', 'b', 'e', 'a', 'd'}));
}

TEST(RAS_GlyphShape, ThresholdSplitsAt130) {
    std::vector<uint8_t> map = {0, 1, 130, 131, 255};
    // 130 itself goes to 0; only values above it become 255.
    RAS_ThresholdGlyph(map.data(), 5);
    EXPECT_EQ(map, (std::vector<uint8_t>{0, 0, 0, 255, 255}));
}

// One ink pixel in a 4 x 4 map, and a two-pixel bar showing that marks do
// not spread.
TEST(RAS_GlyphShape, EffectsMarkTheirNeighbours) {
    struct Case {
        bool shadow;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {false,
         {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 128, 0, 0, 128, 255, 128, 0, 0, 128, 0, 0, 0, 0, 0, 0}},
        {true,
         {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 255, 128, 0, 0, 128, 128, 0, 0, 0, 0, 0}},
        {true,
         {255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {255, 255, 128, 0, 128, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (Case& c : cases) {
        // Outline marks the four side neighbours with 128; shadow marks right, below and
        // below-right. In the bar case ink already at a mark's place stays 255, and marks made in
        // the pass make none of their own.
        RAS_MarkGlyphEffect(c.in.data(), 4, 4, c.shadow);
        EXPECT_EQ(c.in, c.out) << (c.shadow ? "shadow" : "outline");
    }
}

} // namespace
