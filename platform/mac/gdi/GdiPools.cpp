/*
 * Keeps free lists of context and object records, guarded by one mutex, so deleted records can be
 * reused. Take pops a record or mallocs one and zeroes it either way, and Give pushes a record
 * back up to a per-kind cap. Beyond that cap, or once the exit handler has run, Give frees the
 * record instead.
 */
#include "platform/mac/gdi/GdiPools.h"

#include "platform/mac/gdi/GdiLock.h"

#include <cstdlib>
#include <cstring>

namespace {

// Constant-initialised and never destroyed (see GdiPools.h).
pthread_mutex_t gMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t gRegisterOnce = PTHREAD_ONCE_INIT;
GdiContext* gContexts = nullptr;
GdiObject* gObjects = nullptr;
int gContextCount = 0;
int gObjectCount = 0;
// Once this is set, every Give frees its record, so deletions from later static destructors do not
// refill the pools after they were emptied.
bool gFreed = false;

// From here on records given back are freed directly: static destructors
// that run later may still delete fonts and contexts.
void ExitHandler() {
    {
        GdiLock lock(gMutex);
        gFreed = true;
    }
    GdiFreePools();
}

void RegisterExitHandler() {
    std::atexit(ExitHandler);
}

// Pops a record of a free list (or allocates one) and zeroes it.
template <class Record> Record* Take(Record*& list, int& count) {
    // The exit handler is registered on the first Take, so it exists as soon as any record does.
    pthread_once(&gRegisterOnce, RegisterExitHandler);
    Record* record = nullptr;
    {
        GdiLock lock(gMutex);
        if (list != nullptr) {
            record = list;
            list = record->poolNext;
            --count;
        }
    }
    // malloc and the zeroing run outside the lock, so only the list pop is serialised.
    if (record == nullptr) record = static_cast<Record*>(std::malloc(sizeof(Record)));
    if (record != nullptr) std::memset(static_cast<void*>(record), 0, sizeof(Record));
    return record;
}

template <class Record> void Give(Record* record, Record*& list, int& count, int max) {
    if (record == nullptr) return;
    {
        GdiLock lock(gMutex);
        // The pooled flag set here is what makes GdiValidContext and GdiValidObject reject stale
        // handles to this record.
        if (!gFreed && count < max) {
            record->pooled = true;
            record->poolNext = list;
            list = record;
            ++count;
            return;
        }
    }
    std::free(record);
}

template <class Record> void FreeList(Record* list) {
    while (list != nullptr) {
        Record* next = list->poolNext;
        std::free(list);
        list = next;
    }
}

} // namespace

GdiContext* GdiPools::TakeContext() {
    return Take(gContexts, gContextCount);
}

GdiObject* GdiPools::TakeObject() {
    return Take(gObjects, gObjectCount);
}

void GdiPools::GiveContext(GdiContext* record) {
    Give(record, gContexts, gContextCount, kMaxContexts);
}

void GdiPools::GiveObject(GdiObject* record) {
    Give(record, gObjects, gObjectCount, kMaxObjects);
}

// Both lists are detached under the lock and freed outside it, so a concurrent Take sees empty
// pools rather than half-freed records.
void GdiPools::FreeAll() {
    GdiContext* contexts;
    GdiObject* objects;
    {
        GdiLock lock(gMutex);
        contexts = gContexts;
        objects = gObjects;
        gContexts = nullptr;
        gObjects = nullptr;
        gContextCount = 0;
        gObjectCount = 0;
    }
    FreeList(contexts);
    FreeList(objects);
}

int GdiPools::PooledContexts() {
    GdiLock lock(gMutex);
    return gContextCount;
}

int GdiPools::PooledObjects() {
    GdiLock lock(gMutex);
    return gObjectCount;
}
