#pragma once
// How a control's pixels combine with what lies below: a method (1..6 pick
// the raster combine operators, anything else plain alpha blending by the
// source's alpha) and an opacity weight 0..1.
#include "raster/RAS_Pixel.h"

struct IChannelBlend {
    enum EBlendMethod {
        kBlendNone = 0,    // copy weighted by the source alpha
        kBlendClobber = 1, // copy, source alpha not used
        kBlendAdd = 2,
        kBlendColorDodge = 3,
        kBlendMultiply = 4,
        kBlendOverlay = 5,
        kBlendHSVAdjust = 6,
    };

    int mMethod = kBlendNone;
    float mWeight = 1.0f;

    IChannelBlend() = default;
    explicit IChannelBlend(int method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}

    // The raster mode word of method: plain copy for kBlendClobber, the other
    // operators weighted by the source alpha, source-alpha copy otherwise.
    static int ModeWord(int method) {
        switch (method) {
        case kBlendClobber:
            return RAS_MODE_COPY;
        case kBlendAdd:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_ADD;
        case kBlendColorDodge:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_DODGE;
        case kBlendMultiply:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_MULTIPLY;
        case kBlendOverlay:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_OVERLAY;
        case kBlendHSVAdjust:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_HSVADJUST;
        default:
            return RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_COPY;
        }
    }
    // Mode word and weight of an optional blend (null: source-alpha copy at 1.0).
    static int ModeOf(const IChannelBlend* blend) {
        return blend ? ModeWord(blend->mMethod) : RAS_MODE_USE_SOURCE_ALPHA;
    }
    static float WeightOf(const IChannelBlend* blend) { return blend ? blend->mWeight : 1.0f; }
};
