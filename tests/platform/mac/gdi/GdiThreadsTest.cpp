#include "platform/mac/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Eight threads create, draw with and delete fonts and contexts at once:
// the pools, the face-name cache, the shared colour space and default font
// and the FreeType faces are all shared. The ThreadSanitizer build runs it.
TEST(GdiThreads, EightThreadsCreateDrawAndDelete)
{
    const char* faces[] = {"Tahoma", "Monaco", "No Such Face", ""};
    std::atomic<int> inked{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                GdiContext* c = GdiCreateMemoryContext(48 + t, 24);
                GdiObject* font = GdiCreateFont(10 + (i + t) % 6, 0, 0, 0, (i & 1) ? 700 : 400, (i & 2) ? 1 : 0,
                                                0, 0, 0, 0, 0, (i % 3) + 2, 0, faces[(t + i) % 4]);
                if (c == nullptr || font == nullptr) {
                    ++failures;
                    continue;
                }
                GdiObject* old = GdiSelectObject(c, (i % 5 == 0) ? GdiTypeCode(GDI_OBJ_FONT) : font);
                (void)old;
                GdiSetTextColor(c, 0xFFFFFF);
                GdiSetBkMode(c, GDI_BK_OPAQUE);
                GdiTextMetrics m;
                GdiGetTextMetrics(c, &m);
                GdiRect r{0, 0, 48, 24};
                GdiDrawText(c, "-120.0 dB\nVOCAL", -1, &r, (i & 1) ? unsigned(GDI_DT_SINGLELINE) : 0u);
                const uint8_t* bits = static_cast<const uint8_t*>(GdiGetContextBits(c));
                for (int k = 0; k < 48 * 24; ++k) {
                    if (bits[k * 4 + 1] != 0) {
                        ++inked;
                        break;
                    }
                }
                GdiDeleteObject(font);
                GdiDeleteContext(c);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(inked.load(), 8 * 40);
}

} // namespace
