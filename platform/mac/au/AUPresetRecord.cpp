/*
 * Implements preset records and the CFArray callbacks that manage them. AUPresetRecordCreate gives
 * a record with a private copy of the name and a count of 1; the array's retain and release then
 * move the record's count and the name's CoreFoundation count together, so the name's last release
 * comes with the release that frees the record.
 */
#include "platform/mac/au/AUPresetRecord.h"

#include "framework/Trace.h"

namespace {

AUPresetRecord* Record(const void* value) {
    return static_cast<AUPresetRecord*>(const_cast<void*>(value));
}

// A null element is passed through untouched.
const void* RetainPreset(CFAllocatorRef, const void* value) {
    FW_TRACE();
    AUPresetRecord* record = Record(value);
    if (!record) return value;
    if (record->mAUPreset.presetName) CFRetain(record->mAUPreset.presetName);
    ++record->mRetainCount;
    return value;
}

void ReleasePreset(CFAllocatorRef, const void* value) {
    FW_TRACE();
    AUPresetRecord* record = Record(value);
    // Null, or a count already at zero, changes nothing.
    if (!record || record->mRetainCount <= 0) return;
    if (record->mAUPreset.presetName) CFRelease(record->mAUPreset.presetName);
    // Trace: created at 1 with the name copy held once; an array retain makes both 2; two releases
    // bring both to 0, the second freeing the record.
    if (--record->mRetainCount > 0) return;
    record->mAUPreset.presetName = nullptr;
    record->mAUPreset.presetNumber = 0;
    // Freed with the allocator stored at creation.
    CFAllocatorDeallocate(record->mAllocator, record);
}

CFStringRef DescribePreset(const void* value) {
    FW_TRACE();
    const AUPresetRecord* record = Record(value);
    if (!record) return nullptr;
    return CFStringCreateWithFormat(
        kCFAllocatorDefault, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"),
        static_cast<int>(record->mAUPreset.presetNumber), record->mAUPreset.presetName);
}

Boolean EqualPresets(const void* a, const void* b) {
    FW_TRACE();
    const AUPresetRecord* x = Record(a);
    const AUPresetRecord* y = Record(b);
    // Two nulls are equal; a null and a record never are.
    if (!x || !y) return x == y;
    if (x->mAUPreset.presetNumber != y->mAUPreset.presetNumber) return false;
    const CFStringRef nx = x->mAUPreset.presetName;
    const CFStringRef ny = y->mAUPreset.presetName;
    if (!nx || !ny) return nx == ny;
    // Flags 0: names must match exactly, case included.
    return CFStringCompare(nx, ny, 0) == kCFCompareEqualTo;
}

} // namespace

// Version 0, then retain, release, copyDescription and equal, in CFArrayCallBacks order.
const CFArrayCallBacks kAUPresetArrayCallBacks = {0, RetainPreset, ReleasePreset, DescribePreset,
                                                  EqualPresets};

AUPresetRecord* AUPresetRecordCreate(CFAllocatorRef allocator, SInt32 number, CFStringRef name) {
    FW_TRACE();
    // Hint 0; the block is not zeroed, so every field is written below.
    void* block = CFAllocatorAllocate(allocator, sizeof(AUPresetRecord), 0);
    if (!block) return nullptr;
    AUPresetRecord* record = static_cast<AUPresetRecord*>(block);
    record->mAUPreset.presetNumber = number;
    record->mAUPreset.presetName = name ? CFStringCreateCopy(allocator, name) : nullptr;
    record->mAllocator = allocator;
    record->mRetainCount = 1;
    return record;
}
