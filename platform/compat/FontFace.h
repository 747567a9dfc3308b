#pragma once
// The faces the stand-in knows, each a TrueType file rendered with
// FreeType. A face is loaded on first use and kept until the process ends;
// every FreeType call on it runs under the face's own mutex, so fonts of
// one face may be used from several threads.
//
// A bold face may name its regular face: when its file turns out to carry
// the regular outlines (only the advances are the bold design's, as in
// Wine's tahomabd.ttf), its glyphs are emboldened when drawn, so that bold
// text carries a bold face's ink within the bold advances.
#include "platform/compat/CGCompatContext.h"

#include <CoreText/CTFont.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <vector>

namespace compat {

class FontFace {
public:
    // [any thread] The face with this display or PostScript name whose file
    // loads, null otherwise.
    static const FontFace* Find(const std::string& name);
    // [any thread] The system label face (DejaVu Sans); null when its file is missing.
    static const FontFace* Label();

    const char* DisplayName() const { return mDisplay; }
    const char* PostScriptName() const { return mPostScript; }
    unsigned UnitsPerEm() const { return mUnitsPerEm; }
    // Table figures in font units: ascender and descender above and below
    // the baseline (both positive), line gap.
    int Ascender() const { return mAscender; }
    int Descender() const { return mDescender; }
    int LineGap() const { return mLineGap; }

    // Glyph of a Unicode code point, 0 when the face has none.
    CGGlyph GlyphOf(uint32_t code) const;
    // Unhinted advance in font units; 0 for a glyph the face does not have.
    int AdvanceOf(CGGlyph glyph) const;

    // Renders glyphs at size points, each at its device origin, through the
    // linear part of transform (glyph space, y up, to device space), with
    // coverage from FreeType blended in rgb at alpha (0..255) inside the
    // context's clip; antialias false renders one-bit coverage.
    void Draw(CGCompatContext& context, const CGGlyph* glyphs, const CGPoint* origins, size_t count,
              CGFloat size, const CGAffineTransform& transform, const uint8_t rgb[3],
              unsigned alpha, bool antialias) const;

    // regular: the display name of the face whose outlines a bold file may
    // repeat (null: none).
    FontFace(const char* display, const char* postScript, const char* path,
             const char* regular = nullptr)
        : mDisplay(display), mPostScript(postScript), mPath(path), mRegular(regular) {}
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

private:
    bool Load() const;
    // Sets up the emboldening when this file's outlines are the regular
    // face's; at load, mFace not yet published.
    void FindEmboldening(FT_Face face) const;
    float EmboldenStretchOf(CGGlyph glyph) const;

    const char* mDisplay;
    const char* mPostScript;
    const char* mPath;
    const char* mRegular;
    mutable std::once_flag mLoadOnce;
    mutable std::mutex mMutex;
    mutable FT_Face mFace = nullptr;
    mutable unsigned mUnitsPerEm = 0;
    mutable int mAscender = 0;
    mutable int mDescender = 0;
    mutable int mLineGap = 0;
    // Read at load, then only read (no lock needed): the glyphs of ASCII
    // and the advance of every glyph.
    mutable CGGlyph mAscii[128] = {};
    mutable std::vector<int> mAdvances;
    // Set at load with the rest. Synthetic emboldening: how much wider
    // every stroke is drawn, in font units (0: the outlines are drawn as
    // they are), and per glyph the factor by which the emboldened ink is
    // widened from its left edge so that it keeps the regular bearings
    // within the bold advance.
    mutable int mEmbolden = 0;
    mutable std::vector<float> mEmboldenStretch;
};

} // namespace compat
