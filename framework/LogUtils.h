#pragma once
// Small text utilities shared by the framework and the host layer: the local
// time stamp, the lower-casing copy behind host-name matching, and the trace
// hook with its name look-ups. Tracing is switched off in this build: Trace
// and the look-ups do nothing, so their call sites cost nothing.
#include <cstddef>
#include <ctime>

// [any thread] Writes the local date, time and UTC offset of t as
// "YYYYMMDD HH:MM +HHMM" (e.g. "20010503 08:40 +0100") into out (outSize
// bytes with the NUL; 21 are enough) and returns out. Uses the reentrant
// time calls and the process's time zone. Writes "" when the time cannot be
// converted; nothing when out is null or outSize is 0.
char* FormatTimeStamp(std::time_t t, char* out, size_t outSize);

// [any thread] FormatTimeStamp of now into one of kTimeTexts static buffers
// taken in turn: the text stays as it is until kTimeTexts more calls, from
// any thread, have been made.
constexpr int kTimeTexts = 8;
const char* CurrentTime();

// [any thread] Copies in to out, each character through the C library's
// tolower, cut to outSize - 1 bytes and always NUL-terminated (nothing when
// outSize is 0). Null in counts as "".
void ToLower(char* out, const char* in, size_t outSize);

// [any thread] Trace hook: does nothing and returns false.
bool Trace(const char* function, int line, const char* format, ...);

// [any thread] Names of Audio Unit selectors, properties and scopes for
// Trace; "" while tracing is off.
const char* AUSelectorName(int selector);
const char* AUPropertyName(int property);
const char* AUScopeName(int scope);
