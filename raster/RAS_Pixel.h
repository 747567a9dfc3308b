#pragma once
// The raster library's pixel, mode word and weight rule, shared by every
// drawing operation.
//
// A pixel is 0xAARRGGBB; in memory (little-endian) its bytes are blue,
// green, red, alpha, and kernels address the channels as those bytes, so the
// byte order is part of the format.
#include <cstdint>

typedef uint32_t RAS_pixel;

inline int RAS_Blue(RAS_pixel p) {
    return int(p & 0xff);
}
inline int RAS_Green(RAS_pixel p) {
    return int((p >> 8) & 0xff);
}
inline int RAS_Red(RAS_pixel p) {
    return int((p >> 16) & 0xff);
}
inline int RAS_Alpha(RAS_pixel p) {
    return int(p >> 24);
}

// Channels are taken modulo 256 (only the low 8 bits of each are kept).
inline RAS_pixel RAS_MakePixel(int r, int g, int b, int a) {
    return RAS_pixel(b & 0xff) | RAS_pixel(g & 0xff) << 8 | RAS_pixel(r & 0xff) << 16 |
           RAS_pixel(a & 0xff) << 24;
}

// Mode word. The low byte selects the combine operator; values 6..255 name
// none, and operations that dispatch on the low byte then draw nothing.
enum : int {
    RAS_MODE_MASK = 0xff,
    RAS_MODE_COPY = 0,      // weighted mix toward the source
    RAS_MODE_ADD = 1,       // add with clamp
    RAS_MODE_DODGE = 2,     // colour dodge
    RAS_MODE_MULTIPLY = 3,  // multiply
    RAS_MODE_OVERLAY = 4,   // overlay
    RAS_MODE_HSVADJUST = 5, // source red, green, blue move hue, saturation, value
    RAS_MODE_OPERATOR_COUNT = 6,

    // Blits only: copy one byte lane. Bits 0-1 name the source byte
    // (0 blue .. 3 alpha), bits 2-3 the destination byte; see
    // RAS_ChannelCopyMode.
    RAS_MODE_CHANNELCOPY = 0xf0,

    RAS_MODE_FILTER_MASK = 0xff00,
    RAS_MODE_FILTER_BILINEAR = 0x100, // resampling blits; 0 = nearest sample

    // Blits: weight each source pixel by its own alpha. Fills: scale the
    // alpha by the colour's alpha byte.
    RAS_MODE_USE_SOURCE_ALPHA = 0x10000,

    // The bits that pick a blit's row kernel: operator and source-alpha flag.
    RAS_MODE_KERNEL_MASK = RAS_MODE_MASK | RAS_MODE_USE_SOURCE_ALPHA,
};

// Byte lanes 0 blue, 1 green, 2 red, 3 alpha.
inline int RAS_ChannelCopyMode(int srcByte, int dstByte) {
    return RAS_MODE_CHANNELCOPY | (srcByte & 3) | (dstByte & 3) << 2;
}

// The full weight: an alpha of 1.0.
constexpr int RAS_WEIGHT_FULL = 256;

// [any thread] Integer weight of an operation's float alpha: alpha x 256
// truncated (1.0 gives 256, 0.5 gives 128). Multiplying by 256 is exact in
// single and double precision alike, so every caller shares this one rule.
// Alpha outside 0..1 is clamped (NaN counts as 0), so the weight is always
// 0..256; 0 draws nothing.
inline int RAS_AlphaToWeight(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return RAS_WEIGHT_FULL;
    return int(double(alpha) * 256.0);
}
