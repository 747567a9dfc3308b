/*
 * Renders each character once, through the drawing layer, into a render bitmap that every font
 * shares, and keeps its red byte as a byte coverage map in mStore, with a 24-byte entry per glyph
 * either in mDirect (codes below 128) or in the code-sorted mExtended list. SetFromHFont reads the
 * line height and forgets every glyph. DrawText either measures or paints, and both walk the UTF-8
 * text through WalkText, which calls Lookup to render glyphs on first use. Painting places each
 * glyph with DrawGlyph, which hands it to the bitmap's hook or to RAS_DrawGlyphCell. Rendering can
 * append to mExtended and re-sort it, so entry pointers must be looked up again after any
 * rendering call.
 */
#include "raster/RAS_CachedFont.h"

#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_Blur.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_GlyphKernels.h"
#include "raster/RAS_GlyphShape.h"
#include "raster/RAS_Hooks.h"
#include "raster/RAS_SysBitmap.h"
#include "raster/RAS_UTF8Decode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// Counts live fonts; the destructor that takes it to zero deletes the shared render bitmap.
int RAS_CachedFont::sInstances = 0;
// Created on first need by RenderBitmap, grown when a larger glyph needs it and never shrunk.
RAS_SysBitmap* RAS_CachedFont::sRenderBitmap = nullptr;

namespace {

using Entry = RAS_CachedFont::GlyphCacheEntry;

// RenderGlyph refuses taller fonts, which bounds the render square at 2 * 1023 + 8 = 2054 pixels.
constexpr int kMaxLineHeight = 1023;
// Measuring only computes the rectangle; rendering does not clip to it, so ink overhanging the
// measured box still reaches the margins.
constexpr unsigned kMeasureFlags = GDI_DT_CALCRECT | GDI_DT_SINGLELINE | GDI_DT_NOPREFIX;
constexpr unsigned kRenderFlags = GDI_DT_SINGLELINE | GDI_DT_NOPREFIX | GDI_DT_NOCLIP;

// A code point as NUL-terminated UTF-8 (at most 3 bytes: codes are 16 bits).
void EncodeUtf8(int code, char out[4]) {
    // Only the low 16 bits count: 0x10041 encodes as 'A'. Two-byte example: 0xE9 gives 0xC0 | 3 =
    // 0xC3, then 0x80 | 0x29 = 0xA9.
    const unsigned c = unsigned(code) & 0xffff;
    if (c < 0x80) {
        out[0] = char(c);
        out[1] = '\0';
    } else if (c <= 0x7ff) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        out[2] = '\0';
    } else {
        // Three-byte example: 0x20AC gives 0xE2, 0x82, 0xAC.
        out[0] = char(0xE0 | ((c >> 12) & 0x0F));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        out[3] = '\0';
    }
}

// Walks the characters of DrawText's text: the remaining byte count bounds
// decoding when it is positive; a NUL byte ends the text.
struct TextCursor {
    const char* next;
    int remaining; // negative: up to the NUL

    bool Next(uint16_t* code) {
        // A negative count is never decremented, so only a positive count can end the text by
        // reaching zero.
        if (remaining == 0 || *next == '\0') return false;
        const int n = RAS_UTF8Decode(next, code, remaining);
        next += n;
        // Clamped at zero: a decode step longer than the bytes left would otherwise make the count
        // negative and switch to reading up to the NUL.
        if (remaining > 0) remaining = remaining > n ? remaining - n : 0;
        return true;
    }
};

} // namespace

// Zeroing gives every direct entry position 0, meaning not rendered yet.
RAS_CachedFont::RAS_CachedFont() : mExtended(4096), mStore(65536) {
    std::memset(mDirect, 0, sizeof(mDirect));
    ++sInstances;
}

RAS_CachedFont::~RAS_CachedFont() {
    // A borrowed handle is left to its owner.
    if ((mFlags & RAS_FONT_OWNS_HANDLE) && mFont) GdiDeleteObject(mFont);
    // A later font recreates the bitmap on demand.
    if (--sInstances == 0) {
        delete sRenderBitmap;
        sRenderBitmap = nullptr;
    }
}

// The shared bitmap at least size x size, white text on black; null when
// it cannot be had.
RAS_SysBitmap* RAS_CachedFont::RenderBitmap(int size) {
    // nothrow: a failed allocation leaves the pointer null, and callers get null instead of an
    // exception.
    if (!sRenderBitmap) sRenderBitmap = new (std::nothrow) RAS_SysBitmap(0, 0);
    if (!sRenderBitmap) return nullptr;
    // White text on opaque black makes the red byte read as coverage; the colours are set again
    // whenever the bitmap is resized.
    if (sRenderBitmap->getWidth() < size || sRenderBitmap->getHeight() < size) {
        sRenderBitmap->resize(size, size);
        GdiContext* dc = sRenderBitmap->getDC();
        GdiSetTextColor(dc, 0xFFFFFF);
        GdiSetBkMode(dc, GDI_BK_OPAQUE);
        GdiSetBkColor(dc, 0);
    }
    // The resize may fail, so pixels and size are checked again.
    if (!sRenderBitmap->getBits() || sRenderBitmap->getWidth() < size) return nullptr;
    return sRenderBitmap;
}

void RAS_CachedFont::SetFromHFont(GdiObject* font, int flags) {
    // Re-attaching the same handle must not delete it, or mFont would refer to a deleted object.
    if ((mFlags & RAS_FONT_OWNS_HANDLE) && mFont && mFont != font) GdiDeleteObject(mFont);
    mFlags = flags;
    mFont = font;
    if (font) {
        // The bitmap serves here only for its context; without one the previous line height stays.
        RAS_SysBitmap* bitmap = RenderBitmap(256);
        GdiContext* dc = bitmap ? bitmap->getDC() : nullptr;
        if (dc) {
            GdiObject* previous = GdiSelectObject(dc, font);
            mLineHeight = ReadLineHeight(dc);
            GdiSelectObject(dc, previous);
        }
    }
    // The direct table returns to position 0 and both buffers empty, so every glyph is rendered
    // again with the new font and flags.
    std::memset(mDirect, 0, sizeof(mDirect));
    mExtended.Resize(0, false);
    mStore.Resize(0, true);
    // With ASCII_ONLY no entry is ever appended, so all glyphs are rendered now, at attach time.
    if (mFlags & RAS_FONT_ASCII_ONLY)
        for (int code = 0; code < 128; ++code) RenderGlyph(code);
}

// Each setter returns the value it replaces.
RAS_pixel RAS_CachedFont::SetTextColor(RAS_pixel colour) {
    return std::exchange(mTextColour, colour);
}

RAS_pixel RAS_CachedFont::SetBkColor(RAS_pixel colour) {
    return std::exchange(mBkColour, colour);
}

RAS_pixel RAS_CachedFont::SetEffectColor(RAS_pixel colour) {
    return std::exchange(mEffectColour, colour);
}

int RAS_CachedFont::SetBkMode(int mode) {
    return std::exchange(mBkMode, mode);
}

void RAS_CachedFont::SetCombineMode(int mode, float alpha) {
    mMode = mode;
    mAlpha = alpha;
}

int RAS_CachedFont::ReadLineHeight(GdiContext* dc) {
    GdiTextMetrics metrics{};
    GdiGetTextMetrics(dc, &metrics);
    return metrics.height;
}

// The rectangle starts at 0, 0, so its right and bottom after measuring are the width and height.
void RAS_CachedFont::MeasureString(GdiContext* dc, const char* text, int* width, int* height) {
    GdiRect rect{0, 0, 0, 0};
    GdiDrawText(dc, text, -1, &rect, kMeasureFlags);
    *width = rect.right;
    *height = rect.bottom;
}

void RAS_CachedFont::DrawString(GdiContext* dc, RAS_IBitmap*, const char* text,
                                const GdiRect& rect) {
    GdiRect r = rect;
    GdiDrawText(dc, text, -1, &r, kRenderFlags);
}

int RAS_CachedFont::ExtendedCount() const {
    // Whole 24-byte records in the extended buffer.
    return mExtended.GetSize() / int(sizeof(Entry));
}

RAS_CachedFont::GlyphCacheEntry* RAS_CachedFont::Find(int code) {
    // Codes 0 to 127 always find their direct slot, rendered or not; other codes are
    // binary-searched.
    if (code >= 0 && code < 128) return &mDirect[code];
    Entry* first = static_cast<Entry*>(mExtended.Get());
    if (!first) return nullptr;
    Entry* last = first + ExtendedCount();
    // Relies on the sort that RenderGlyph performs after every append.
    Entry* e =
        std::lower_bound(first, last, code, [](const Entry& a, int c) { return a.code < c; });
    return e != last && e->code == code ? e : nullptr;
}

const RAS_CachedFont::GlyphCacheEntry* RAS_CachedFont::FindGlyph(int code) const {
    // Shares Find's lookup and hands out the entry read-only.
    return const_cast<RAS_CachedFont*>(this)->Find(code);
}

const uint8_t* RAS_CachedFont::GlyphMap(const GlyphCacheEntry& entry) const {
    // Position 1 is store offset 0; 0 (not rendered) and -1 (empty) have no map.
    if (entry.position <= 0) return nullptr;
    return static_cast<const uint8_t*>(mStore.Get()) + (entry.position - 1);
}

bool RAS_CachedFont::RenderGlyph(int code) {
    // Too tall: nothing is rendered and the glyph stays uncached.
    if (mLineHeight > kMaxLineHeight) return false;
    Entry* entry = Find(code);
    bool appended = false;
    if (!entry) {
        if (mFlags & RAS_FONT_ASCII_ONLY) return false;
        const int count = ExtendedCount();
        // The count check catches a failed growth; the 64-bit product cannot overflow.
        mExtended.Resize(int64_t(count + 1) * int64_t(sizeof(Entry)), false);
        if (ExtendedCount() != count + 1) return false;
        entry = static_cast<Entry*>(mExtended.Get()) + count;
        *entry = Entry{0, 0, 0, 0, code, 0};
        appended = true;
    }
    // Square side: a line height of 20 gives 48; an unknown height (below 1) gives 10.
    const int size = mLineHeight < 1 ? 10 : 2 * mLineHeight + 8;
    RAS_SysBitmap* bitmap = RenderBitmap(size);
    if (!bitmap) return false;
    GdiContext* dc = bitmap->getDC();
    GdiObject* previous = mFont ? GdiSelectObject(dc, mFont) : nullptr;
    // Spare columns on each side catch ink outside the measured box: line height 40 gives 40 / 16
    // + 2 = 4.
    const int margin = mLineHeight < 16 ? 2 : mLineHeight / 16 + 2;

    char utf8[4];
    EncodeUtf8(code, utf8);
    int inkWidth = 0, height = 0;
    MeasureString(dc, utf8, &inkWidth, &height);
    // Only the cell about to be read is cleared to black, not the whole shared bitmap.
    RAS_FillRect(bitmap, 0, 0, inkWidth + 2 * margin, height, 0, 1.0f, RAS_MODE_COPY);
    DrawString(dc, bitmap, utf8, GdiRect{margin, 0, inkWidth + 2 * margin, height});
    inkWidth = std::min(inkWidth, bitmap->getWidth());
    // The cell is clipped to the bitmap, so it can be narrower than inkWidth + 2 * margin.
    const int cellWidth = std::min(inkWidth + 2 * margin, bitmap->getWidth());
    height = std::min(height, bitmap->getHeight());
    if (mFont) GdiSelectObject(dc, previous);

    // The entry pointer stays valid through StoreCoverage, which grows only mStore.
    if (inkWidth < 1 || height < 1 ||
        !StoreCoverage(entry, bitmap, cellWidth, height, margin, inkWidth)) {
        // Cached empty: never retried until the next SetFromHFont.
        entry->position = -1;
        entry->width = entry->height = entry->advance = entry->bearing = 0;
    }
    // Re-sorting moves the new entry, so the pointer held here is stale afterwards; Lookup finds
    // it again.
    if (appended && ExtendedCount() >= 2) {
        Entry* first = static_cast<Entry*>(mExtended.Get());
        std::sort(first, first + ExtendedCount(),
                  [](const Entry& a, const Entry& b) { return a.code < b.code; });
    }
    return true;
}

// Takes the rendered cell (cellWidth x height at the bitmap's top left, the
// ink drawn from column margin) into the store as the entry's coverage map:
// trimmed to the columns that hold ink (never inside the advance area),
// turned for vertical text, with the effects applied. False when the store
// cannot grow.
bool RAS_CachedFont::StoreCoverage(GlyphCacheEntry* entry, RAS_SysBitmap* bitmap, int cellWidth,
                                   int height, int margin, int inkWidth) {
    // The advance is the measured width, before trimming or margins.
    entry->advance = inkWidth;
    // Blurring in place takes RAS_Blur's overlapping path, which reads pre-pass values.
    if (mFlags & RAS_FONT_BLUR) RAS_Blur(bitmap, bitmap, 0, 0, 0, 0, cellWidth, height);
    const int start = mStore.GetSize();
    // The map is first appended at the full cell stride and trimmed afterwards.
    const int64_t grown = int64_t(start) + int64_t(cellWidth) * height;
    mStore.Resize(grown, true);
    if (mStore.GetSize() != grown) return false;
    uint8_t* map = static_cast<uint8_t*>(mStore.Get()) + start;

    // Columns [left, right) hold every ink pixel and the advance area.
    int left = margin, right = inkWidth + margin;
    const bool invert = (mFlags & RAS_FONT_INVERT) != 0;
    for (int y = 0; y < height; ++y) {
        const RAS_pixel* row = bitmap->rowAt(y);
        uint8_t* out = map + y * cellWidth;
        for (int x = 0; x < cellWidth; ++x) {
            // Red alone is read as coverage, since the text was drawn white on black.
            const int v = RAS_Red(row[x]);
            // The bounds start at the advance columns [margin, margin + inkWidth), so trimming
            // only removes empty columns outside them.
            if (v != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
            out[x] = uint8_t(invert ? 255 - v : v);
        }
    }
    // The advance area can reach past a clipped cell.
    right = std::min(right, cellWidth);
    int width = cellWidth;
    // Rows are repacked to the trimmed stride. Each destination starts at or before its source, so
    // memmove never overwrites an unmoved row. Example: cellWidth 20 with ink in columns 2 to 15
    // gives width 14, and row 1 moves from offset 22 to offset 14.
    if (left > 0 || right - left < cellWidth) {
        width = right - left;
        for (int y = 0; y < height; ++y)
            std::memmove(map + y * width, map + y * cellWidth + left, size_t(width));
        mStore.Resize(int64_t(start) + int64_t(width) * height, false);
        // The pointer is taken again after the resize.
        map = static_cast<uint8_t*>(mStore.Get()) + start;
    }
    int mapHeight = height;
    // After the turn, width and height trade places.
    if (mFlags & RAS_FONT_VERTICAL) {
        // The render bitmap's pixels (at least cellWidth x height of them)
        // serve as scratch.
        RAS_RotateGlyph(map, width, height, (mFlags & RAS_FONT_BOTTOMUP) != 0,
                        reinterpret_cast<uint8_t*>(bitmap->getBits()));
        std::swap(width, mapHeight);
    }
    // Shadow and outline start from the thresholded mono map.
    if (mFlags & (RAS_FONT_MONO | RAS_FONT_SHADOW | RAS_FONT_OUTLINE))
        RAS_ThresholdGlyph(map, width * mapHeight);
    if (mFlags & (RAS_FONT_SHADOW | RAS_FONT_OUTLINE))
        RAS_MarkGlyphEffect(map, width, mapHeight, (mFlags & RAS_FONT_SHADOW) != 0);
    // Stored plus one, so 0 keeps meaning not rendered.
    entry->position = start + 1;
    entry->width = width;
    entry->height = mapHeight;
    // Example: ink found from column 1 with margin 2 gives bearing 1, so the map starts one pixel
    // before the pen.
    entry->bearing = margin - left;
    return true;
}

// The entry to draw for code, rendering it when needed; null when the
// character is skipped. Rendering may move the extended list, so entries
// are looked up again after it.
RAS_CachedFont::GlyphCacheEntry* RAS_CachedFont::Lookup(int code) {
    Entry* entry = Find(code);
    // Codes below 128 always have a slot; a new code counts as found only if an entry was
    // appended, and it is found again after the re-sort.
    if (!entry && code >= 128) {
        const int count = ExtendedCount();
        RenderGlyph(code);
        if (ExtendedCount() != count) entry = Find(code);
    }
    // Glyphs marked empty are skipped for good, until the next SetFromHFont.
    if (!entry || entry->position == -1) return nullptr;
    // A direct slot, or an entry whose rendering stopped early, is rendered now and looked up
    // again.
    if (entry->position == 0) {
        RenderGlyph(code);
        entry = Find(code);
        if (!entry || entry->position <= 0) return nullptr;
    }
    return entry;
}

// Walks the characters with the pen (x, y) from (x0, y0): carriage returns
// are skipped, line feeds start a line (or are spaces with
// RAS_TEXT_SINGLELINE), and glyph(character, entry) is called for every
// character with something to draw; it moves the pen itself.
template <class Glyph>
void RAS_CachedFont::WalkText(const char* text, int length, int flags, int x0, int y0, int& x,
                              int& y, Glyph glyph) {
    const int lineStep = mLineHeight + mLineSpacing;
    TextCursor cursor{text, length};
    uint16_t code = 0;
    while (cursor.Next(&code)) {
        // Carriage returns neither move the pen nor draw.
        if (code == '\r') continue;
        if (code == '\n' && !(flags & RAS_TEXT_SINGLELINE)) {
            // In vertical text a line break starts a new column to the right.
            if (mFlags & RAS_FONT_VERTICAL) {
                x += lineStep;
                y = y0;
            } else {
                x = x0;
                y += lineStep;
            }
            continue;
        }
        // A line feed that reaches this point (single-line mode) draws as a space.
        const int character = code == '\n' ? ' ' : code;
        const Entry* e = Lookup(character);
        if (e) glyph(character, *e);
    }
}

int RAS_CachedFont::MeasureText(const char* text, int length, RAS_Rect* rect, int flags) {
    const bool vertical = (mFlags & RAS_FONT_VERTICAL) != 0;
    int x = 0, y = 0, extentX = 0, extentY = 0;
    // The extent covers both the pen after the advance and the map's far edge (its size minus the
    // bearing).
    WalkText(text, length, flags, 0, 0, x, y, [&](int, const Entry& e) {
        if (vertical) {
            extentY = std::max({extentY, y + e.advance, y + e.height - e.bearing});
            y += e.advance;
            extentX = std::max(extentX, x + e.width);
        } else {
            extentX = std::max({extentX, x + e.advance, x + e.width - e.bearing});
            x += e.advance;
            extentY = std::max(extentY, y + e.height);
        }
    });
    rect->right = rect->left + extentX;
    rect->bottom = rect->top + extentY;
    // Across-line extent: height for horizontal text, width for vertical.
    return vertical ? extentX : extentY;
}

int RAS_CachedFont::PaintText(RAS_IBitmap* bitmap, const char* text, int length, RAS_Rect* rect,
                              int flags) {
    const bool vertical = (mFlags & RAS_FONT_VERTICAL) != 0;
    const bool bottomUp = vertical && (mFlags & RAS_FONT_BOTTOMUP);
    int x0 = rect->left, y0 = rect->top;
    const bool aligned =
        (flags & (RAS_TEXT_VCENTER | RAS_TEXT_CENTER | RAS_TEXT_BOTTOM | RAS_TEXT_RIGHT)) != 0;
    // Measuring is done only when needed; it may itself render glyphs.
    if (aligned || bottomUp) {
        RAS_Rect size{0, 0, 0, 0};
        MeasureText(text, length, &size, RAS_TEXT_MEASURE | (flags & RAS_TEXT_SINGLELINE));
        const int w = size.right, h = size.bottom;
        // Example: rect width 100 and text width 40 give x0 + 30.
        if (flags & RAS_TEXT_CENTER)
            x0 += (rect->right - rect->left - w) / 2;
        else if (flags & RAS_TEXT_RIGHT)
            x0 = rect->right - w;
        if (flags & RAS_TEXT_VCENTER)
            y0 += (rect->bottom - rect->top - h) / 2;
        else if (flags & RAS_TEXT_BOTTOM)
            y0 = rect->bottom - h;
        // Bottom-up text starts at the bottom of its measured height and moves up.
        if (bottomUp) y0 += h;
    }
    RAS_Rect clip{0, 0, bitmap->getWidth(), bitmap->getHeight()};
    // By default the clip is the rect within the bitmap; with NOCLIP it is the whole bitmap.
    if (!(flags & RAS_TEXT_NOCLIP))
        clip = RAS_Rect{std::max(rect->left, 0), std::max(rect->top, 0),
                        std::min(rect->right, clip.right), std::min(rect->bottom, clip.bottom)};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return 0;

    int x = x0, y = y0, extentX = x0, extentY = y0;
    WalkText(text, length, flags, x0, y0, x, y, [&](int character, const Entry& e) {
        // A glyph whose map would reach beyond the store's current size is skipped without moving
        // the pen.
        if (int64_t(e.position) - 1 + int64_t(e.width) * e.height > mStore.GetSize()) return;
        // DrawGlyph may be replaced: keep the sizes before calling it.
        const int advance = e.advance, width = e.width, height = e.height;
        // Bottom-up: the glyph is drawn ending at the pen, and afterwards the pen moves by height
        // - advance, a net rise of one advance.
        if (bottomUp) y -= height;
        const bool drawn = DrawGlyph(bitmap, character, x, y, &clip);
        if (vertical) {
            y += bottomUp ? height - advance : advance;
            // Only drawn glyphs widen the returned extent.
            if (drawn) extentX = std::max(extentX, x + width);
        } else {
            x += advance;
            if (drawn) extentY = std::max(extentY, y + height);
        }
    });
    return vertical ? extentX - x0 : extentY - y0;
}

int RAS_CachedFont::DrawText(RAS_IBitmap* bitmap, const char* text, int length, RAS_Rect* rect,
                             int flags) {
    // The sign bit is cleared, so flags is non-negative.
    flags &= 0x7fffffff;
    if (!text || !rect) return 0;
    if (flags & RAS_TEXT_MEASURE) return MeasureText(text, length, rect, flags);
    if (!bitmap) return 0;
    const float alpha = mAlpha;
    // Example: alpha 1 and a colour alpha byte of 0x80 give about 0.502; the old alpha is restored
    // after painting.
    if (flags & RAS_TEXT_COLOUR_ALPHA) mAlpha = float(mAlpha * (RAS_Alpha(mTextColour) / 255.0));
    int extent = 0;
    // Alpha 0 paints nothing and returns 0.
    if (mAlpha != 0.0f) extent = PaintText(bitmap, text, length, rect, flags);
    mAlpha = alpha;
    return extent;
}

bool RAS_CachedFont::DrawGlyph(RAS_IBitmap* bitmap, int character, int x, int y,
                               const RAS_Rect* clip) {
    // Only looks up the entry; uncached characters return false.
    const Entry* e = Find(character);
    if (!e || e->position <= 0 || !bitmap || !clip) return false;
    // The bearing moves the map's start back from the pen: left for horizontal text, down for
    // top-down vertical, up for bottom-up.
    if (!(mFlags & RAS_FONT_VERTICAL))
        x -= e->bearing;
    else if (mFlags & RAS_FONT_BOTTOMUP)
        y -= e->bearing;
    else
        y += e->bearing;
    // The caller's clip may reach beyond the bitmap.
    const RAS_Rect area{std::max(clip->left, 0), std::max(clip->top, 0),
                        std::min(clip->right, bitmap->getWidth()),
                        std::min(clip->bottom, bitmap->getHeight())};
    // Glyphs entirely outside are rejected before the hook is asked.
    if (x >= area.right || y >= area.bottom || x + e->width <= area.left ||
        y + e->height <= area.top)
        return false;
    const uint8_t* map = GlyphMap(*e);
    // The hook receives the whole map at its unclipped position.
    RAS_ExtDrawGlyph request{x, y, mTextColour, map, e->width, e->height, mAlpha, mMode};
    if (RAS_TryHook(bitmap, RAS_EXT_DRAWGLYPH, &request)) return true;
    // A bitmap that draws only through its hook may hold no pixels.
    if (!bitmap->getBits()) return false;

    const int left = std::max(x, area.left), top = std::max(y, area.top);
    const int width = std::min(x + e->width, area.right) - left;
    const int height = std::min(y + e->height, area.bottom) - top;
    if (width <= 0 || height <= 0) return false;
    // Background mode 1 fills the visible glyph box; the source-alpha bit is dropped for this
    // fill.
    if (mBkMode == 1)
        RAS_FillRect(bitmap, left, top, width, height, mBkColour, mAlpha,
                     mMode & ~RAS_MODE_USE_SOURCE_ALPHA);
    // Mono takes precedence over shadow and outline.
    const RAS_GlyphStyle style = (mFlags & RAS_FONT_MONO) ? RAS_GLYPH_MONO
                                 : (mFlags & (RAS_FONT_SHADOW | RAS_FONT_OUTLINE))
                                     ? RAS_GLYPH_OUTLINED
                                     : RAS_GLYPH_ANTIALIASED;
    // The map offset skips clipped rows and columns: a glyph at y = -3 starts 3 map rows in.
    const RAS_GlyphCell cell{bitmap->rowAt(top) + left,
                             bitmap->rowStep(),
                             map + (top - y) * e->width + (left - x),
                             e->width,
                             width,
                             height};
    RAS_DrawGlyphCell(cell, style, mTextColour, mEffectColour, mAlpha, mMode);
    return true;
}
