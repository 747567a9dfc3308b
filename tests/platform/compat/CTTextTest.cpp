/*
 * Tests the text layer of the compatibility library. Fonts are looked up by display or PostScript
 * name and checked for size and metrics. Lines built from attributed strings are measured. The
 * framesetter splits text into lines only at separators. The bridge functions supply fonts and
 * version numbers. Each created object is released by the test that made it.
 */
#include <AppKitBridge/AppKitBridge.h>
#include <CoreText/CoreText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes ownership of s, so a Copy call's result can be passed straight in.
std::string Utf8(CFStringRef s) {
    std::string text = s == nullptr ? "" : CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    CFRelease(s);
    return text;
}

// Returns a font the caller must release, or null when no face matches the name.
CTFontRef Font(const char* name, CGFloat size) {
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CTFontRef f = CTFontCreateWithName(s, size, nullptr);
    CFRelease(s);
    return f;
}

TEST(CTFont, FacesByDisplayAndPostScriptName) {
    struct Case {
        const char* name;
        const char* postScript; // null: no such face
    };
    // Faces are found by display name with spaces or by PostScript name, and matching is
    // case-sensitive: "tahoma" finds nothing.
    for (Case c :
         {Case{"Tahoma", "Tahoma"}, Case{"Tahoma-Bold", "Tahoma-Bold"},
          Case{"Tahoma Bold", "Tahoma-Bold"}, Case{"Monaco Bold Italic", "Monaco-BoldItalic"},
          Case{"Monaco-Italic", "Monaco-Italic"}, Case{"DejaVu Sans", "DejaVuSans"},
          Case{"tahoma", nullptr}, Case{"", nullptr}, Case{"Helvetica", nullptr}}) {
        CTFontRef f = Font(c.name, 10);
        if (c.postScript == nullptr) {
            EXPECT_EQ(f, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(f, nullptr) << c.name;
        // Utf8 releases the copied name, so only the font is released here.
        EXPECT_EQ(Utf8(CTFontCopyPostScriptName(f)), c.postScript);
        CFRelease(f);
    }
    // A null name gives no font rather than a default face.
    EXPECT_EQ(CTFontCreateWithName(nullptr, 10, nullptr), nullptr);
    CTFontRef f = Font("Tahoma", 0);
    EXPECT_DOUBLE_EQ(CTFontGetSize(f), 12); // sizes <= 0 mean 12
    EXPECT_EQ(Utf8(CTFontCopyFullName(f)), "Tahoma");
    CFRelease(f);
}

TEST(CTFont, MetricsScaleTheTableFigures) {
    // At 20 points every table figure is scaled by 20/2048: ascent 1556 becomes 15.1953125,
    // descent 492 becomes 4.8046875 and gap 410 becomes 4.00390625.
    CTFontRef f = Font("Monaco", 20);
    ASSERT_EQ(CTFontGetUnitsPerEm(f), 2048u);
    // DejaVu Sans Mono's OS/2 typographic ascender 1556, descender -492, gap 410.
    EXPECT_NEAR(CTFontGetAscent(f), 1556 * 20 / 2048.0, 1e-9);
    EXPECT_NEAR(CTFontGetDescent(f), 492 * 20 / 2048.0, 1e-9);
    EXPECT_NEAR(CTFontGetLeading(f), 410 * 20 / 2048.0, 1e-9);

    // The pair 0xD83C, 0xDFB5 is one character in two UTF-16 units, and its low half at index 3
    // gets glyph 0.
    const UniChar chars[] = {'M', 'i', 0xD83C, 0xDFB5, 0xE000};
    CGGlyph glyphs[5];
    EXPECT_FALSE(CTFontGetGlyphsForCharacters(f, chars, glyphs, 5)); // U+1F3B5 and U+E000 have none
    EXPECT_NE(glyphs[0], 0);
    EXPECT_NE(glyphs[1], 0);
    EXPECT_EQ(glyphs[3], 0);
    EXPECT_EQ(glyphs[4], 0);
    // With only 'M' and 'i' every character has a glyph, so the call returns true.
    EXPECT_TRUE(CTFontGetGlyphsForCharacters(f, chars, glyphs, 2));
    // A monospaced face: equal advances, 1233 units each.
    CGSize advances[2];
    // Orientation 0 is the default, and the return value is the sum of the widths.
    double total = CTFontGetAdvancesForGlyphs(f, 0, glyphs, advances, 2);
    // 1233 * 20 / 2048 = 12.041015625 points per glyph.
    EXPECT_NEAR(advances[0].width, 1233 * 20 / 2048.0, 1e-9);
    EXPECT_DOUBLE_EQ(advances[0].width, advances[1].width);
    EXPECT_DOUBLE_EQ(total, 2 * advances[0].width);
    CFRelease(f);
}

// With a null font the dictionary holds no entries, so the string carries empty attributes and
// values[0] is never read.
CFAttributedStringRef Attributed(const char* text, CTFontRef font) {
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    const void* keys[] = {kCTFontAttributeName};
    const void* values[] = {font};
    CFDictionaryRef attributes =
        CFDictionaryCreate(nullptr, keys, values, font != nullptr ? 1 : 0,
                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFAttributedStringRef a = CFAttributedStringCreate(nullptr, s, attributes);
    CFRelease(attributes);
    CFRelease(s);
    return a;
}

TEST(CTLine, WidthIsTheSumOfAdvancesAndMetricsComeFromTheFont) {
    CTFontRef f = Font("Monaco", 20);
    CFAttributedStringRef a = Attributed("Mi i", f);
    EXPECT_EQ(CFAttributedStringGetLength(a), 4);
    CFRange effective;
    // The one attribute run covers the whole string, so asking at index 3 reports length 4.
    EXPECT_NE(CFAttributedStringGetAttributes(a, 3, &effective), nullptr);
    EXPECT_EQ(effective.length, 4);
    // Index 4 is past the end of the string, so there are no attributes.
    EXPECT_EQ(CFAttributedStringGetAttributes(a, 4, nullptr), nullptr);

    CTLineRef line = CTLineCreateWithAttributedString(a);
    EXPECT_EQ(CTLineGetGlyphCount(line), 4);
    CGFloat ascent, descent, leading;
    double width = CTLineGetTypographicBounds(line, &ascent, &descent, &leading);
    // 4 * 12.041015625 = 48.1640625; the blank at index 2 adds its full advance.
    EXPECT_NEAR(width, 4 * 1233 * 20 / 2048.0, 1e-9); // the trailing-blank rule: blanks count
    EXPECT_DOUBLE_EQ(ascent, CTFontGetAscent(f));
    EXPECT_DOUBLE_EQ(leading, CTFontGetLeading(f));
    CFRelease(line);
    CFRelease(a);

    // Without a font attribute: the label face at 12 points.
    a = Attributed("x", nullptr);
    line = CTLineCreateWithAttributedString(a);
    CTFontRef label = AppKitBridgeCreateLabelFont(12);
    CTLineGetTypographicBounds(line, &ascent, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(ascent, CTFontGetAscent(label));
    CFRelease(label);
    CFRelease(line);
    CFRelease(a);
    CFRelease(f);
    EXPECT_EQ(CTLineCreateWithAttributedString(nullptr), nullptr);
}

TEST(CTFramesetter, BreaksOnlyAtLineSeparators) {
    CTFontRef f = Font("Tahoma", 12);
    // UTF-16 indices: the \r\n pair at 7 and 8 ends one line, \n at 9 leaves an empty line, U+2029
    // sits at 15, and the final \n at 31 adds no sixth line.
    CFAttributedStringRef a = Attributed("one\ntwo\r\n\nthree\xE2\x80\xA9"
                                         "four words long\n",
                                         f);
    CTFramesetterRef setter = CTFramesetterCreateWithAttributedString(a);
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddRect(path, nullptr, CGRectMake(0, 0, 10, 10)); // narrow: no wrapping all the same
    CTFrameRef frame = CTFramesetterCreateFrame(setter, CFRangeMake(0, 0), path, nullptr);
    CFArrayRef lines = CTFrameGetLines(frame);
    ASSERT_EQ(CFArrayGetCount(lines), 5);
    struct Range {
        CFIndex location, length;
    };
    // Ranges exclude the separators, so "two" is {4, 3} although \r\n takes indices 7 and 8.
    Range expected[] = {{0, 3}, {4, 3}, {9, 0}, {10, 5}, {16, 15}};
    for (CFIndex i = 0; i < 5; ++i) {
        CFRange r = CTLineGetStringRange(static_cast<CTLineRef>(CFArrayGetValueAtIndex(lines, i)));
        EXPECT_EQ(r.location, expected[i].location) << i;
        EXPECT_EQ(r.length, expected[i].length) << i;
    }
    CFRelease(frame);

    // A frame needs a path, so a null path gives no frame.
    EXPECT_EQ(CTFramesetterCreateFrame(setter, CFRangeMake(0, 0), nullptr, nullptr), nullptr);
    // 30 + 5 runs past the string's 32 units, so the range is refused.
    EXPECT_EQ(CTFramesetterCreateFrame(setter, CFRangeMake(30, 5), path, nullptr), nullptr);
    frame = CTFramesetterCreateFrame(setter, CFRangeMake(4, 3), path, nullptr);
    EXPECT_EQ(CFArrayGetCount(CTFrameGetLines(frame)), 1);
    CFRelease(frame);
    CGPathRelease(path);
    CFRelease(setter);
    CFRelease(a);
    CFRelease(f);
}

// The bridge takes display names as CTFontCreateWithName does, and its label face is the one used
// for lines that carry no font attribute.
TEST(AppKitBridge, FontsAndVersions) {
    CFStringRef name = CFStringCreateWithCString(nullptr, "Tahoma Bold", kCFStringEncodingUTF8);
    CTFontRef f = AppKitBridgeCreateFontWithName(name, 10);
    EXPECT_EQ(Utf8(CTFontCopyPostScriptName(f)), "Tahoma-Bold");
    CFRelease(f);
    CFRelease(name);
    CTFontRef label = AppKitBridgeCreateLabelFont(9);
    EXPECT_EQ(Utf8(CTFontCopyPostScriptName(label)), "DejaVuSans");
    EXPECT_DOUBLE_EQ(CTFontGetSize(label), 9);
    CFRelease(label);
    EXPECT_GE(AppKitBridgeAppKitVersionNumber(), 1266);
    EXPECT_GT(AppKitBridgeFoundationVersionNumber(), 945);
}

} // namespace
