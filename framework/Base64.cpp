/*
 * Converts bytes to and from Base64 text, writing only into buffers the caller supplies. Encoding
 * packs each three bytes into a 24-bit group and emits four six-bit characters from kAlphabet.
 * Decoding reverses this four characters at a time, with SextetOf as the inverse of kAlphabet.
 */
#include "framework/Base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63, or -1 for a character outside the alphabet.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

int Base64Encode(const uint8_t* data, int size, char* out, int outSize) {
    if (size < 0 || !out || (size > 0 && !data)) return -1;
    // Keeps 4 * ((size + 2) / 3) plus the NUL within int, so the length and the fit check below
    // cannot overflow.
    if (size > (INT32_MAX - 1) / 4 * 3 - 3) return -1;
    const int length = Base64EncodedLength(size);
    if (length + 1 > outSize) return -1;
    char* dst = out;
    for (int i = 0; i < size; i += 3) {
        const int left = size - i;
        // Missing bytes of the last group count as zero and their characters become '='; e.g. "Ma"
        // gives 0x4D6100, sextets 19, 22, 4, written "TWE=".
        const uint32_t group = (static_cast<uint32_t>(data[i]) << 16) |
                               (left > 1 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                               (left > 2 ? data[i + 2] : 0);
        *dst++ = kAlphabet[(group >> 18) & 63];
        *dst++ = kAlphabet[(group >> 12) & 63];
        *dst++ = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        *dst++ = left > 2 ? kAlphabet[group & 63] : '=';
    }
    *dst = '\0';
    return length;
}

int Base64Decode(const char* text, uint8_t* out, int outSize) {
    if (!text || outSize < 0 || (outSize > 0 && !out)) return -1;
    const size_t length = std::strlen(text);
    if (length % 4 != 0) return -1;
    int written = 0;
    for (size_t i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        // "=" may stand only in the last group: "xx==" or "xxx=".
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // One '=' at position 2 means "xx=y", which is rejected; an '=' in any earlier group
        // reaches SextetOf and fails there.
        if (padding == 1 && text[i + 2] == '=') return -1;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded positions add zero bits, so the group is always shifted as four sextets and
            // the top 3 - padding bytes are read out below.
            const int sextet = k >= 4 - padding ? 0 : SextetOf(text[i + k]);
            if (sextet < 0) return -1;
            group = (group << 6) | static_cast<uint32_t>(sextet);
        }
        const int bytes = 3 - padding;
        if (written + bytes > outSize) return -1;
        for (int k = 0; k < bytes; ++k)
            out[written++] = static_cast<uint8_t>(group >> (16 - 8 * k));
    }
    return written;
}
