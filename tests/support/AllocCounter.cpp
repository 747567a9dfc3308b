#include "tests/support/AllocCounter.h"

#include "tests/support/AllocFailure.h"

#include "toolkit/KIT_Alloc.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {
std::atomic<int> gActive{0};
std::atomic<int64_t> gCount{0};

inline void Note() {
    if (gActive.load(std::memory_order_relaxed) > 0) gCount.fetch_add(1, std::memory_order_relaxed);
}

void* CountingMalloc(size_t n) {
    Note();
    return std::malloc(n);
}
void* CountingRealloc(void* p, size_t n) {
    Note();
    return std::realloc(p, n);
}
void CountingFree(void* p) {
    if (p) Note();
    std::free(p);
}

void* Allocate(size_t n) {
    Note();
    if (testsupport::AllocFailure::ShouldFail()) throw std::bad_alloc();
    if (n == 0) n = 1;
    void* p = std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* AllocateAligned(size_t n, size_t align) {
    Note();
    if (testsupport::AllocFailure::ShouldFail()) throw std::bad_alloc();
    if (n == 0) n = 1;
    void* p = nullptr;
    if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, n) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(size_t n) {
    return Allocate(n);
}
void* operator new[](size_t n) {
    return Allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    Note();
    return testsupport::AllocFailure::ShouldFail() ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    Note();
    return testsupport::AllocFailure::ShouldFail() ? nullptr : std::malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t a) {
    return AllocateAligned(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a) {
    return AllocateAligned(n, size_t(a));
}
void operator delete(void* p) noexcept {
    CountingFree(p);
}
void operator delete[](void* p) noexcept {
    CountingFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountingFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountingFree(p);
}
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountingFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountingFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    CountingFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    CountingFree(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    CountingFree(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    CountingFree(p);
}

namespace testsupport {

AllocCounter::AllocCounter() {
    if (gActive.fetch_add(1) == 0)
        KIT_SetAllocHooks({&CountingMalloc, &CountingRealloc, &CountingFree});
    gCount.store(0);
}

AllocCounter::~AllocCounter() {
    if (gActive.fetch_sub(1) == 1) KIT_ResetAllocHooks();
}

int64_t AllocCounter::Count() const {
    return gCount.load();
}
void AllocCounter::Reset() {
    gCount.store(0);
}

namespace {
int ReadThreadCount() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    int threads = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Threads:", 8) == 0) {
            threads = std::atoi(line + 8);
            break;
        }
    }
    std::fclose(f);
    return threads;
}
} // namespace

int ThreadCount() {
    // ThreadSanitizer's runtime starts a helper thread of its own along with
    // the process's first thread: one thread started and joined before the
    // first count makes counts before and after a test's threads compare.
    static const bool helperStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)helperStarted;
    // A joined thread is still listed until the kernel has finished its exit,
    // which on a busy machine can take a while after join() returned: read
    // until three readings agree (at most about 200 ms).
    int last = ReadThreadCount();
    for (int reads = 0, same = 0; reads < 400 && same < 2 && last >= 0; ++reads) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const int now = ReadThreadCount();
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace testsupport
