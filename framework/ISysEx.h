#pragma once
// One system-exclusive message with its position in the current block. The
// data is not owned: it stays valid for the call that carries the message.
#include <cstdint>

struct ISysEx {
    int32_t mOffset = 0; // sample position within the block
    const uint8_t* mData = nullptr;
    int32_t mSize = 0; // bytes at mData

    void Clear();
    // [any thread] The bytes as "F0 7E 7F" (two hex digits and a blank each)
    // into out (outSize bytes with the NUL): at most outSize / 3 bytes, the
    // last blank replaced by the NUL. "" for no data; nothing when out is
    // null or outSize is 0. Returns out.
    char* SysExStr(char* out, int outSize) const;
};
