#include "framework/ISysEx.h"

#include <algorithm>

void ISysEx::Clear() {
    mOffset = 0;
    mData = nullptr;
    mSize = 0;
}

char* ISysEx::SysExStr(char* out, int outSize) const {
    if (!out || outSize <= 0) return out;
    out[0] = '\0';
    if (!mData || mSize <= 0) return out;
    static const char kHex[] = "0123456789ABCDEF";
    // Three characters a byte; the last byte's blank becomes the NUL, so
    // 3 * n <= outSize bytes are written.
    const int n = std::min(mSize, outSize / 3);
    for (int i = 0; i < n; ++i) {
        out[3 * i] = kHex[mData[i] >> 4];
        out[3 * i + 1] = kHex[mData[i] & 0x0F];
        out[3 * i + 2] = ' ';
    }
    if (n > 0) out[3 * n - 1] = '\0';
    return out;
}
