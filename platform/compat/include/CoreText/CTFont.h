#pragma once
// Fonts: a face at a size in points. The stand-in renders TrueType faces
// with FreeType at 1 point = 1 pixel, unhinted; its metrics come from the
// face's own tables (OS/2 typographic ascender, descender and line gap, or
// the hhea figures when there is no OS/2 table) scaled to the size.
// [any thread] Fonts are immutable; drawing with one font from several
// threads is serialised per face.
#include <CoreGraphics/CoreGraphics.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CTCompatFont* CTFontRef;
typedef UInt16 CGGlyph;

CFTypeID CTFontGetTypeID(void);
// A new font of the face with this PostScript or display name at size
// points (size <= 0 means 12). The stand-in's faces: "Tahoma",
// "Tahoma Bold", "Monaco" with its " Bold", " Italic" and " Bold Italic"
// faces, "DejaVu Sans" (the system label face), each also by its PostScript
// name. Null when the name is null or no face has it (the real frameworks
// substitute a face; callers fall back on their own).
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);
// New strings of the face's PostScript name ("Tahoma-Bold") and display
// name ("Tahoma Bold").
CFStringRef CTFontCopyPostScriptName(CTFontRef font);
CFStringRef CTFontCopyFullName(CTFontRef font);
CGFloat CTFontGetSize(CTFontRef font);
// Positive distances above and below the baseline and the extra line gap.
CGFloat CTFontGetAscent(CTFontRef font);
CGFloat CTFontGetDescent(CTFontRef font);
CGFloat CTFontGetLeading(CTFontRef font);
unsigned CTFontGetUnitsPerEm(CTFontRef font);
// Maps count UTF-16 units to glyphs: 0 for a unit without one; a surrogate
// pair's glyph goes to its first unit and 0 to its second. False when any
// character had no glyph.
bool CTFontGetGlyphsForCharacters(CTFontRef font, const UniChar* characters, CGGlyph* glyphs,
                                  CFIndex count);
// Unhinted advance widths in points; returns their sum.
double CTFontGetAdvancesForGlyphs(CTFontRef font, int orientation, const CGGlyph* glyphs,
                                  CGSize* advances, CFIndex count);

#ifdef __cplusplus
}
#endif
