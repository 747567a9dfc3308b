/*
 * Combines a clipped coverage cell into pixels. RAS_DrawGlyphCell picks its path once per call: a
 * plain 32-bit store for mono and outlined copy at alpha 1.0, and otherwise a Kernel built for
 * each operator and style, so the style tests are fixed at compile time.
 * RAS_DrawGlyphCellReference works out the same pixels in one loop, with a combiner from
 * RAS_CombinerTable and the style tested per pixel. Both walk rows by targetStep and mapSpan, so
 * flipped bitmaps need no special case.
 */
#include "raster/RAS_GlyphKernels.h"

#include "raster/RAS_Combine.h"
#include "raster/RAS_DrawOps.h"

#include <type_traits>

namespace {

// Weight ia of an alpha (see the header), 0 when nothing is drawn.
int GlyphWeight(RAS_GlyphStyle style, float alpha) {
    // The negated test also rejects NaN. Mono and outlined weights are capped at 256, while
    // antialiased keeps ia: alpha 1.5 gives 384 for antialiased and 256 for the other styles.
    if (!(alpha > 0.0f)) return 0;
    const int ia = int((alpha < 256.0f ? alpha : 256.0f) * 256.0f);
    return style == RAS_GLYPH_ANTIALIASED || ia < 256 ? ia : 256;
}

// At full weight, coverage 0..255 maps to 1..256. Otherwise the product is scaled down and capped:
// ia 128 with coverage 200 gives 100, and ia 512 with coverage 200 gives 102400, which is at least
// 65792, so 256.
int AntialiasedWeight(int ia, int coverage) {
    if (ia == 256) return coverage + 1;
    const int w = ia * coverage;
    return w >= 65792 ? 256 : w / 256;
}

bool WholePixels(RAS_GlyphStyle style, float alpha, int mode) {
    return style != RAS_GLYPH_ANTIALIASED && alpha == 1.0f &&
           (mode & RAS_MODE_MASK) == RAS_MODE_COPY;
}

// Mono and outlined in copy mode at alpha 1.0.
void StoreWholePixels(const RAS_GlyphCell& cell, RAS_pixel text, RAS_pixel effect) {
    RAS_pixel* row = cell.target;
    const uint8_t* map = cell.map;
    for (int y = 0; y < cell.height; ++y, row += cell.targetStep, map += cell.mapSpan)
        for (int x = 0; x < cell.width; ++x)
            if (map[x]) row[x] = map[x] == 255 ? text : effect;
}

template <class Op, RAS_GlyphStyle Style>
void Kernel(const RAS_GlyphCell& cell, RAS_pixel text, RAS_pixel effect, int ia) {
    const int tr = RAS_Red(text), tg = RAS_Green(text), tb = RAS_Blue(text);
    const int er = RAS_Red(effect), eg = RAS_Green(effect), eb = RAS_Blue(effect);
    // Forced to alpha 255 to match the alpha every operator receives here.
    const RAS_pixel opaqueText = text | 0xff000000u;
    RAS_pixel* row = cell.target;
    const uint8_t* map = cell.map;
    for (int y = 0; y < cell.height; ++y, row += cell.targetStep, map += cell.mapSpan) {
        for (int x = 0; x < cell.width; ++x) {
            const int c = map[x];
            if (c == 0) continue;
            if (Style == RAS_GLYPH_ANTIALIASED) {
                // Copy at full weight is the colour itself.
                if (std::is_same<Op, RAS_OpCopy>::value && ia == 256 && c == 255)
                    row[x] = opaqueText;
                else
                    Op::Apply(row + x, tr, tg, tb, 255, AntialiasedWeight(ia, c));
            } else if (Style == RAS_GLYPH_OUTLINED && c != 255) {
                Op::Apply(row + x, er, eg, eb, 255, ia);
            } else {
                Op::Apply(row + x, tr, tg, tb, 255, ia);
            }
        }
    }
}

} // namespace

bool RAS_DrawGlyphCell(const RAS_GlyphCell& cell, RAS_GlyphStyle style, RAS_pixel text,
                       RAS_pixel effect, float alpha, int mode) {
    // A mode whose operator index is out of range returns false before any path runs.
    if ((mode & RAS_MODE_MASK) >= RAS_MODE_OPERATOR_COUNT) return false;
    // Mono maps hold only 0 and 255, so one store serves both styles.
    if (WholePixels(style, alpha, mode)) {
        // Outlined maps hold 128 at effect pixels, and those take the effect colour. For mono,
        // passing text as the effect makes every non-zero byte store text.
        StoreWholePixels(cell, text, style == RAS_GLYPH_OUTLINED ? effect : text);
        return true;
    }
    const int ia = GlyphWeight(style, alpha);
    if (ia <= 0) return false;
    // The style switch sits inside the lambda, so each operator gets all three style kernels; the
    // result is the one RAS_DispatchMode returns.
    return RAS_DispatchMode(mode, [&](auto op) {
        using Op = decltype(op);
        switch (style) {
        case RAS_GLYPH_MONO:
            Kernel<Op, RAS_GLYPH_MONO>(cell, text, effect, ia);
            break;
        case RAS_GLYPH_OUTLINED:
            Kernel<Op, RAS_GLYPH_OUTLINED>(cell, text, effect, ia);
            break;
        default:
            Kernel<Op, RAS_GLYPH_ANTIALIASED>(cell, text, effect, ia);
            break;
        }
    });
}

bool RAS_DrawGlyphCellReference(const RAS_GlyphCell& cell, RAS_GlyphStyle style, RAS_pixel text,
                                RAS_pixel effect, float alpha, int mode) {
    if ((mode & RAS_MODE_MASK) >= RAS_MODE_OPERATOR_COUNT) return false;
    const bool whole = WholePixels(style, alpha, mode);
    const int ia = GlyphWeight(style, alpha);
    if (!whole && ia <= 0) return false;
    const RAS_Combiner combine = RAS_CombinerTable[mode & RAS_MODE_MASK];
    for (int y = 0; y < cell.height; ++y) {
        RAS_pixel* row = cell.target + y * cell.targetStep;
        const uint8_t* map = cell.map + y * cell.mapSpan;
        for (int x = 0; x < cell.width; ++x) {
            const int c = map[x];
            if (c == 0) continue;
            // Unlike Kernel, antialiased copy at full weight goes through the combiner here with
            // weight 256 instead of storing the opaque text colour.
            const RAS_pixel colour = style == RAS_GLYPH_OUTLINED && c != 255 ? effect : text;
            if (whole) {
                row[x] = colour;
                continue;
            }
            const int weight = style == RAS_GLYPH_ANTIALIASED ? AntialiasedWeight(ia, c) : ia;
            combine(row + x, RAS_Red(colour), RAS_Green(colour), RAS_Blue(colour), 255, weight);
        }
    }
    return true;
}
