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
TEST(GdiThreads, EightThreadsCreateDrawAndDelete) {
    const char* faces[] = {"Tahoma", "Monaco", "No Such Face", ""};
    std::atomic<int> inked{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                GdiContext* c = GdiCreateMemoryContext(48 + t, 24);
                GdiObject* font =
                    GdiCreateFont(10 + (i + t) % 6, 0, 0, 0, (i & 1) ? 700 : 400, (i & 2) ? 1 : 0,
                                  0, 0, 0, 0, 0, (i % 3) + 2, 0, faces[(t + i) % 4]);
                if (c == nullptr || font == nullptr) {
                    ++failures;
                    continue;
                }
                GdiObject* old =
                    GdiSelectObject(c, (i % 5 == 0) ? GdiTypeCode(GDI_OBJ_FONT) : font);
                (void)old;
                GdiSetTextColor(c, 0xFFFFFF);
                GdiSetBkMode(c, GDI_BK_OPAQUE);
                GdiTextMetrics m;
                GdiGetTextMetrics(c, &m);
                GdiRect r{0, 0, 48, 24};
                GdiDrawText(c, "-120.0 dB\nVOCAL", -1, &r,
                            (i & 1) ? unsigned(GDI_DT_SINGLELINE) : 0u);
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
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(inked.load(), 8 * 40);
}

// One font drawn by eight threads at once, each into its own context: the
// font's face is shared and each thread's pixels come out the same.
TEST(GdiThreads, SharedFontDrawsTheSameEverywhere) {
    GdiObject* font = GdiCreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 4, 0, "Tahoma");
    std::vector<std::vector<uint8_t>> pixels(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            GdiContext* c = GdiCreateMemoryContext(64, 20);
            GdiSelectObject(c, font);
            GdiSetTextColor(c, 0xFFFFFF);
            for (int i = 0; i < 30; ++i) {
                GdiRect r{0, 0, 64, 20};
                GdiDrawText(c, "-120.0 dB", -1, &r, GDI_DT_SINGLELINE | GDI_DT_NOPREFIX);
            }
            const uint8_t* bits = static_cast<const uint8_t*>(GdiGetContextBits(c));
            pixels[t].assign(bits, bits + 64 * 20 * 4);
            GdiDeleteContext(c);
        });
    }
    for (std::thread& t : threads) t.join();
    GdiDeleteObject(font);
    for (int t = 1; t < 8; ++t) EXPECT_EQ(pixels[t], pixels[0]) << t;
}

} // namespace
