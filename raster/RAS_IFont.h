#pragma once
// A font that draws UTF-8 text into raster bitmaps. RAS_CachedFont is the
// implementation; see it for the flags and the contracts.
#include "raster/RAS_Blit.h"
#include "raster/RAS_IBitmap.h"
#include "raster/RAS_Pixel.h"

struct GdiObject;

class RAS_IFont {
public:
    RAS_IFont() = default;
    RAS_IFont(const RAS_IFont&) = delete;
    RAS_IFont& operator=(const RAS_IFont&) = delete;
    virtual ~RAS_IFont() = default;

    // Attaches a drawing-layer font and the render flags; forgets every glyph.
    virtual void SetFromHFont(GdiObject* font, int flags) = 0;
    // Colour setters return the previous value.
    virtual RAS_pixel SetTextColor(RAS_pixel colour) = 0;
    virtual RAS_pixel SetBkColor(RAS_pixel colour) = 0;
    virtual RAS_pixel SetEffectColor(RAS_pixel colour) = 0;
    // 1 fills each glyph's cell with the background colour first; any other
    // value draws no background. Returns the previous mode.
    virtual int SetBkMode(int mode) = 0;
    // Mode word (RAS_Pixel.h) and alpha of every glyph drawn from now on.
    virtual void SetCombineMode(int mode, float alpha) = 0;
    // Draws or measures UTF-8 text; returns the extent across the lines.
    virtual int DrawText(RAS_IBitmap* bitmap, const char* text, int length, RAS_Rect* rect,
                         int flags) = 0;
    virtual RAS_pixel GetTextColor() = 0;
    virtual GdiObject* GetHFont() = 0;
    virtual int GetLineHeight() = 0;
    // Draws one cached glyph with its pen position at (x, y) within clip.
    virtual bool DrawGlyph(RAS_IBitmap* bitmap, int character, int x, int y,
                           const RAS_Rect* clip) = 0;
};
