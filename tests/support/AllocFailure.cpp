#include "tests/support/AllocFailure.h"

#include "toolkit/KIT_Alloc.h"

#include <cstdlib>

namespace {

// Per thread: allocations still allowed, -1 while no AllocFailure of this
// thread is alive. Plain thread-locals: operator new reads them, so they
// must need no construction.
thread_local int64_t tAllowed = -1;
thread_local int64_t tRefused = 0;

void* FailingMalloc(size_t n) {
    return testsupport::AllocFailure::ShouldFail() ? nullptr : std::malloc(n);
}
void* FailingRealloc(void* p, size_t n) {
    return testsupport::AllocFailure::ShouldFail() ? nullptr : std::realloc(p, n);
}

} // namespace

namespace testsupport {

AllocFailure::AllocFailure(int64_t allowed) {
    tRefused = 0;
    tAllowed = allowed < 0 ? 0 : allowed;
    KIT_SetAllocHooks({&FailingMalloc, &FailingRealloc, nullptr});
}

AllocFailure::~AllocFailure() {
    tAllowed = -1;
    KIT_ResetAllocHooks();
}

int64_t AllocFailure::Refused() const {
    return tRefused;
}

bool AllocFailure::ShouldFail() {
    if (tAllowed < 0) return false;
    if (tAllowed > 0) {
        --tAllowed;
        return false;
    }
    ++tRefused;
    return true;
}

} // namespace testsupport
