#pragma once
// The combine operators: how a source value is mixed into one destination
// pixel, in place. These are the reference formulas every kernel of the
// library reproduces bit for bit.
//
// Arguments: the destination pixel, the source red, green, blue and alpha
// values (0..255; for the alpha channel the source value is `a`) and the
// weight ia (0..256, see RAS_AlphaToWeight). Integer division truncates
// toward zero, as C++ `/` does; "clamp" limits to 0..255. Unless said
// otherwise a formula runs on all four channels.
//
// [any thread] No allocation; the caller owns the pixel.
#include "raster/RAS_Pixel.h"

#include <cstdint>

// Per-channel forms, on one channel value c with its source value s.
namespace ras_channel {

inline int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// c' = s + ((c - s) x (256 - ia)) div 256; the caller keeps the low 8 bits.
inline int Copy(int c, int s, int ia) {
    return s + ((c - s) * (256 - ia)) / 256;
}

inline int Add(int c, int s, int ia) {
    return Clamp255(c + (s * ia) / 256);
}

inline int Dodge(int c, int s, int ia) {
    const int k = (s * ia) / 256;
    if (k <= 254) {
        const int v = (c * 256) / (256 - k);
        return v > 255 ? 255 : v;
    }
    return c * 256 > 255 ? 255 : c * 256;
}

// The unclamped quotient; within 0..255 for ia in 0..256.
inline int Multiply(int c, int s, int ia) {
    return (c * (s * ia + (256 - ia) * 256)) >> 16;
}

inline int Overlay(int c, int s, int ia) {
    const int t = s * ia;
    const int m = (256 - ia) * 128;
    const int v = ((32768 - t - m) * c / 256 + t + m) * c;
    if (v < 0) return 0;
    if (v >= 0x800000) return 255;
    return v >> 15;
}

// Colour channels of the coverage operator for 0 < a < 255.
inline int Coverage(int c, int s, int a) {
    return s + ((c - s) * (255 - a)) / 256;
}

// Weight of the source-alpha forms: ia' = (ia x (sa + 1)) div 256.
inline int SourceAlphaWeight(int ia, int sa) {
    return (ia * (sa + 1)) / 256;
}

} // namespace ras_channel

// Applies f(c, s) to the four channels of *d (s: b, g, r, a in byte order) and
// stores the low 8 bits of each result.
template <class F> inline void RAS_CombineChannels(RAS_pixel* d, int r, int g, int b, int a, F f) {
    const RAS_pixel p = *d;
    *d = RAS_MakePixel(f(RAS_Red(p), r), f(RAS_Green(p), g), f(RAS_Blue(p), b), f(RAS_Alpha(p), a));
}

// c' = s on all four channels.
inline void RAS_CombineSet(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    *d = RAS_MakePixel(r, g, b, a);
}

inline void RAS_CombineCopy(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a, [ia](int c, int s) { return ras_channel::Copy(c, s, ia); });
}
// The copy with each sum clamped (identical to the plain form for ia 0..256).
inline void RAS_CombineCopyClamped(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a, [ia](int c, int s) {
        return ras_channel::Clamp255(ras_channel::Copy(c, s, ia));
    });
}

inline void RAS_CombineAdd(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a, [ia](int c, int s) { return ras_channel::Add(c, s, ia); });
}

inline void RAS_CombineDodge(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a, [ia](int c, int s) { return ras_channel::Dodge(c, s, ia); });
}

inline void RAS_CombineMultiply(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a,
                        [ia](int c, int s) { return ras_channel::Multiply(c, s, ia); });
}
// Multiply with the quotient clamped (negative 0, 256 or more 255).
inline void RAS_CombineMultiplyClamped(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a, [ia](int c, int s) {
        return ras_channel::Clamp255(ras_channel::Multiply(c, s, ia));
    });
}

inline void RAS_CombineOverlay(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineChannels(d, r, g, b, a,
                        [ia](int c, int s) { return ras_channel::Overlay(c, s, ia); });
}

// 256 entries: e[0] = 0, e[i] = floor(65536 / i) - 1 (e[1] = 65535,
// e[255] = 256).
extern const uint16_t RAS_HSVReciprocalTable[256];

// HSV adjust: the source colour is not mixed in. Its red turns the hue, its
// green the saturation and its blue the value, each centred on 128 and scaled
// by ia, on a 384-step hue circle; the alpha byte becomes a.
void RAS_HSVAdjustPixel(RAS_pixel* d, int r, int g, int b, int a, int ia);

// Coverage a (0..255) as the weight: a = 0 leaves *d; a = 255 stores the
// source colour with alpha 255; otherwise colours mix by (255 - a) / 256 and
// alpha becomes min(255, alpha + a).
inline void RAS_CombineCoverage(RAS_pixel* d, int r, int g, int b, int a) {
    if (a == 0) return;
    const RAS_pixel p = *d;
    if (a == 255) {
        *d = RAS_MakePixel(r, g, b, 255);
        return;
    }
    const int alpha = RAS_Alpha(p) + a;
    *d = RAS_MakePixel(ras_channel::Coverage(RAS_Red(p), r, a),
                       ras_channel::Coverage(RAS_Green(p), g, a),
                       ras_channel::Coverage(RAS_Blue(p), b, a), alpha > 255 ? 255 : alpha);
}
// RAS_CombineCoverage in the shape of the other operators (ia ignored), for
// tables and row kernels.
inline void RAS_CombineCoverageOp(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineCoverage(d, r, g, b, a);
}
// Coverage with each colour result clamped.
inline void RAS_CombineCoverageClamped(RAS_pixel* d, int r, int g, int b, int a) {
    if (a == 0 || a == 255) {
        RAS_CombineCoverage(d, r, g, b, a);
        return;
    }
    const RAS_pixel p = *d;
    const int alpha = RAS_Alpha(p) + a;
    *d = RAS_MakePixel(ras_channel::Clamp255(ras_channel::Coverage(RAS_Red(p), r, a)),
                       ras_channel::Clamp255(ras_channel::Coverage(RAS_Green(p), g, a)),
                       ras_channel::Clamp255(ras_channel::Coverage(RAS_Blue(p), b, a)),
                       alpha > 255 ? 255 : alpha);
}

// Source-alpha forms: the weight becomes ia' = (ia x (a + 1)) div 256, a being
// the source pixel's alpha. Copy, add and multiply leave *d alone when a = 0;
// dodge, overlay and HSV adjust run with ia' (0 or 1) even then.
//
// Copy mixes blue, green and red with ia' and sets alpha to
// min(255, alpha + ia'). (The blits use RAS_CombineCoverage for ia = 256,
// whose alpha is min(255, alpha + a), one less.)
inline void RAS_CombineCopySA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    if (a == 0) return;
    const int w = ras_channel::SourceAlphaWeight(ia, a);
    const RAS_pixel p = *d;
    const int alpha = RAS_Alpha(p) + w;
    *d = RAS_MakePixel(ras_channel::Copy(RAS_Red(p), r, w), ras_channel::Copy(RAS_Green(p), g, w),
                       ras_channel::Copy(RAS_Blue(p), b, w), alpha > 255 ? 255 : alpha);
}
inline void RAS_CombineAddSA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    if (a != 0) RAS_CombineAdd(d, r, g, b, a, ras_channel::SourceAlphaWeight(ia, a));
}
inline void RAS_CombineDodgeSA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineDodge(d, r, g, b, a, ras_channel::SourceAlphaWeight(ia, a));
}
inline void RAS_CombineMultiplySA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    if (a != 0) RAS_CombineMultiply(d, r, g, b, a, ras_channel::SourceAlphaWeight(ia, a));
}
inline void RAS_CombineOverlaySA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_CombineOverlay(d, r, g, b, a, ras_channel::SourceAlphaWeight(ia, a));
}
inline void RAS_HSVAdjustPixelSA(RAS_pixel* d, int r, int g, int b, int a, int ia) {
    RAS_HSVAdjustPixel(d, r, g, b, a, ras_channel::SourceAlphaWeight(ia, a));
}

typedef void (*RAS_Combiner)(RAS_pixel* d, int r, int g, int b, int a, int ia);

// Operators 0..5 by mode: copy (clamped), add, dodge, multiply (clamped),
// overlay, HSV adjust.
extern const RAS_Combiner RAS_CombinerTable[RAS_MODE_OPERATOR_COUNT];
// The source-alpha forms in the same order.
extern const RAS_Combiner RAS_CombinerTableSA[RAS_MODE_OPERATOR_COUNT];

// [any thread] The operator for a mode word (plain or source-alpha form by
// RAS_MODE_USE_SOURCE_ALPHA), or null when the low byte is above 5.
RAS_Combiner RAS_CombinerForMode(int mode);

// [any thread] The single-pixel operator a blit uses for mode & 0x100ff at
// weight ia: at ia = 256 copy is the set operator and the source-alpha copy
// RAS_CombineCoverage (ia ignored); otherwise as RAS_CombinerForMode. Null
// for an operator above 5.
RAS_Combiner RAS_SelectPixelOperator(int mode, int ia);

// [any thread] dest combined with colour (its own alpha byte as the source
// alpha value) at the weight of alpha; dest unchanged for an operator above 5.
RAS_pixel RAS_CombinePixelValue(RAS_pixel dest, RAS_pixel colour, int mode, float alpha);

// [any thread] Combines in place by mode; nothing for an operator above 5.
void RAS_CombinePixelByMode(RAS_pixel* d, int r, int g, int b, int a, int ia, int mode);
// The same, with the clamped copy; the source-alpha copy at ia = 256 runs as
// the clamped coverage.
void RAS_CombinePixelByModeClamped(RAS_pixel* d, int r, int g, int b, int a, int ia, int mode);
