// The view's event arithmetic: coordinates, modifiers, key numbers, wheel
// deltas and the characters a text entry accepts.
#include "platform/mac/cocoa/CocoaEventMap.h"

#include "framework/IParam.h"

#include <gtest/gtest.h>

namespace {

using Map = CocoaEventMap;

// The cases show the mapping: GUI x is the view x less 2, and GUI y counts down from the height
// less 3. So in a 315-high view, view point (2, 312) is the GUI origin and view (0, 0) lands at
// (-2, 312).
TEST(CocoaEventMap, ViewPointsBecomeGUIPoints) {
    struct Case {
        double vx, vy;
        int height;
        int x, y;
    };
    const Case cases[] = {
        {102.0, 200.0, 315, 100, 112}, // the window point of a click
        {102.9, 200.9, 315, 100, 112}, // fractions truncate
        {2.0, 312.0, 315, 0, 0},       // the top-left pixel
        {0.0, 0.0, 315, -2, 312},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        Map::ViewToGUI(c.vx, c.vy, c.height, &x, &y);
        EXPECT_EQ(x, c.x) << c.vx << "," << c.vy;
        EXPECT_EQ(y, c.y) << c.vx << "," << c.vy;
    }
}

TEST(CocoaEventMap, RectsBetweenGUIAndView) {
    // GUI rects are inclusive. IRECT(10, 20, 30, 40) is 21 pixels wide and high, and its view y is
    // 315 - 40 - 1 = 274.
    const Map::ViewRect dirty = Map::GUIToView(IRECT(10, 20, 30, 40), 315);
    EXPECT_EQ(dirty.x, 10);
    EXPECT_EQ(dirty.y, 274);
    EXPECT_EQ(dirty.w, 21);
    EXPECT_EQ(dirty.h, 21);

    // The view asks to draw what it was told, plus the inclusive edges.
    const IRECT back = Map::ViewToGUI(dirty, 315);
    // Back in GUI terms, T = height - y - h and B = height - y. Here that is 315 - 274 - 21 = 20
    // and 315 - 274 = 41, so R and B end one past the rect that went in.
    EXPECT_EQ(back.L, 10);
    EXPECT_EQ(back.T, 20);
    EXPECT_EQ(back.R, 31);
    EXPECT_EQ(back.B, 41);

    const IRECT whole = Map::ViewToGUI({0.0, 0.0, 536.0, 315.0}, 315);
    EXPECT_EQ(whole.L, 0);
    EXPECT_EQ(whole.T, 0);
    EXPECT_EQ(whole.R, 536);
    EXPECT_EQ(whole.B, 315);

    // Each field truncates before the sums. T = 100 - 2 - 20 = 78, B = 100 - 2 = 98, and R = 1 +
    // 10 = 11, not the truncated 12.2.
    const IRECT truncated = Map::ViewToGUI({1.7, 2.9, 10.5, 20.99}, 100);
    EXPECT_EQ(truncated.L, 1);
    EXPECT_EQ(truncated.T, 78);
    EXPECT_EQ(truncated.R, 11);
    EXPECT_EQ(truncated.B, 98);
}

TEST(CocoaEventMap, ModifierFlagsFillTheMouseRecord) {
    struct Case {
        uint64_t flags;
        bool right; // a right-button event
        IMouseMod want;
    };
    // All four modifier bits at once; the caps-lock bit 1 << 16 is left out of it.
    const uint64_t all = Map::kShift | Map::kControl | Map::kOption | Map::kCommand;
    // A left-button event with Command also sets R, so a command-click reads as a right click. A
    // right-button event never sets Cmd, even with every flag.
    const Case cases[] = {
        {0, false, IMouseMod(true, false)},
        {Map::kCommand, false, IMouseMod(true, true, false, false, false, true)},
        {Map::kShift, false, IMouseMod(true, false, true)},
        {Map::kControl, false, IMouseMod(true, false, false, true)},
        {Map::kOption, false, IMouseMod(true, false, false, false, true)},
        {all, false, IMouseMod(true, true, true, true, true, true)},
        {0, true, IMouseMod(false, true)},
        {all, true, IMouseMod(false, true, true, true, true, false)},
        {1u << 16, false, IMouseMod(true, false)}, // caps lock is not a modifier here
    };
    for (const Case& c : cases) {
        const IMouseMod m = c.right ? Map::RightMod(c.flags) : Map::LeftMod(c.flags);
        EXPECT_EQ(m.L, c.want.L) << std::hex << c.flags;
        EXPECT_EQ(m.R, c.want.R) << std::hex << c.flags;
        EXPECT_EQ(m.S, c.want.S) << std::hex << c.flags;
        EXPECT_EQ(m.C, c.want.C) << std::hex << c.flags;
        EXPECT_EQ(m.A, c.want.A) << std::hex << c.flags;
        EXPECT_EQ(m.Cmd, c.want.Cmd) << std::hex << c.flags;
    }
}

TEST(CocoaEventMap, KeysBecomeGUIKeyNumbers) {
    struct Case {
        int xKeyCode;
        unsigned character;
        int key;
    };
    // Each X code goes through MacKeyCodeFromX before GUIKey. Letters map the same in either case,
    // and kNextResponder passes the key on to the next responder.
    const Case cases[] = {
        {65, ' ', 0},     // space by its code
        {111, 0xF700, 1}, // up
        {116, 0xF701, 2}, // down
        {113, 0xF702, 3}, // left
        {114, 0xF703, 4}, // right
        {16, '7', 12},
        {19, '0', 5},
        {18, '9', 14},
        {24, 'q', 31},
        {24, 'Q', 31},
        {38, 'a', 15},
        {52, 'z', 40},
        {52, 'Z', 40},
        {21, '+', 41},
        {61, '/', 41},
        {23, '\t', Map::kNextResponder}, // tab goes on
        {36, '\r', 41},                  // 13 is not below 13
        {0, 12, Map::kNextResponder},
        // X codes that are the Mac codes of space and the arrows elsewhere
        // keep their characters' meaning.
        {49, '`', 41},
        {123, 'x', 38},
        {126, 0xB1, 41},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Map::GUIKey(Map::MacKeyCodeFromX(c.xKeyCode), c.character), c.key)
            << c.xKeyCode << " " << c.character;
}

// When the first argument is true, the result is the second divided by 10 (25 gives 2.5). When it
// is false, the third comes back unchanged.
TEST(CocoaEventMap, WheelDeltas) {
    EXPECT_DOUBLE_EQ(Map::WheelDelta(true, 25.0, 3.0), 2.5);
    EXPECT_DOUBLE_EQ(Map::WheelDelta(true, -7.0, 1.0), -0.7);
    EXPECT_DOUBLE_EQ(Map::WheelDelta(false, 25.0, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(Map::WheelDelta(false, 0.0, -1.0), -1.0);
}

// Only doubles accept a decimal point. A type with no number entry gets a null pointer, not an
// empty string.
TEST(CocoaEventMap, CharactersAcceptedPerParameterType) {
    EXPECT_STREQ(Map::AcceptableCharacters(IParam::kTypeDouble), "0123456789.-+");
    EXPECT_STREQ(Map::AcceptableCharacters(IParam::kTypeBool), "0123456789-+");
    EXPECT_STREQ(Map::AcceptableCharacters(IParam::kTypeInt), "0123456789-+");
    EXPECT_STREQ(Map::AcceptableCharacters(IParam::kTypeEnum), "0123456789-+");
    EXPECT_EQ(Map::AcceptableCharacters(IParam::kTypeNone), nullptr);
}

} // namespace
