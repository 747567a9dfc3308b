#pragma once
// Allocation failure injection for the test programs: while an AllocFailure
// is alive, the first `allowed` allocations of the thread that made it
// succeed and every later one fails: global operator new throws
// std::bad_alloc, its nothrow forms and the KIT_ container hooks return null.
// Other threads allocate as usual. Frees always work.
#include <cstdint>

namespace testsupport {

class AllocFailure {
public:
    // [test thread] Installs the KIT_ hooks; not while an AllocCounter is
    // alive (both replace them).
    explicit AllocFailure(int64_t allowed);
    ~AllocFailure();
    AllocFailure(const AllocFailure&) = delete;
    AllocFailure& operator=(const AllocFailure&) = delete;

    // Allocations refused so far.
    int64_t Refused() const;

    // [any thread] Called by the process's heap functions before each
    // allocation: true when it must fail (and counts it as refused).
    static bool ShouldFail();
};

} // namespace testsupport
