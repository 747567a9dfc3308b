/*
 * Implements CFNumber. CFNumberCreate reads a value of the given CFNumberType using the size and
 * float flag from InfoOf, widening integers to int64_t and floats to double. CFNumberGetValue
 * narrows back: it writes the converted value and reports whether nothing was lost. The creation
 * type is kept only for CFNumberGetType.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// A number holds an integer or a double and the type it was created with.
struct CFCompatNumber : compat::CFObject {
    CFCompatNumber(CFNumberType type, bool isFloat, int64_t integer, double real)
        : CFObject(compat::kTypeNumber, false), mType(type), mIsFloat(isFloat), mInteger(integer),
          mReal(real) {}

    bool Equal(const CFObject& other) const override {
        const CFCompatNumber& n = static_cast<const CFCompatNumber&>(other);
        // Two integers compare exactly. Any mix goes through double, so 3 equals 3.0, and a large
        // integer can equal a nearby double after rounding.
        if (!mIsFloat && !n.mIsFloat) return mInteger == n.mInteger;
        return AsDouble() == n.AsDouble();
    }
    CFHashCode Hash() const override {
        double d = AsDouble();
        // Integral values hash as their integer, so 3 and 3.0, which Equal accepts as equal, hash
        // alike. Fractions and NaN hash their bytes.
        if (!mIsFloat || d == std::floor(d))
            return static_cast<CFHashCode>(mIsFloat ? static_cast<int64_t>(d) : mInteger);
        return compat::HashBytes(&d, sizeof d);
    }
    std::string Describe() const override {
        char text[40];
        // 17 significant digits print any double so that it reads back to the same value.
        if (mIsFloat)
            std::snprintf(text, sizeof text, "%.17g", mReal);
        else
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(mInteger));
        return text;
    }
    double AsDouble() const { return mIsFloat ? mReal : static_cast<double>(mInteger); }

    const CFNumberType mType;
    const bool mIsFloat;
    const int64_t mInteger;
    const double mReal;
};

namespace {

// Size in bytes and float-ness of each number type; size 0 for an unknown one.
struct TypeInfo {
    size_t size;
    bool isFloat;
};

TypeInfo InfoOf(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return {1, false};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return {2, false};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return {4, false};
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return {8, false};
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return {sizeof(long), false};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return {4, true};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return {8, true};
    default:
        return {0, false};
    }
}

int64_t ReadInteger(const void* p, size_t size) {
    switch (size) {
    case 1:
        // Integers are read as signed, so a SInt8 byte of 0xFF gives -1.
        return *static_cast<const int8_t*>(p);
    case 2: {
        int16_t v;
        // memcpy lets the caller's buffer be unaligned.
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

// Stores v as a signed integer of size bytes; true when it fits.
bool WriteInteger(int64_t v, size_t size, void* p) {
    switch (size) {
    case 1: {
        int8_t x = static_cast<int8_t>(v);
        std::memcpy(p, &x, 1);
        // Truncating and then comparing detects overflow. 300 stored in 1 byte writes 44 and
        // returns false.
        return x == v;
    }
    case 2: {
        int16_t x = static_cast<int16_t>(v);
        std::memcpy(p, &x, 2);
        return x == v;
    }
    case 4: {
        int32_t x = static_cast<int32_t>(v);
        std::memcpy(p, &x, 4);
        return x == v;
    }
    default:
        std::memcpy(p, &v, 8);
        return true;
    }
}

const CFCompatNumber* AsNumber(CFNumberRef n) {
    return compat::Checked<CFCompatNumber>(n, compat::kTypeNumber);
}

} // namespace

extern "C" {

CFTypeID CFNumberGetTypeID(void) {
    return compat::kTypeNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    TypeInfo info = InfoOf(type);
    // An unknown type or a null value gives null.
    if (info.size == 0 || value == nullptr) return nullptr;
    if (!info.isFloat) return new CFCompatNumber(type, false, ReadInteger(value, info.size), 0.0);
    double real;
    if (info.size == 4) {
        float f;
        std::memcpy(&f, value, 4);
        // A float32 widens exactly to double.
        real = f;
    } else {
        std::memcpy(&real, value, 8);
    }
    return new CFCompatNumber(type, true, 0, real);
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    const CFCompatNumber* n = AsNumber(number);
    // Returns 0 for null or a non-number.
    return n == nullptr ? 0 : n->mType;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    const CFCompatNumber* n = AsNumber(number);
    return n != nullptr && n->mIsFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    const CFCompatNumber* n = AsNumber(number);
    TypeInfo info = InfoOf(type);
    if (n == nullptr || info.size == 0 || value == nullptr) return false;
    if (info.isFloat) {
        double d = n->AsDouble();
        // An integer counts as exact only if it survives the round trip through double. For
        // example, 2^53 + 1 becomes 2^53 and fails.
        bool exact = n->mIsFloat || static_cast<int64_t>(d) == n->mInteger;
        if (info.size == 4) {
            float f = static_cast<float>(d);
            std::memcpy(value, &f, 4);
            // Narrowing to float must also keep the value, or false is returned although the float
            // is still written. 0.5 passes, 0.1 fails, and NaN passes explicitly because it never
            // equals itself.
            return exact && (std::isnan(d) || static_cast<double>(f) == d);
        }
        std::memcpy(value, &d, 8);
        return exact;
    }
    if (!n->mIsFloat) return WriteInteger(n->mInteger, info.size, value);
    double d = n->mReal;
    // Out-of-range and NaN values saturate instead of converting undefinedly.
    int64_t v;
    if (std::isnan(d))
        v = 0;
    else if (d >= 9223372036854775807.0)
        v = std::numeric_limits<int64_t>::max();
    else if (d <= -9223372036854775808.0)
        v = std::numeric_limits<int64_t>::min();
    else
        v = static_cast<int64_t>(d);
    bool fits = WriteInteger(v, info.size, value);
    // The value is always written, but true comes back only when nothing was lost. 2.5 writes 2
    // and returns false. 1e20 saturates to the int64_t maximum and returns false.
    return fits && static_cast<double>(v) == d;
}

} // extern "C"
