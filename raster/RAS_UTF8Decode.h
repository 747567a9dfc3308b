#pragma once
// One character of UTF-8 text as a 16-bit code unit.
// [any thread] no allocation, no locks.
#include <cstdint>

// Decodes the character at text into *code and returns its length in bytes
// (1 to 4). A continuation byte is 0x80 to 0xC0 (0xC0 included). Leads 0xC2
// to 0xDF with one continuation byte give 11-bit codes, 0xE0 to 0xEF with
// two give 16-bit codes; 0xF0 to 0xF4 with three give a space (0x20), as
// code points above 0xFFFF have no 16-bit unit. Anything else, a lead whose
// continuation bytes are missing included, is the byte's own value with
// length 1; a NUL byte gives code 0, length 1.
// available: bytes that may be read at text (at least 1); negative means up
// to the terminating NUL, which no continuation byte matches, so the decoder
// never reads past it.
int RAS_UTF8Decode(const char* text, uint16_t* code, int available = -1);
