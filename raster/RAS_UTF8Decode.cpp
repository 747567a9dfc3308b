#include "raster/RAS_UTF8Decode.h"

namespace {

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xC0;
}

// True when the `count` bytes after the lead are within reach and all
// continuation bytes; stops at the first that is not, so a NUL ends the look.
bool HasContinuations(const unsigned char* s, int count, int available) {
    if (available >= 0 && available < count + 1) return false;
    for (int i = 1; i <= count; ++i)
        if (!IsContinuation(s[i])) return false;
    return true;
}

} // namespace

int RAS_UTF8Decode(const char* text, uint16_t* code, int available) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char a = s[0];
    if (a >= 0xC2 && a <= 0xDF && HasContinuations(s, 1, available)) {
        *code = uint16_t((a & 0x1F) << 6 | (s[1] & 0x3F));
        return 2;
    }
    if (a >= 0xE0 && a <= 0xEF && HasContinuations(s, 2, available)) {
        *code = uint16_t((a & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
        return 3;
    }
    if (a >= 0xF0 && a <= 0xF4 && HasContinuations(s, 3, available)) {
        *code = 0x20;
        return 4;
    }
    *code = a;
    return 1;
}
