#pragma once
// Reference-counted factory preset records for the FactoryPresets array. A
// record starts with Apple's AUPreset {number, name}, so a host reads each
// array element as an AUPreset; the array's callbacks retain and release the
// record and its name.
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

struct AUPresetRecord {
    AUPreset mAUPreset;        // first: what the host reads
    CFAllocatorRef mAllocator; // the allocator that made this record
    int64_t mRetainCount;      // 1 at creation
};

// [any thread] A new record with a copy of name (null: no name) and retain
// count 1; null when it cannot be allocated.
AUPresetRecord* AUPresetRecordCreate(CFAllocatorRef allocator, SInt32 number, CFStringRef name);

// The callbacks of an array of records: retain, release, description
// ("AUPreset:\npreset number = N\npreset name = NAME") and equality (same
// number, equal names).
extern const CFArrayCallBacks kAUPresetArrayCallBacks;
