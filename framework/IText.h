#pragma once
// A text style: face, size, colours, weight, alignment, angle and quality,
// and the font the process-wide font cache made for it.
#include "framework/IColor.h"

#include <cstring>

class RAS_IFont;

struct IText {
    static constexpr int kFontNameSize = 32; // bytes with the NUL

    enum EStyle { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
    enum EAlign { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
    enum EQuality {
        kQualityDefault = 0,
        kQualityNonAntiAliased = 1,
        kQualityAntiAliased = 2,
        kQualityClearType = 3
    };

    char mFont[kFontNameSize];
    int mSize = 10; // character height in pixels
    IColor mColor = DEFAULT_TEXT_COLOR;
    IColor mTextEntryBGColor = DEFAULT_TEXT_ENTRY_BGCOLOR;
    IColor mTextEntryFGColor = DEFAULT_TEXT_ENTRY_FGCOLOR;
    int mStyle = kStyleNormal;
    int mAlign = kAlignCenter;
    int mOrientation = 0; // degrees
    int mQuality = kQualityDefault;
    RAS_IFont* mCached = nullptr; // owned by the font cache; null until first drawn

    // font: face name, cut to kFontNameSize - 1 bytes; null keeps "Monaco".
    explicit IText(int size = 10, const IColor& color = DEFAULT_TEXT_COLOR,
                   const char* font = nullptr, int style = kStyleNormal, int align = kAlignCenter,
                   int orientation = 0, int quality = kQualityDefault)
        : mSize(size), mColor(color), mStyle(style), mAlign(align), mOrientation(orientation),
          mQuality(quality) {
        SetFont(font ? font : "Monaco");
    }

    void SetFont(const char* font) {
        std::strncpy(mFont, font ? font : "", kFontNameSize - 1);
        mFont[kFontNameSize - 1] = '\0';
    }
};
