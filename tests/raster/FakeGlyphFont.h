#pragma once
// A cached font whose rasteriser draws known boxes instead of letters, so
// that sizes, trimming, bearings and effects have exact expected values.
#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_CachedFont.h"
#include "raster/RAS_UTF8Decode.h"

#include <map>

namespace rastertest {

// One character's box: the advance (measured width), the ink columns
// [inkLeft, inkRight) relative to the pen (negative: into the left margin,
// beyond the advance: into the right one), ink rows [inkTop, inkBottom)
// and the coverage value of the ink. Measured height: the line height.
struct FakeBox {
    int advance;
    int inkLeft, inkRight;
    int inkTop, inkBottom;
    int value;
};

class FakeGlyphFont : public RAS_CachedFont {
public:
    explicit FakeGlyphFont(int lineHeight) : mLineHeight(lineHeight) {
        boxes['A'] = {6, -1, 7, 1, 9, 255};   // ink one column either side of the advance
        boxes['.'] = {3, 1, 3, 7, 9, 255};    // ink inside the advance only
        boxes[' '] = {4, 0, 0, 0, 0, 0};      // no ink at all
        boxes['l'] = {4, 0, 4, 0, 10, 130};   // just below the mono threshold
        boxes['h'] = {4, 0, 4, 0, 10, 131};   // just above it
        boxes['o'] = {5, 2, 3, 4, 5, 255};    // one ink pixel
        boxes[0xE9] = {7, 0, 7, 2, 9, 200};   // é
        boxes[0x3A9] = {8, 0, 8, 2, 9, 210};  // Ω
        boxes[0x20AC] = {9, 0, 9, 2, 9, 220}; // €
        boxes[0x200B] = {0, 0, 0, 0, 0, 0};   // zero width: an empty glyph
    }

    // A real drawing-layer font, so selection works; its metrics are not read.
    void Attach(int flags) {
        GdiObject* font = GdiCreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
        SetFromHFont(font, flags | RAS_FONT_OWNS_HANDLE);
    }

    std::map<int, FakeBox> boxes;
    std::map<int, int> renders; // code -> times rasterised
    int lineHeightAnswer = -1;  // when >= 0, the line height reported instead

protected:
    int ReadLineHeight(GdiContext*) override {
        return lineHeightAnswer >= 0 ? lineHeightAnswer : mLineHeight;
    }

    void MeasureString(GdiContext*, const char* text, int* width, int* height) override {
        const FakeBox box = Box(text);
        *width = box.advance;
        *height = box.advance > 0 ? mLineHeight : 0;
    }

    void DrawString(GdiContext*, RAS_IBitmap* target, const char* text,
                    const GdiRect& rect) override {
        uint16_t code = 0;
        RAS_UTF8Decode(text, &code);
        ++renders[code];
        const FakeBox box = Box(text);
        for (int y = rect.top + box.inkTop; y < rect.top + box.inkBottom; ++y)
            for (int x = rect.left + box.inkLeft; x < rect.left + box.inkRight; ++x)
                target->rowAt(y)[x] = RAS_MakePixel(box.value, box.value, box.value, 0);
    }

private:
    FakeBox Box(const char* text) const {
        uint16_t code = 0;
        RAS_UTF8Decode(text, &code);
        auto it = boxes.find(code);
        return it != boxes.end() ? it->second : FakeBox{5, 0, 5, 2, 8, 255};
    }

    int mLineHeight;
};

} // namespace rastertest
