/*
 * Holds the out-of-line parts of the combine operators: the reciprocal table, HSV adjust, and the
 * two operator tables indexed by the mode's low byte. It also holds the lookups that turn a mode
 * word and weight into one operator or apply it to a pixel. Outside the copy-at-full-weight cases,
 * these lookups fall back on RAS_CombinerForMode, which returns null for an operator index past
 * the tables.
 */
#include "raster/RAS_Combine.h"

// Constant-initialised, so it is ready before any static constructor runs.
const uint16_t RAS_HSVReciprocalTable[256] = {
#define E(i) uint16_t((i) == 0 ? 0 : 65536 / ((i) == 0 ? 1 : (i)) - 1)
#define E4(i) E(i), E(i + 1), E(i + 2), E(i + 3)
#define E16(i) E4(i), E4(i + 4), E4(i + 8), E4(i + 12)
    E16(0),   E16(16),  E16(32),  E16(48),  E16(64),  E16(80),  E16(96),  E16(112),
    E16(128), E16(144), E16(160), E16(176), E16(192), E16(208), E16(224), E16(240),
#undef E16
#undef E4
#undef E
};

void RAS_HSVAdjustPixel(RAS_pixel* d, int sr, int sg, int sb, int sa, int ia) {
    const RAS_pixel p = *d;
    const int R = RAS_Red(p), G = RAS_Green(p), B = RAS_Blue(p);
    // Sector of the largest channel; g is the signed distance of the other
    // two, which places the hue inside the sector.
    int max, min, base, g;
    // Ties go to blue over either other channel and to red over green.
    if (R < G) {
        if (B < G) {
            max = G, base = 128, g = B - R, min = B < R ? B : R;
        } else {
            max = B, base = 256, g = R - G, min = R < G ? R : G;
        }
    } else if (B < R) {
        // 383, not 384: a hue just below red that rounds to 0 wraps to 383.
        max = R, g = G - B, base = G < B ? 383 : 0, min = G < B ? G : B;
    } else {
        max = B, base = 256, g = R - G, min = R < G ? R : G;
    }
    const int delta = max - min;
    const uint16_t* e = RAS_HSVReciprocalTable;

    // e[delta] + 1 is about 65536 / delta, so the first term is about 64 x g / delta, the place
    // inside the 64-step sector. The turn is ia x (1.5 x sr - 192) / 256: red 128 leaves the hue,
    // and red 255 at ia 256 adds 190. The turn stays within 192 steps, so one wrap of 384 follows.
    int hue = base + ((e[delta] + 1) * g) / 1024 + (ia * (sr + sr / 2 - 192)) / 256;
    if (hue < 0)
        hue += 384;
    else if (hue > 383)
        hue -= 384;
    // delta x e[max] / 256 is about 256 x delta / max; a black pixel reads e[0] = 0 and gets
    // saturation 0 without dividing.
    const int sat = ras_channel::Clamp255((delta * e[max]) / 256 + (ia * (sg - 128)) / 128);
    const int val = ras_channel::Clamp255(max + (ia * (sb - 128)) / 128);

    // low is the smallest channel. f slides from val at x = 0 to low at x = 64, because sat x 64 /
    // 16384 = sat / 256, so each 64-step sector ramps one channel between them; hue 32 puts green
    // midway.
    const int low = ((256 - sat) * val) / 256;
    const auto f = [sat, val](int x) { return (val * (16384 - sat * x)) / 16384; };
    int r, gr, b;
    if (hue < 64) {
        r = val, gr = f(64 - hue), b = low;
    } else if (hue < 128) {
        r = f(hue - 64), gr = val, b = low;
    } else if (hue < 192) {
        r = low, gr = val, b = f(192 - hue);
    } else if (hue < 256) {
        r = low, gr = f(hue - 192), b = val;
    } else if (hue < 320) {
        r = f(320 - hue), gr = low, b = val;
    } else {
        r = val, gr = low, b = f(hue - 320);
    }
    *d = RAS_MakePixel(r, gr, b, sa);
}

// The order must follow the operator values of the mode's low byte.
const RAS_Combiner RAS_CombinerTable[RAS_MODE_OPERATOR_COUNT] = {
    RAS_CombineCopyClamped,     RAS_CombineAdd,     RAS_CombineDodge,
    RAS_CombineMultiplyClamped, RAS_CombineOverlay, RAS_HSVAdjustPixel,
};

const RAS_Combiner RAS_CombinerTableSA[RAS_MODE_OPERATOR_COUNT] = {
    RAS_CombineCopySA,     RAS_CombineAddSA,     RAS_CombineDodgeSA,
    RAS_CombineMultiplySA, RAS_CombineOverlaySA, RAS_HSVAdjustPixelSA,
};

RAS_Combiner RAS_CombinerForMode(int mode) {
    const int op = mode & RAS_MODE_MASK;
    if (op >= RAS_MODE_OPERATOR_COUNT) return nullptr;
    return (mode & RAS_MODE_USE_SOURCE_ALPHA) ? RAS_CombinerTableSA[op] : RAS_CombinerTable[op];
}

RAS_Combiner RAS_SelectPixelOperator(int mode, int ia) {
    // At full weight a copy needs no mixing: the plain form stores the colour outright and the
    // source-alpha form uses coverage by the source alpha.
    if ((mode & RAS_MODE_MASK) == RAS_MODE_COPY && ia == RAS_WEIGHT_FULL)
        return (mode & RAS_MODE_USE_SOURCE_ALPHA) ? RAS_CombineCoverageOp : RAS_CombineSet;
    return RAS_CombinerForMode(mode);
}

void RAS_CombinePixelByMode(RAS_pixel* d, int r, int g, int b, int a, int ia, int mode) {
    if (const RAS_Combiner combine = RAS_CombinerForMode(mode)) combine(d, r, g, b, a, ia);
}

void RAS_CombinePixelByModeClamped(RAS_pixel* d, int r, int g, int b, int a, int ia, int mode) {
    // This is the only case that differs from RAS_CombinePixelByMode, whose table copy is already
    // clamped.
    if ((mode & RAS_MODE_MASK) == RAS_MODE_COPY && (mode & RAS_MODE_USE_SOURCE_ALPHA) &&
        ia == RAS_WEIGHT_FULL) {
        RAS_CombineCoverageClamped(d, r, g, b, a);
        return;
    }
    RAS_CombinePixelByMode(d, r, g, b, a, ia, mode);
}

RAS_pixel RAS_CombinePixelValue(RAS_pixel dest, RAS_pixel colour, int mode, float alpha) {
    // dest is a parameter copy, so the result comes back by value and equals dest for an operator
    // above 5.
    RAS_CombinePixelByMode(&dest, RAS_Red(colour), RAS_Green(colour), RAS_Blue(colour),
                           RAS_Alpha(colour), RAS_AlphaToWeight(alpha), mode);
    return dest;
}
