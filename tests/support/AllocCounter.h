#pragma once
// Counts heap calls made anywhere in the test process (global operator new
// and delete, the KIT_ container hooks: allocations and frees alike) while an
// AllocCounter is alive. Used to show that the audio path neither allocates
// nor frees once it has been prepared.
#include <cstdint>

namespace testsupport {

class AllocCounter {
public:
    AllocCounter();
    ~AllocCounter();
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;

    // Allocations and frees since construction or the last Reset().
    int64_t Count() const;
    void Reset();
};

// Threads of this process (from /proc/self/status) once threads that were
// joined have left it, -1 when unknown.
int ThreadCount();

} // namespace testsupport
