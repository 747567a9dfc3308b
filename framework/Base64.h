#pragma once
// Base64 text of binary blobs (RFC 4648: the standard alphabet with "="
// padding), used by the preset source dumps and the presets built from them.
// [any thread] no allocation.
#include <cstdint>

// Length of the text for size bytes, without the NUL.
constexpr int Base64EncodedLength(int size) {
    return 4 * ((size + 2) / 3);
}

// Writes the text of size bytes and a NUL into out (outSize bytes). Returns
// the text's length, or -1 (out untouched) when it does not fit, size is
// negative or an argument is null with size > 0.
int Base64Encode(const uint8_t* data, int size, char* out, int outSize);

// Decodes NUL-terminated text into out (outSize bytes). Returns the number
// of bytes, or -1 when the text is not Base64 (a character outside the
// alphabet, a length that is not a multiple of 4, padding other than at the
// end) or its bytes do not fit; out may be partly written then.
int Base64Decode(const char* text, uint8_t* out, int outSize);
