/*
 * Implements CFData as an immutable, reference-counted byte vector. CFDataCreate copies the
 * caller's bytes into a CFCompatData. The accessors reach it through AsData, so a null or non-data
 * reference makes every getter return 0 or null, or write nothing.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFData.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

struct CFCompatData : compat::CFObject {
    explicit CFCompatData(std::vector<UInt8> bytes)
        : CFObject(compat::kTypeData, false), mBytes(std::move(bytes)) {}

    // Compares byte for byte, and Hash runs over the same bytes, so equal data hash alike. The
    // cast relies on CFEqual having matched the type ids first.
    bool Equal(const CFObject& other) const override {
        return mBytes == static_cast<const CFCompatData&>(other).mBytes;
    }
    CFHashCode Hash() const override { return compat::HashBytes(mBytes.data(), mBytes.size()); }
    std::string Describe() const override {
        char text[48];
        std::snprintf(text, sizeof text, "<CFData %zu bytes>", mBytes.size());
        return text;
    }

    const std::vector<UInt8> mBytes;
};

namespace {

const CFCompatData* AsData(CFDataRef d) {
    return compat::Checked<CFCompatData>(d, compat::kTypeData);
}

} // namespace

extern "C" {

CFTypeID CFDataGetTypeID(void) {
    return compat::kTypeData;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    // A null pointer is accepted only with length 0, which gives empty data.
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    std::vector<UInt8> copy;
    try {
        copy.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return new (std::nothrow) CFCompatData(std::move(copy));
}

CFIndex CFDataGetLength(CFDataRef data) {
    const CFCompatData* d = AsData(data);
    return d == nullptr ? 0 : static_cast<CFIndex>(d->mBytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    const CFCompatData* d = AsData(data);
    // Empty data gives null rather than a pointer to nothing.
    return d == nullptr || d->mBytes.empty() ? nullptr : d->mBytes.data();
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer) {
    const CFCompatData* d = AsData(data);
    // The whole range must lie inside the data, or buffer is left untouched. For 4 bytes, {1,3}
    // copies bytes 1 to 3, while {2,3} copies nothing.
    if (d == nullptr || buffer == nullptr || range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location + range.length) > d->mBytes.size())
        return;
    std::memcpy(buffer, d->mBytes.data() + range.location, static_cast<size_t>(range.length));
}

} // extern "C"
