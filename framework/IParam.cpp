/*
 * Holds one parameter: its range, step, shape, current and default value, texts, and per-value
 * display texts. Init calls stack downward, from Bool through Enum and Int to Double, and the
 * outermost one sets the type. Values map to and from the normalized range through pow with
 * mShape, and non-double types are rounded to the step.
 */
#include "framework/IParam.h"

#include "framework/Trace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// ln(10) / 20: decibels to the natural-log exponent of the amplitude.
constexpr double kDBToAmpFactor = 0.1151292546497;
} // namespace

// A null source reads as empty text. Longer text is cut to kTextSize - 1 bytes.
void IParam::CopyText(char* dst, const char* src) {
    FW_TRACE();
    if (!src) src = "";
    // strncpy leaves no terminator when the source is too long, so the next line writes one.
    std::strncpy(dst, src, kTextSize - 1);
    dst[kTextSize - 1] = '\0';
}

int IParam::ToIntClamped(double value) {
    FW_TRACE();
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, const char* group) {
    FW_TRACE();
    // The type is set only while none is set, so the outermost Init call wins and InitInt, reached
    // from here, leaves kTypeBool in place.
    if (mType == kTypeNone) mType = kTypeBool;
    InitInt(name, defaultValue ? 1 : 0, 0, 1, label, group);
    SetDisplayText(0, "off");
    SetDisplayText(1, "on");
}

void IParam::InitEnum(const char* name, int defaultValue, int count, const char* label,
                      const char* group) {
    FW_TRACE();
    if (mType == kTypeNone) mType = kTypeEnum;
    // A count below 2 still gives range 0 to 1, because InitDouble raises the maximum to min +
    // step.
    InitInt(name, defaultValue, 0, count - 1, label, group);
}

void IParam::InitInt(const char* name, int defaultValue, int minValue, int maxValue,
                     const char* label, const char* group) {
    FW_TRACE();
    if (mType == kTypeNone) mType = kTypeInt;
    InitDouble(name, defaultValue, minValue, maxValue, 1.0, label, group, 1.0);
}

void IParam::InitDouble(const char* name, double defaultValue, double minValue, double maxValue,
                        double step, const char* label, const char* group, double shape) {
    FW_TRACE();
    if (mType == kTypeNone) mType = kTypeDouble;
    CopyText(mName, name);
    CopyText(mLabel, label);
    CopyText(mGroup, group);

    mValue = defaultValue;
    mMin = minValue;
    // For a positive step the maximum is at least min + step, so min 5, max 5, step 1 gives range
    // 5 to 6.
    mMax = std::max(minValue + step, maxValue);
    mStep = step;
    mDefault = defaultValue;

    // One decimal per factor of ten until the step is whole.
    mDisplayPrecision = 0;
    // Example: step 0.25 becomes 2.5 and then 25, giving precision 2. Step 1 gives 0.
    // kMaxDisplayPrecision bounds steps that never become whole.
    for (double s = step; mDisplayPrecision < kMaxDisplayPrecision && s != std::floor(s); s *= 10.0)
        ++mDisplayPrecision;

    SetShape(shape);
}

void IParam::SetDisplayText(int value, const char* text) {
    FW_TRACE();
    DisplayText entry{};
    entry.mValue = value;
    CopyText(entry.mText, text);
    // This appends without checking for an entry of the same value, and lookups use the first such
    // entry.
    mDisplayTexts.Add(&entry, 1);
}

void IParam::SetShape(double shape) {
    FW_TRACE();
    // Shape 0 is ignored and the previous shape kept, so GetNormalized's 1 / mShape never divides
    // by zero.
    if (shape != 0.0) mShape = shape;
}

void IParam::SetNormalized(double normalized) {
    FW_TRACE();
    mValue = FromNormalized(normalized);
}

double IParam::FromNormalized(double normalized) const {
    FW_TRACE();
    // Example: range 0 to 10 with shape 2 and normalized 0.5 gives 0.25 * 10 = 2.5. Non-double
    // types round that to the step, giving 3.
    double value = mMin + (mMax - mMin) * std::pow(normalized, mShape);
    if (mType != kTypeDouble) value = std::floor(value / mStep + 0.5) * mStep;
    // Rounding to the step could pass mMax, so the result is capped there.
    return std::min(value, mMax);
}

double IParam::GetNormalized(double value) const {
    FW_TRACE();
    const double range = mMax - mMin;
    if (!(range > 0.0)) return 0.0; // max == min only through a zero step
    // Values outside the range are pulled to its ends. Example: shape 2 with 2.5 in the range 0 to
    // 10 gives sqrt(0.25) = 0.5, the inverse of FromNormalized.
    const double clamped = value < mMin ? mMin : std::min(value, mMax);
    return std::pow((clamped - mMin) / range, 1.0 / mShape);
}

double IParam::GetNonNormalized(double normalized) const {
    FW_TRACE();
    // The same curve as FromNormalized, but without step rounding or the cap.
    return mMin + (mMax - mMin) * std::pow(normalized, mShape);
}

double IParam::DBToAmp() const {
    FW_TRACE();
    // exp(dB * ln 10 / 20) equals 10^(dB / 20), so -6 dB gives about 0.501.
    return std::exp(mValue * kDBToAmpFactor);
}

void IParam::GetDisplayForHost(double value, bool normalized, char* out, int outSize,
                               bool withDisplayText) const {
    FW_TRACE();
    // Nothing is written for a null or empty buffer.
    if (!out || outSize < 1) return;
    if (normalized) value = GetNonNormalized(value);

    if (withDisplayText) {
        // The lookup uses the truncated integer, so 1.7 shows the text for 1. An empty text counts
        // as no text.
        const char* text = GetDisplayTextForValue(ToIntClamped(value));
        if (text[0]) {
            std::snprintf(out, static_cast<size_t>(outSize), "%s", text);
            return;
        }
    }

    // Negation happens only after the text lookup, so it changes numbers but never which text is
    // shown.
    if (mNegateDisplay) value = -value;

    // With precision 0 the value is truncated, not rounded, so 2.7 prints "2".
    if (mDisplayPrecision > 0)
        std::snprintf(out, static_cast<size_t>(outSize), "%.*f", mDisplayPrecision, value);
    else
        std::snprintf(out, static_cast<size_t>(outSize), "%d", ToIntClamped(value));
}

const char* IParam::GetDisplayTextForValue(int value) const {
    FW_TRACE();
    // This is a linear search, and the first entry added for a value wins.
    const int n = mDisplayTexts.GetSize();
    for (int i = 0; i < n; ++i)
        if (mDisplayTexts[i].mValue == value) return mDisplayTexts[i].mText;
    return "";
}

const char* IParam::GetDisplayLabel(double value) const {
    FW_TRACE();
    const char* text = GetDisplayTextForValue(ToIntClamped(value));
    // The label is hidden when a display text shows, so "on" gets no unit after it.
    return text[0] ? "" : mLabel;
}

const char* IParam::GetDisplayTextAtIndex(int i, int* value) const {
    FW_TRACE();
    // An index out of range gives "" and leaves *value untouched.
    if (i < 0 || i >= mDisplayTexts.GetSize()) return "";
    if (value) *value = mDisplayTexts[i].mValue;
    return mDisplayTexts[i].mText;
}

// This is an exact, case-sensitive match, and the first matching entry wins.
bool IParam::FindDisplayTextValue(const char* text, int* value) const {
    FW_TRACE();
    if (!text) return false;
    const int n = mDisplayTexts.GetSize();
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(mDisplayTexts[i].mText, text) == 0) {
            if (value) *value = mDisplayTexts[i].mValue;
            return true;
        }
    }
    return false;
}

void IParam::GetBounds(double* minValue, double* maxValue) const {
    FW_TRACE();
    // Either pointer may be null to skip that bound.
    if (minValue) *minValue = mMin;
    if (maxValue) *maxValue = mMax;
}
