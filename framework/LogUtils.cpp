#include "framework/LogUtils.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kMinutesPerDay = 1440;
} // namespace

char* FormatTimeStamp(std::time_t t, char* out, size_t outSize) {
    if (!out || outSize == 0) return out;
    out[0] = '\0';
    std::tm local{};
    std::tm utc{};
    // The local fields are taken before the UTC ones; each call fills its own
    // record, so another thread's conversion cannot overwrite them.
    if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc)) return out;

    char date[32];
    if (std::strftime(date, sizeof date, "%Y%m%d %H:%M ", &local) == 0) return out;

    int offset = (local.tm_hour * 60 + local.tm_min) - (utc.tm_hour * 60 + utc.tm_min);
    const int dayDiff = local.tm_yday - utc.tm_yday;
    if (dayDiff > 1)
        offset -= kMinutesPerDay; // the year wrapped with local time behind
    else if (dayDiff < -1)
        offset += kMinutesPerDay; // the year wrapped with local time ahead
    else
        offset += dayDiff * kMinutesPerDay;

    const int magnitude = std::abs(offset);
    std::snprintf(out, outSize, "%s%c%02d%02d", date, offset >= 0 ? '+' : '-', magnitude / 60,
                  magnitude % 60);
    return out;
}

// Static buffers, not thread-local ones: this code runs in a plug-in loaded
// with dlopen, where a thread-local is allocated by the loader (malloc, under
// its lock) on each thread's first use.
const char* CurrentTime() {
    static char texts[kTimeTexts][32];
    static std::atomic<unsigned> next{0};
    char* text = texts[next.fetch_add(1, std::memory_order_relaxed) % kTimeTexts];
    return FormatTimeStamp(std::time(nullptr), text, sizeof texts[0]);
}

void ToLower(char* out, const char* in, size_t outSize) {
    if (!out || outSize == 0) return;
    size_t i = 0;
    if (in) {
        for (; i + 1 < outSize && in[i]; ++i)
            out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(in[i])));
    }
    out[i] = '\0';
}

bool Trace(const char* function, int line, const char* format, ...) {
    return false;
}

const char* AUSelectorName(int selector) {
    return "";
}

const char* AUPropertyName(int property) {
    return "";
}

const char* AUScopeName(int scope) {
    return "";
}
