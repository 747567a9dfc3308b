#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/GdiContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// A memory context with a Tahoma Bold 14 font selected, white text.
class GdiDrawTextTest : public testing::Test {
protected:
    static constexpr int kW = 120;
    static constexpr int kH = 60;

    void SetUp() override {
        context_ = GdiCreateMemoryContext(kW, kH);
        font_ = GdiCreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
        GdiSelectObject(context_, font_);
        GdiSetTextColor(context_, 0xFFFFFF);
    }
    void TearDown() override {
        GdiDeleteObject(font_);
        GdiDeleteContext(context_);
    }

    // {returned height, rect right, rect bottom} of a measurement from (5, 7).
    std::vector<int> Measure(const char* text, int length, unsigned flags) {
        GdiRect r{5, 7, 5, 7};
        int h = GdiDrawText(context_, text, length, &r, flags | GDI_DT_CALCRECT);
        return {h, r.right, r.bottom};
    }

    // Memory byte i of pixel (x, y): 1 red, 2 green, 3 blue.
    uint8_t Byte(int x, int y, int i) const {
        return static_cast<const uint8_t*>(GdiGetContextBits(context_))[(y * kW + x) * 4 + i];
    }

    // Bounding box of pixels whose red byte is not 0: {x0, y0, x1, y1}, x1 and y1 exclusive.
    std::vector<int> Ink() const {
        int x0 = kW, y0 = kH, x1 = 0, y1 = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Byte(x, y, 1) != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        return {x0, y0, x1, y1};
    }

    void Clear() {
        std::fill_n(static_cast<uint8_t*>(GdiGetContextBits(context_)), kW * kH * 4, 0);
    }

    GdiContext* context_ = nullptr;
    GdiObject* font_ = nullptr;
};

TEST_F(GdiDrawTextTest, MeasuresOneLine) {
    // Tahoma Bold 14: ascent + descent + leading = 14, so floor(15.5) + 1.
    std::vector<int> m = Measure("VOCAL", -1, GDI_DT_SINGLELINE);
    EXPECT_EQ(m[0], 16);
    EXPECT_EQ(m[2], 7 + 16);
    EXPECT_GT(m[1], 5 + 30);
    EXPECT_LT(m[1], 5 + 60);
    // Nothing is drawn when measuring.
    EXPECT_EQ(Ink()[0], kW);
}

struct TextCase {
    const char* name;
    const char* text;
    int length;
    unsigned flags;
    const char* same; // text that measures the same under sameFlags
    unsigned sameFlags;
};

class GdiDrawTextCases : public GdiDrawTextTest, public testing::WithParamInterface<TextCase> {};

TEST_P(GdiDrawTextCases, MeasuresLikeItsPlainForm) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Measure(c.text, c.length, c.flags), Measure(c.same, -1, c.sameFlags));
}

constexpr unsigned kLine = GDI_DT_SINGLELINE;
constexpr unsigned kLiteral = GDI_DT_SINGLELINE | GDI_DT_NOPREFIX;

INSTANTIATE_TEST_SUITE_P(
    Cases, GdiDrawTextCases,
    testing::Values(
        // Ampersands: doubled gives one, single before a letter is dropped,
        // trailing ends the text (also at the length limit), literal with no-prefix.
        TextCase{"doubledAmpersand", "a&&b", -1, kLine, "a&b", kLiteral},
        TextCase{"doubledAmpersandLiteral", "a&&b", -1, kLiteral, "a&&b", kLiteral},
        TextCase{"singleAmpersand", "&File", -1, kLine, "File", kLiteral},
        TextCase{"trailingAmpersand", "ab&", -1, kLine, "ab", kLiteral},
        TextCase{"trailingAmpersandAtLength", "ab&c", 3, kLine, "ab", kLiteral},
        TextCase{"ampersandBeforeCarriageReturn", "a&\rb", -1, kLine, "ab", kLiteral},
        // Length: at most that many bytes, never past the NUL.
        TextCase{"lengthCuts", "abcdef", 2, kLine, "ab", kLine},
        TextCase{"lengthPastNul", "ab", 50, kLine, "ab", kLine},
        // Carriage returns are dropped; a line feed is a blank on a single line.
        TextCase{"carriageReturn", "a\rb", -1, kLine, "ab", kLine},
        TextCase{"lineFeedSingleLine", "two\nwords", -1, kLine, "two words", kLine},
        // Without it a line feed breaks the line ("\r" is gone before).
        TextCase{"crlfTwoLines", "two\r\nwords", -1, 0, "two\nwords", 0},
        TextCase{"trailingLineFeed", "words\n", -1, 0, "words", 0}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(GdiDrawTextTest, LinesAddUp) {
    std::vector<int> one = Measure("words", -1, kLine);
    std::vector<int> two = Measure("two\nwords", -1, 0);
    std::vector<int> three = Measure("a\nb\nwords", -1, 0);
    // Two lines: the wider one's width; each line floor(14 + 1.5) = 15
    // high, the whole height 1 more.
    EXPECT_EQ(two[0], 2 * 15 + 1);
    EXPECT_EQ(three[0], 3 * 15 + 1);
    EXPECT_EQ(two[1], one[1]);
    EXPECT_EQ(two[2], 7 + two[0]);
}

TEST_F(GdiDrawTextTest, EmptyTextLeavesTheRectAndDrawsNothing) {
    for (const char* text : {"", "\r", "&", "\r\r&"}) {
        GdiRect r{1, 2, 3, 4};
        EXPECT_EQ(GdiDrawText(context_, text, -1, &r, GDI_DT_CALCRECT), 0) << text;
        EXPECT_EQ(GdiDrawText(context_, text, -1, &r, 0), 0) << text;
        EXPECT_EQ(r.left, 1);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.right, 3);
        EXPECT_EQ(r.bottom, 4);
    }
    GdiRect r{0, 0, 0, 0};
    EXPECT_EQ(GdiDrawText(context_, "abc", 0, &r, GDI_DT_CALCRECT), 0);
    EXPECT_EQ(GdiDrawText(context_, nullptr, -1, &r, GDI_DT_CALCRECT), 0);
    EXPECT_EQ(GdiDrawText(context_, "abc", -1, nullptr, GDI_DT_CALCRECT), 0);
    EXPECT_EQ(GdiDrawText(nullptr, "abc", -1, &r, GDI_DT_CALCRECT), 0);
    EXPECT_EQ(Ink()[0], kW);
}

TEST_F(GdiDrawTextTest, WhiteOnBlackIsGreyInsideItsCellAndClipped) {
    std::vector<int> m = Measure("A", -1, kLine);
    int width = m[1] - 5;
    int height = m[0];
    GdiRect r{10, 20, 10 + width, 20 + height};
    EXPECT_EQ(GdiDrawText(context_, "A", -1, &r, kLine | GDI_DT_NOPREFIX), height);
    std::vector<int> ink = Ink();
    EXPECT_GE(ink[0], r.left);
    EXPECT_GE(ink[1], r.top);
    EXPECT_LE(ink[2], r.right);
    EXPECT_LE(ink[3], r.bottom);
    int partial = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(Byte(x, y, 1), Byte(x, y, 2));
            EXPECT_EQ(Byte(x, y, 1), Byte(x, y, 3));
            partial += Byte(x, y, 1) > 0 && Byte(x, y, 1) < 255;
        }
    EXPECT_GT(partial, 0); // antialiased by default

    // A rect narrower than the glyph: nothing outside it, unless no-clip.
    Clear();
    GdiRect narrow{10, 20, 10 + width / 2, 20 + height};
    GdiDrawText(context_, "A", -1, &narrow, kLine);
    ink = Ink();
    EXPECT_LE(ink[2], narrow.right);
    EXPECT_GT(ink[2], narrow.left);
    Clear();
    GdiDrawText(context_, "A", -1, &narrow, kLine | GDI_DT_NOCLIP);
    EXPECT_GT(Ink()[2], narrow.right);
}

TEST_F(GdiDrawTextTest, AlignmentMovesTheText) {
    std::vector<int> m = Measure("I", -1, kLine);
    int width = m[1] - 5;
    int height = m[0];
    GdiRect box{0, 0, 100, 50};
    GdiDrawText(context_, "I", -1, &box, kLine);
    std::vector<int> plain = Ink();
    struct Case {
        unsigned flags;
        int dx, dy;
    };
    for (Case c : {Case{GDI_DT_RIGHT, 100 - width, 0}, Case{GDI_DT_CENTER, 50 - width / 2, 0},
                   Case{GDI_DT_BOTTOM, 0, 50 - height}, Case{GDI_DT_VCENTER, 0, 25 - height / 2},
                   Case{GDI_DT_RIGHT | GDI_DT_CENTER, 100 - width, 0},
                   Case{GDI_DT_BOTTOM | GDI_DT_VCENTER, 0, 50 - height}}) {
        Clear();
        GdiRect r = box;
        GdiDrawText(context_, "I", -1, &r, kLine | c.flags);
        std::vector<int> ink = Ink();
        EXPECT_EQ(ink[0], plain[0] + c.dx) << c.flags;
        EXPECT_EQ(ink[1], plain[1] + c.dy) << c.flags;
    }
}

// Rects reaching the ends of the int range place and measure the text
// without overflowing: the far edge of a measurement stops at INT_MAX.
TEST_F(GdiDrawTextTest, RectsAtTheEndsOfTheIntRange) {
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const int height = Measure("I", -1, kLine)[0];
    for (unsigned flags : {GDI_DT_CENTER | GDI_DT_VCENTER, GDI_DT_RIGHT | GDI_DT_BOTTOM, 0u}) {
        GdiRect whole{lo, lo, hi, hi};
        EXPECT_EQ(GdiDrawText(context_, "I", -1, &whole, kLine | flags), height) << flags;
    }
    // Centred in the whole range, the cell lies across the origin: its right
    // and lower halves show at the top left.
    Clear();
    GdiRect whole{lo, lo, hi, hi};
    GdiSetBkMode(context_, GDI_BK_OPAQUE);
    GdiSetBkColor(context_, 0x0000FF);
    GdiDrawText(context_, "I", -1, &whole, kLine | GDI_DT_CENTER | GDI_DT_VCENTER);
    EXPECT_EQ(Byte(0, 0, 3), 255);
    EXPECT_EQ(Byte(0, height / 2 + 2, 3), 0);

    // Unclipped glyphs whose pixels lie past the int range are skipped.
    Clear();
    GdiSetBkMode(context_, GDI_BK_TRANSPARENT);
    GdiRect far{hi - 5, 0, hi, 20};
    EXPECT_EQ(GdiDrawText(context_, "WWW", -1, &far, kLine | GDI_DT_NOCLIP), height);
    GdiRect before{lo, 0, lo + 5, 20};
    EXPECT_EQ(GdiDrawText(context_, "WWW", -1, &before, kLine | GDI_DT_NOCLIP | GDI_DT_RIGHT),
              height);
    EXPECT_EQ(Ink()[0], kW);

    GdiRect edge{hi - 2, hi - 2, hi - 2, hi - 2};
    EXPECT_EQ(GdiDrawText(context_, "I", -1, &edge, kLine | GDI_DT_CALCRECT), height);
    EXPECT_EQ(edge.right, hi);
    EXPECT_EQ(edge.bottom, hi);
}

TEST_F(GdiDrawTextTest, OpaqueBackgroundFillsTheCell) {
    std::fill_n(static_cast<uint8_t*>(GdiGetContextBits(context_)), kW * kH * 4, 0x80);
    GdiSetBkMode(context_, GDI_BK_OPAQUE);
    GdiSetBkColor(context_, 0x0000FF);
    std::vector<int> m = Measure("-", -1, kLine);
    GdiRect r{4, 3, 100, 50};
    GdiDrawText(context_, "-", -1, &r, kLine);
    int width = m[1] - 5;
    // The cell's corner pixels are blue, the pixels just outside untouched.
    EXPECT_EQ(Byte(4, 3, 3), 255);
    EXPECT_EQ(Byte(4, 3, 1), 0);
    EXPECT_EQ(Byte(4 + width - 1, 3 + m[0] - 1, 3), 255);
    EXPECT_EQ(Byte(4 + width, 3, 3), 0x80);
    EXPECT_EQ(Byte(4, 3 + m[0], 3), 0x80);
    EXPECT_EQ(Byte(3, 3, 3), 0x80);
}

TEST_F(GdiDrawTextTest, MultiLineDrawsEachLineBelowTheLast) {
    GdiRect r{0, 0, kW, kH};
    EXPECT_EQ(GdiDrawText(context_, "-\n-", -1, &r, 0), 31);
    // The second dash starts floor(14 + 0.5) = 14 rows below the first.
    std::vector<int> starts;
    for (int y = 0; y < kH; ++y)
        if (Byte(3, y, 1) > 128 && (y == 0 || Byte(3, y - 1, 1) <= 128)) starts.push_back(y);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1] - starts[0], 14);
}

TEST(GdiDrawTextQuality, FourAntialiasesThreeDoesNotZeroKeepsTheContext) {
    struct Case {
        int quality;
        bool contextAntialias;
        bool expectPartial;
    };
    for (Case c :
         {Case{4, false, true}, Case{3, true, false}, Case{0, true, true}, Case{0, false, false}}) {
        GdiContext* context = GdiCreateMemoryContext(40, 20);
        GdiObject* font = GdiCreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, c.quality, 0, "Tahoma");
        GdiSelectObject(context, font);
        GdiSetTextColor(context, 0xFFFFFF);
        CGContextSetShouldAntialias(context->cg, c.contextAntialias);
        GdiRect r{0, 0, 40, 20};
        GdiDrawText(context, "Ro", -1, &r, GDI_DT_SINGLELINE);
        const uint8_t* bits = static_cast<const uint8_t*>(GdiGetContextBits(context));
        int partial = 0, full = 0;
        for (int i = 0; i < 40 * 20; ++i) {
            partial += bits[i * 4 + 1] > 0 && bits[i * 4 + 1] < 255;
            full += bits[i * 4 + 1] == 255;
        }
        EXPECT_EQ(partial > 0, c.expectPartial) << c.quality << " " << c.contextAntialias;
        EXPECT_GT(full + partial, 0);
        GdiDeleteObject(font);
        GdiDeleteContext(context);
    }
}

TEST(GdiDrawTextLong, KeepsWholeCharactersAtTheBufferEnd) {
    GdiContext* context = GdiCreateMemoryContext(8, 8);
    // 4094 ASCII bytes then a 2-byte character: the cut falls inside it, so
    // the character goes and the text stays valid UTF-8 (it still measures).
    std::string text(4094, 'i');
    text += "\xC3\xA9";
    GdiRect r{0, 0, 0, 0};
    EXPECT_GT(GdiDrawText(context, text.c_str(), -1, &r, GDI_DT_CALCRECT | GDI_DT_SINGLELINE), 0);
    int cut = r.right;
    GdiRect s{0, 0, 0, 0};
    GdiDrawText(context, std::string(4094, 'i').c_str(), -1, &s,
                GDI_DT_CALCRECT | GDI_DT_SINGLELINE);
    EXPECT_EQ(cut, s.right);
    // Invalid UTF-8 draws nothing rather than garbage.
    EXPECT_EQ(GdiDrawText(context, "a\xFF", -1, &r, GDI_DT_CALCRECT), 0);
    GdiDeleteContext(context);
}

// Tahoma Bold's file repeats the regular outlines with wider advances: drawn
// as it is, bold text is the regular ink letter-spaced. Bold must carry
// clearly more ink than regular within the bold advances, and open no wider
// gap than regular anywhere (such as after the slash of "SOFT/HARD").
TEST(GdiDrawTextBold, CarriesBoldInkWithoutGapsInItsAdvances) {
    constexpr int kW = 160;
    constexpr int kH = 30;
    struct Drawn {
        long ink;      // sum of coverage
        int widestGap; // widest run of empty columns inside the ink
        int right;     // measured width
    };
    auto draw = [](int weight, const char* text) {
        GdiContext* context = GdiCreateMemoryContext(kW, kH);
        GdiObject* font = GdiCreateFont(13, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
        GdiSelectObject(context, font);
        GdiSetTextColor(context, 0xFFFFFF);
        GdiRect r{4, 4, kW - 4, kH - 4};
        GdiRect m = r;
        GdiDrawText(context, text, -1, &m, GDI_DT_CALCRECT | GDI_DT_SINGLELINE | GDI_DT_NOPREFIX);
        GdiDrawText(context, text, -1, &r, GDI_DT_SINGLELINE | GDI_DT_NOPREFIX);
        const uint8_t* bits = static_cast<const uint8_t*>(GdiGetContextBits(context));
        Drawn d{0, 0, m.right - m.left};
        std::vector<bool> inked(kW, false);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                d.ink += bits[(y * kW + x) * 4 + 1];
                inked[x] = inked[x] || bits[(y * kW + x) * 4 + 1] > 40;
            }
        int first = 0, last = kW - 1;
        while (first < kW && !inked[first]) ++first;
        while (last > first && !inked[last]) --last;
        for (int x = first, run = 0; x <= last; ++x) {
            run = inked[x] ? 0 : run + 1;
            d.widestGap = std::max(d.widestGap, run);
        }
        GdiDeleteObject(font);
        GdiDeleteContext(context);
        return d;
    };
    for (const char* text : {"SOFT/HARD", "VOCAL", "lll"}) {
        Drawn regular = draw(400, text);
        Drawn bold = draw(700, text);
        EXPECT_GT(bold.ink, regular.ink * 13 / 10) << text;
        EXPECT_GT(bold.right, regular.right) << text; // the bold advances
        EXPECT_LE(bold.widestGap, regular.widestGap) << text;
    }
}

} // namespace
