#pragma once
// A small Windows-style drawing interface over CoreGraphics and CoreText:
// drawing contexts, fonts and text. The raster library keeps the pixels of
// its system bitmaps in memory contexts of this layer and renders glyphs
// with its fonts.
//
// Colours are 0xRRGGBB (red in bits 16-23). Handles are pointers to pooled
// records: a deleted handle must not be used again. Every operation ignores
// a null or deleted (pooled) handle and returns its failure value.
//
// Threads: creating and deleting contexts and objects is safe from any
// thread; one context is used by one thread at a time. The layer is usable
// from the first call until after exit (objects released by static
// destructors after GdiFreePools are freed directly).
#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>

struct GdiContext;
struct GdiObject;

struct GdiRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct GdiTextMetrics {
    int height;          // ascent + descent + leading (each truncated), + 1
    int ascent;          // truncated, pixels above the baseline
    int descent;         // truncated, pixels below it
    int internalLeading; // truncated line gap
    int aveCharWidth;    // (ascent + descent + leading) * 2 / 3
};

// Object types; GdiSelectObject also takes them as small handle values
// (GdiTypeCode) to empty a slot.
enum GdiObjectType { GDI_OBJ_PEN = 1, GDI_OBJ_BRUSH = 2, GDI_OBJ_FONT = 3, GDI_OBJ_BITMAP = 4 };

inline GdiObject* GdiTypeCode(int type) {
    return reinterpret_cast<GdiObject*>(static_cast<uintptr_t>(type));
}

// GdiDrawText flags.
enum : unsigned {
    GDI_DT_CALCRECT = 0x1, // measure only: set rect right and bottom, draw nothing
    GDI_DT_VCENTER = 0x2,
    GDI_DT_CENTER = 0x4,
    GDI_DT_BOTTOM = 0x10,
    GDI_DT_RIGHT = 0x20,
    GDI_DT_SINGLELINE = 0x40, // a line feed is drawn as a blank
    GDI_DT_NOPREFIX = 0x80,   // "&" is an ordinary character
    GDI_DT_NOCLIP = 0x100,
};

// Background modes: opaque fills the cell of drawn text with the background colour.
enum { GDI_BK_TRANSPARENT = 0, GDI_BK_OPAQUE = 1 };

// Font qualities that are kept; any other value is stored as 0 (leave the
// context's antialiasing as it is).
enum { GDI_QUALITY_DEFAULT = 0, GDI_QUALITY_NONANTIALIASED = 3, GDI_QUALITY_ANTIALIASED = 4 };

// [any thread] A context drawing into w x h 32-bit pixels (zeroed, rows of
// 4 x w bytes top row first, the first pixel 64-byte aligned; in memory
// each pixel is an unused byte then red, green, blue). Null when w or h is
// below 1, the block (computed in 64 bits) exceeds 4 GiB or memory cannot
// be had. Text colour black, background colour 0, transparent background.
GdiContext* GdiCreateMemoryContext(int w, int h);
// [the context's thread] The first pixel of a memory context; null for any
// other or invalid context.
void* GdiGetContextBits(GdiContext* context);
// [any thread] Frees the context and its pixels; selected objects are not
// deleted (selection takes no reference).
void GdiDeleteContext(GdiContext* context);

// [the context's thread] Colours and background mode of drawn text.
void GdiSetTextColor(GdiContext* context, uint32_t colour);
void GdiSetBkColor(GdiContext* context, uint32_t colour);
void GdiSetBkMode(GdiContext* context, int mode);

// [any thread] A font object. Size: height, or width when height is 0, as
// an absolute value; a size below 2 or above 8192 becomes 10. The face is
// faceName plus " Bold" when weight >= 700 and " Italic" when italic is
// non-zero, resolved to a PostScript name once per face; an empty or
// unknown face gives the system label font. Escapement is kept in degrees
// (/10). Quality: see GDI_QUALITY_*. The other arguments are ignored.
// Null only when memory cannot be had or not even the label face loads.
GdiObject* GdiCreateFont(int height, int width, int escapement, int orientation, int weight,
                         int italic, int underline, int strikeOut, int charSet, int precision,
                         int clipPrecision, int quality, int pitchAndFamily, const char* faceName);

// [the context's thread] Selects a pen, brush or font into its slot and
// returns the one it replaces, or the type code when the slot held nothing
// of that type.
// A type code (GdiTypeCode(1..3)) empties the slot the same way. Selecting
// the selected object returns it; a bitmap or an invalid argument returns
// null. Selection takes no reference.
GdiObject* GdiSelectObject(GdiContext* context, GdiObject* object);
// [any thread] Drops one reference; the object is freed when none is left.
// Null, type codes, stock and deleted objects are ignored. One thread at a
// time deletes a given object, and not while a context draws with it.
void GdiDeleteObject(GdiObject* object);
// [any thread, as GdiDeleteObject] Adds one reference (each needs its own
// GdiDeleteObject); returns object.
GdiObject* GdiAddObjectReference(GdiObject* object);

// [the context's thread] Metrics of the selected font (the default font
// when none): 1, or 0 with the defaults {16, 12, 4, 3, 10} for an invalid
// context.
int GdiGetTextMetrics(GdiContext* context, GdiTextMetrics* metrics);

// [the context's thread] Draws or measures UTF-8 text (length -1: up to
// the NUL; else at most length bytes, never past a NUL) in rect with
// GDI_DT_* flags; returns the text height, 0 for empty text, text that is
// not UTF-8 or an invalid context. Without
// GDI_DT_NOPREFIX "&x" draws x and "&&" one "&"; "\r" is dropped. At most
// 4095 characters are drawn.
int GdiDrawText(GdiContext* context, const char* text, int length, GdiRect* rect, unsigned flags);

// Further primitives of the interface, which the program itself does not use.

struct GdiPoint {
    int x;
    int y;
};

// A Windows-style font record for GdiCreateFontIndirect.
struct GdiLogFont {
    int height, width, escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
        pitchAndFamily;
    char faceName[32];
};

enum { GDI_STOCK_NULL_PEN = 8, GDI_STOCK_NULL_BRUSH = 5 };

// [any thread] A pen of width pixels (negative: 0, drawn as 1) and colour at
// alpha 0..1; a solid brush. Null when memory cannot be had.
GdiObject* GdiCreatePen(int width, uint32_t colour, float alpha = 1.0f);
GdiObject* GdiCreateSolidBrush(uint32_t colour, float alpha = 1.0f);
// The stock null pen or brush (draws nothing, never freed); null for any other index.
GdiObject* GdiGetStockObject(int index);
GdiObject* GdiCreateFontIndirect(const GdiLogFont* font);

// [the context's thread, like every call below that takes a context]
// Shapes: filled with the selected brush and outlined with the selected
// pen (when each is selected and not null). A rounded rectangle is an
// octagon whose corners are cut by a third of the radii.
void GdiFillRect(GdiContext* context, const GdiRect* rect, GdiObject* brush);
void GdiRectangle(GdiContext* context, int left, int top, int right, int bottom);
void GdiEllipse(GdiContext* context, int left, int top, int right, int bottom);
void GdiRoundRect(GdiContext* context, int left, int top, int right, int bottom, int width,
                  int height);
void GdiPolygon(GdiContext* context, const GdiPoint* points, int count);

// Lines with the selected pen, through pixel centres. MoveTo returns the
// old position in *old when old is not null; LineTo and PolyBezierTo move
// the position to their last point. PolyBezierTo takes 3 points per curve.
void GdiMoveTo(GdiContext* context, int x, int y, GdiPoint* old);
void GdiLineTo(GdiContext* context, int x, int y);
void GdiPolyBezierTo(GdiContext* context, const GdiPoint* points, int count);
// counts[i] points per polyline, polylines of fewer than 2 points skipped.
void GdiPolyPolyline(GdiContext* context, const GdiPoint* points, const int* counts, int polylines);
// Sets one pixel to the opaque colour.
void GdiSetPixel(GdiContext* context, int x, int y, uint32_t colour);

// The selected (or default) font's display name, NUL-terminated and cut
// to size - 1 bytes; returns its length, 0 for an invalid context.
int GdiGetTextFace(GdiContext* context, char* buffer, int size);
// The text colour, 0xFFFFFFFF for an invalid context.
uint32_t GdiGetTextColor(GdiContext* context);
// System colour 0..9 of a fixed table; 0 for any other index.
uint32_t GdiGetSysColor(int index);

// [any thread] A bitmap object owning an image of w x h pixels 0xAARRGGBB
// (straight alpha, rows top first); null for sizes below 1 or no memory.
GdiObject* GdiCreateBitmap(const uint32_t* pixels, int w, int h);
// A bitmap's size; false (nothing stored) for anything else.
bool GdiGetBitmapSize(GdiObject* bitmap, int* w, int* h);
// Draws a bitmap scaled into rect, its top row at the top, blended by its alpha.
void GdiDrawBitmap(GdiContext* context, GdiObject* bitmap, const GdiRect* rect);
// Copies the source area (sx, sy, sw, sh) of a memory context, clipped to
// the source's pixels (the destination area shrinks in proportion), scaled
// into (dx, dy, dw, dh) of another context: nearest pixels, or bilinear
// when smooth. Nothing for empty areas or invalid contexts.
void GdiStretchCopy(GdiContext* destination, int dx, int dy, int dw, int dh, GdiContext* source,
                    int sx, int sy, int sw, int sh, bool smooth);

// The graphics state around a clip: save, clip to rect (intersected), restore.
void GdiSaveState(GdiContext* context);
void GdiClipRect(GdiContext* context, const GdiRect* rect);
void GdiRestoreState(GdiContext* context);

// [any thread] Frees the pooled records and empties the font-name cache;
// registered with the exit handlers on first use. The layer stays usable.
void GdiFreePools();

// [any thread] Shared helpers, each created once in a thread-safe way and kept.
CGColorSpaceRef GdiDisplayColorSpace();
// The system version as 0xMMmm (0x10A0 for 10.10 and later).
int GdiSystemVersion();
// A new colour of 0xRRGGBB with alpha 0..1 in the shared colour space.
CGColorRef GdiMakeColor(uint32_t colour, CGFloat alpha);
// A new string of UTF-8 text (ASCII when it is not valid UTF-8); null when neither.
CFStringRef GdiCFStringFromUTF8(const char* text);
