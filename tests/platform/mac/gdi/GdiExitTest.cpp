#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/GdiPools.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A font alive at exit, held where the leak checker sees it (external
// linkage, so the store is not optimised away).
GdiObject* gGdiExitTestKeptFont = nullptr;

namespace {

// A cache of fonts and contexts destroyed by a static destructor, the way
// the raster library's caches are: made before the layer's first use, so
// it is destroyed after the layer's exit handler has freed the pools.
struct LateCache {
    ~LateCache() {
        GdiDeleteObject(font);
        GdiDeleteContext(context);
    }
    GdiObject* font = nullptr;
    GdiContext* context = nullptr;
};

void ExitWithLiveObjects() {
    static LateCache cache;
    cache.font = GdiCreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    cache.context = GdiCreateMemoryContext(16, 16);
    GdiSelectObject(cache.context, cache.font);
    GdiRect r{0, 0, 16, 16};
    GdiDrawText(cache.context, "A", -1, &r, GDI_DT_SINGLELINE);
    // One font stays alive; others go to the pools before exit.
    gGdiExitTestKeptFont = GdiCreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    for (int i = 0; i < 3; ++i) {
        GdiDeleteObject(GdiCreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Monaco"));
        GdiDeleteContext(GdiCreateMemoryContext(8, 8));
    }
    std::exit(GdiPools::PooledObjects() > 0 && GdiPools::PooledContexts() > 0 ? 0 : 2);
}

// The sanitizer build fails the child on a leak, a double free or a use
// after free during exit; every build fails it on a crash.
TEST(GdiExitDeathTest, ExitsCleanWithLiveFontsAndContexts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithLiveObjects(), testing::ExitedWithCode(0), "");
}

} // namespace
