#pragma once
// Text drawn from cached glyphs: each character is rasterised once, white
// on black, through the drawing layer into one shared system bitmap, and
// its red byte kept as an 8-bit coverage map. Drawing a string then only
// looks glyphs up, places them and combines their coverage with the text
// colour (RAS_GlyphKernels.h).
//
// [main thread] All fonts share the render bitmap and an instance count
// without a lock: use every font from one thread. Rendering a glyph grows
// the glyph store (64 KB steps) and, for code points of 128 and above, the
// sorted glyph list; drawing cached glyphs allocates nothing.
#include "raster/RAS_IFont.h"
#include "toolkit/KIT_HeapBuf.h"

#include <cstdint>

struct GdiContext;
struct GdiRect;
class RAS_SysBitmap;

// Render flags (SetFromHFont).
enum : int {
    RAS_FONT_VERTICAL = 0x1,      // glyphs turned a quarter clockwise, the pen moves down
    RAS_FONT_BOTTOMUP = 0x2,      // with VERTICAL: turned anticlockwise, the pen moves up
    RAS_FONT_ASCII_ONLY = 0x4,    // render 0..127 when attached; skip code points >= 128
    RAS_FONT_BLUR = 0x10,         // blur each glyph (RAS_Blur) before taking its coverage
    RAS_FONT_INVERT = 0x20,       // coverage 255 - value
    RAS_FONT_MONO = 0x40,         // coverage above 130 becomes 255, the rest 0
    RAS_FONT_SHADOW = 0x80,       // as mono, then a drop shadow of 128 below right of the ink
    RAS_FONT_OUTLINE = 0x100,     // as mono, then an outline of 128 around the ink
    RAS_FONT_OWNS_HANDLE = 0x200, // the font deletes the attached handle
    RAS_FONT_KEPT = 0x400,        // kept with the flags; nothing tests it
};

// DrawText flags.
enum : int {
    RAS_TEXT_MEASURE = 0x1,             // draw nothing; set the rect's right and bottom
    RAS_TEXT_VCENTER = 0x2,             // centre vertically
    RAS_TEXT_CENTER = 0x4,              // centre horizontally
    RAS_TEXT_BOTTOM = 0x10,             // unless VCENTER
    RAS_TEXT_RIGHT = 0x20,              // unless CENTER
    RAS_TEXT_SINGLELINE = 0x40,         // a line feed is a space
    RAS_TEXT_NOCLIP = 0x100,            // the clip is the whole bitmap, not the rect
    RAS_TEXT_COLOUR_ALPHA = 0x40000000, // alpha x colour's alpha byte / 255, this call only
};

class RAS_CachedFont : public RAS_IFont {
public:
    // Six 32-bit fields, in this order.
    struct GlyphCacheEntry {
        int32_t position; // store offset + 1; 0 not rendered yet, -1 rendered and empty
        int32_t width;    // coverage map size
        int32_t height;
        int32_t advance; // pen move after the glyph (along y for vertical text)
        int32_t code;    // code point; the sort key of the extended list
        int32_t bearing; // how far the map starts before the pen
    };

    RAS_CachedFont();
    ~RAS_CachedFont() override;

    // [main thread] Deletes the previous handle when owned (flag 0x200) and
    // different; stores flags and font; with a font, takes its text
    // metrics' height as the line height (a null font keeps the old one).
    // Forgets every glyph; with RAS_FONT_ASCII_ONLY renders 0..127.
    void SetFromHFont(GdiObject* font, int flags) override;
    RAS_pixel SetTextColor(RAS_pixel colour) override;
    RAS_pixel SetBkColor(RAS_pixel colour) override;
    RAS_pixel SetEffectColor(RAS_pixel colour) override;
    int SetBkMode(int mode) override;
    void SetCombineMode(int mode, float alpha) override;

    // [main thread] text: UTF-8; length negative: up to the NUL, 0: no text,
    // positive: at most that many bytes (never past a NUL). Carriage returns
    // are ignored, line feeds start a line (line height apart) unless
    // RAS_TEXT_SINGLELINE. Glyphs not cached yet are rendered first.
    // Measure (RAS_TEXT_MEASURE): bitmap may be null; rect left and top are
    // inputs, right and bottom get left + width and top + height of the text.
    // Draw: text starts at the rect's top left, moved by the alignment flags
    // (integer halves for centring); drawn within the rect (or the whole
    // bitmap with RAS_TEXT_NOCLIP) and always within the bitmap. Returns
    // the extent across the lines (down for horizontal text, right for
    // vertical); 0 for a null bitmap or rect, an empty clip or alpha 0.
    int DrawText(RAS_IBitmap* bitmap, const char* text, int length, RAS_Rect* rect,
                 int flags) override;
    RAS_pixel GetTextColor() override { return mTextColour; }
    GdiObject* GetHFont() override { return mFont; }
    int GetLineHeight() override { return mLineHeight; }

    // [main thread] Draws a cached glyph (nothing is rendered here) with its
    // pen position at (x, y), clipped to clip and the bitmap. False when
    // the character is not cached or nothing of it is visible; true when
    // drawn or taken by the bitmap's RAS_EXT_DRAWGLYPH hook.
    bool DrawGlyph(RAS_IBitmap* bitmap, int character, int x, int y, const RAS_Rect* clip) override;

    // [main thread] Renders the glyph of code into the cache: false when the
    // line height is above 1023, for a code point of 128 and above with
    // RAS_FONT_ASCII_ONLY, or when the render bitmap cannot be had. A glyph
    // of empty size, or whose map the store cannot take, is cached empty.
    bool RenderGlyph(int code);
    // The cached entry of code (no rendering), or null. Valid until the next
    // rendering.
    const GlyphCacheEntry* FindGlyph(int code) const;
    // Coverage map of a rendered entry (width x height bytes, rows top first).
    const uint8_t* GlyphMap(const GlyphCacheEntry& entry) const;

protected:
    // The rasteriser, on the shared render bitmap's context with the font
    // selected: the selected font's line height; the size of a single-line
    // UTF-8 string; the string drawn white on black into rect of target
    // (whose context dc is). Tests replace these with boxes of known sizes.
    virtual int ReadLineHeight(GdiContext* dc);
    virtual void MeasureString(GdiContext* dc, const char* text, int* width, int* height);
    virtual void DrawString(GdiContext* dc, RAS_IBitmap* target, const char* text,
                            const GdiRect& rect);

private:
    GlyphCacheEntry* Find(int code);
    GlyphCacheEntry* Lookup(int code);
    int ExtendedCount() const;
    RAS_SysBitmap* RenderBitmap(int size);
    template <class Glyph>
    void WalkText(const char* text, int length, int flags, int x0, int y0, int& x, int& y,
                  Glyph glyph);
    int MeasureText(const char* text, int length, RAS_Rect* rect, int flags);
    int PaintText(RAS_IBitmap* bitmap, const char* text, int length, RAS_Rect* rect, int flags);
    bool StoreCoverage(GlyphCacheEntry* entry, RAS_SysBitmap* bitmap, int cellWidth, int height,
                       int margin, int inkWidth);

    RAS_pixel mTextColour = 0;
    RAS_pixel mBkColour = 0xFFFFFFFFu;
    RAS_pixel mEffectColour = 0xFFFFFFFFu;
    int mBkMode = 0;
    int mMode = 0;
    float mAlpha = 1.0f;
    int mFlags = 0;
    int mLineHeight = 0;
    int mLineSpacing = 0; // added to the line height at every line break; never set
    GlyphCacheEntry mDirect[128];
    KIT_HeapBuf mExtended; // GlyphCacheEntry records for code points >= 128, sorted by code
    KIT_HeapBuf mStore;    // coverage maps back to back
    GdiObject* mFont = nullptr;

    static int sInstances;
    static RAS_SysBitmap* sRenderBitmap;
};
