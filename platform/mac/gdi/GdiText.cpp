/*
 * Measures or draws text in a GDI-style rectangle using Core Text. GdiDrawText passes the text
 * through CopyText into a fixed stack buffer and builds an attributed string from the context's
 * selected or default font and its text colour. It measures the text as one line, or as the lines
 * of a frame when the text holds "\n". It then either writes the size back into the rect
 * (GDI_DT_CALCRECT) or aligns, clips, fills and draws inside a saved graphics state. The return
 * value is the measured height, or 0 for bad arguments or empty text.
 */
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"

#include <CoreText/CoreText.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kTextBuffer = 4096;

// Copies text into buffer (at most kTextBuffer - 1 bytes, never past the
// NUL or length source bytes): without GDI_DT_NOPREFIX "&" takes the next
// character literally (a final "&" ends the text); "\r" is dropped; "\n"
// becomes a blank with GDI_DT_SINGLELINE, else it makes the text
// multi-line. Text cut at the buffer's end keeps whole UTF-8 sequences.
// Returns the byte count.
size_t CopyText(const char* text, int length, unsigned flags, char* buffer, bool& multiLine) {
    multiLine = false;
    size_t n = 0;
    int i = 0;
    // With a negative length only the NUL ends the text. With a non-negative length the index test
    // runs first, so text[length] is never read.
    auto atEnd = [&] { return (length >= 0 && i >= length) || text[i] == '\0'; };
    bool cut = false;
    while (!atEnd()) {
        char ch = text[i++];
        if (ch == '&' && (flags & GDI_DT_NOPREFIX) == 0) {
            if (atEnd()) break;
            ch = text[i++];
        }
        if (ch == '\r') continue;
        if (ch == '\n') {
            if (flags & GDI_DT_SINGLELINE)
                ch = ' ';
            else
                multiLine = true;
        }
        // The limit is tested before each store, so one byte always stays free for the NUL.
        if (n == kTextBuffer - 1) {
            cut = true;
            break;
        }
        buffer[n++] = ch;
    }
    if (cut) {
        // Walks back over continuation bytes to the lead byte, and drops the lead if its sequence
        // would run past n. For example, a buffer ending in E2 82: lead stops at n - 1, E2 needs 3
        // bytes, n - 2 + 3 > n, so n becomes n - 2.
        size_t lead = n;
        while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
            unsigned char b = static_cast<unsigned char>(buffer[lead - 1]);
            size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (lead - 1 + need > n) n = lead - 1;
        }
    }
    buffer[n] = '\0';
    return n;
}

CGFloat LineHeight(CTLineRef line, CGFloat& ascent) {
    CGFloat descent = 0;
    CGFloat leading = 0;
    CTLineGetTypographicBounds(line, &ascent, &descent, &leading);
    return ascent + descent + leading;
}

} // namespace

int GdiDrawText(GdiContext* context, const char* text, int length, GdiRect* rect, unsigned flags) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr || text == nullptr || rect == nullptr) return 0;
    char buffer[kTextBuffer];
    bool multiLine;
    // Text made only of prefixes and "\r" also ends here, so nothing is drawn.
    if (CopyText(text, length, flags, buffer, multiLine) == 0) return 0;
    CFStringRef string = GdiCFStringFromUTF8(buffer);
    if (string == nullptr) return 0;

    GdiObject* selected = c->font == nullptr ? nullptr : GdiValidObject(c->font);
    CTFontRef font =
        selected != nullptr && selected->font != nullptr ? selected->font : GdiDefaultFont();
    const void* keys[2] = {kCTFontAttributeName, kCTForegroundColorAttributeName};
    const void* values[2] = {font, c->textCGColour};
    // The colour entry is left out when the context has no text colour, so the dictionary never
    // holds a null value.
    CFDictionaryRef attributes =
        CFDictionaryCreate(nullptr, keys, values, c->textCGColour != nullptr ? 2 : 1,
                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFAttributedStringRef attributed = CFAttributedStringCreate(nullptr, string, attributes);
    // Once the attributed string is made, the dictionary and the plain string are no longer needed
    // here.
    CFRelease(attributes);
    CFRelease(string);

    // Measure: one line, or the lines of a frame that breaks only at "\n".
    CTLineRef single = nullptr;
    CTFramesetterRef framesetter = nullptr;
    CTFrameRef frame = nullptr;
    CFArrayRef lines = nullptr;
    int width = 0;
    int height = 0;
    CGFloat ascent = 0;
    if (!multiLine) {
        single = CTLineCreateWithAttributedString(attributed);
        CGFloat lineHeight = LineHeight(single, ascent);
        width = static_cast<int>(
            std::floor(CTLineGetTypographicBounds(single, nullptr, nullptr, nullptr) + 0.5));
        // Each line height is rounded up with one extra pixel. For example, 14.2 gives floor(15.7)
        // = 15.
        height = static_cast<int>(std::floor(lineHeight + 1.5));
    } else {
        framesetter = CTFramesetterCreateWithAttributedString(attributed);
        CGMutablePathRef path = CGPathCreateMutable();
        CGPathAddRect(path, nullptr, CGRectMake(0, 0, 100000, 100000));
        frame = CTFramesetterCreateFrame(framesetter, CFRangeMake(0, 0), path, nullptr);
        CGPathRelease(path);
        lines = CTFrameGetLines(frame);
        for (CFIndex i = 0; i < CFArrayGetCount(lines); ++i) {
            CTLineRef line = static_cast<CTLineRef>(CFArrayGetValueAtIndex(lines, i));
            CGFloat lineAscent;
            CGFloat lineHeight = LineHeight(line, lineAscent);
            int w = static_cast<int>(
                std::floor(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr) + 0.5));
            width = w > width ? w : width;
            height += static_cast<int>(std::floor(lineHeight + 1.5));
        }
    }
    // One more pixel below the last line, so the 14.2 line above measures 16.
    if (height != 0) ++height;

    // Edges and positions in 64 bits: a rect may span the whole int range.
    const int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    if (flags & GDI_DT_CALCRECT) {
        rect->right = static_cast<int>(std::min<int64_t>(left + width, INT_MAX));
        rect->bottom = static_cast<int>(std::min<int64_t>(top + height, INT_MAX));
    } else {
        int64_t x = left;
        if (flags & GDI_DT_RIGHT)
            x += right - left - width;
        else if (flags & GDI_DT_CENTER)
            x += (right - left) / 2 - width / 2;
        int64_t y = top;
        if (flags & GDI_DT_BOTTOM)
            y += bottom - top - height;
        else if (flags & GDI_DT_VCENTER)
            y += (bottom - top) / 2 - height / 2;

        CGContextRef cg = c->cg;
        CGContextSaveGState(cg);
        // Rects and baselines are laid out y-down (the baseline sits ascent below the top), so the
        // text matrix is flipped to keep glyphs upright.
        CGContextSetTextMatrix(cg, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
        if ((flags & GDI_DT_NOCLIP) == 0)
            CGContextClipToRect(cg, GdiEdgesRect(left, top, right, bottom));
        // In opaque mode every line's box is filled with bkColour before its text. The colour is
        // released only after the state is restored.
        CGColorRef background = c->bkMode == GDI_BK_OPAQUE ? GdiMakeColor(c->bkColour, 1) : nullptr;
        if (background != nullptr) CGContextSetFillColorWithColor(cg, background);
        // Without a selected font (quality 0) the context's setting stays,
        // also when the default font draws.
        if (selected != nullptr && selected->quality != GDI_QUALITY_DEFAULT)
            CGContextSetShouldAntialias(cg, selected->quality == GDI_QUALITY_ANTIALIASED);
        if (single != nullptr) {
            if (background != nullptr) CGContextFillRect(cg, CGRectMake(x, y, width, height));
            CGContextSetTextPosition(cg, x, y + ascent);
            CTLineDraw(single, cg);
        } else {
            CGFloat lineY = y;
            for (CFIndex i = 0; i < CFArrayGetCount(lines); ++i) {
                CTLineRef line = static_cast<CTLineRef>(CFArrayGetValueAtIndex(lines, i));
                CGFloat lineAscent;
                CGFloat lineHeight = LineHeight(line, lineAscent);
                if (background != nullptr)
                    CGContextFillRect(
                        cg, CGRectMake(x, lineY,
                                       CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr),
                                       lineHeight));
                CGContextSetTextPosition(cg, x, lineY + lineAscent);
                CTLineDraw(line, cg);
                // Each line moves down by its own rounded height, not the floor(h + 1.5) used in
                // the measuring pass.
                lineY += std::floor(lineHeight + 0.5);
            }
        }
        // Clip, fill colour, text matrix and antialiasing all revert together here.
        CGContextRestoreGState(cg);
        CGColorRelease(background);
    }
    // Only one of the line and the frame was made.
    for (CFTypeRef made :
         {CFTypeRef(single), CFTypeRef(frame), CFTypeRef(framesetter), CFTypeRef(attributed)})
        if (made != nullptr) CFRelease(made);
    // Returned in both modes; with GDI_DT_CALCRECT the width is also reported through rect->right.
    return height;
}
