#pragma once
// Free lists of context and object records, so that frequent font and
// bitmap changes do not allocate: at most 100 contexts and 200 objects are
// kept, more are freed. One mutex guards both lists; it is a constant-
// initialised plain mutex that is never destroyed, so the pools work from
// the first call to after exit. Once the exit handler (registered on first
// use, it calls GdiFreePools) has run, records given back are freed directly.
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"

class GdiPools {
public:
    // [any thread] A zeroed record, null when memory cannot be had.
    static GdiContext* TakeContext();
    static GdiObject* TakeObject();
    // [any thread] Keeps the record (pooled set) or frees it.
    static void GiveContext(GdiContext* record);
    static void GiveObject(GdiObject* record);
    // [any thread] Frees every pooled record.
    static void FreeAll();
    // Records currently pooled (for tests).
    static int PooledContexts();
    static int PooledObjects();

    static constexpr int kMaxContexts = 100;
    static constexpr int kMaxObjects = 200;
};
