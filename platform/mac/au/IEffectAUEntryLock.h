#pragma once
// IEffectAU's lock for one entry from the host (a selector, a render, a
// parameter call): the plug-in mutex for the entry's run, and the property
// notices noted meanwhile told after it.
#include "platform/mac/au/IEffectAU.h"

#include <algorithm>

// Holds the plug-in mutex for one entry from the host. When the outermost
// entry of this unit on the holding thread ends, the listeners of what it
// noted are told, with the mutex released by it.
class IEffectAU::EntryLock {
public:
    explicit EntryLock(IEffectAU* plug) : mPlug(plug) {
        mPlug->GetMutex()->Lock();
        ++mPlug->mEntryDepth;
    }
    // Told after the unlock: a listener may call into another unit.
    ~EntryLock() {
        PendingNotice notices[kMaxPendingNotices];
        int n = 0;
        bool overflowed = false;
        if (--mPlug->mEntryDepth == 0) {
            n = mPlug->mNPendingNotices;
            std::copy_n(mPlug->mPendingNotices, n, notices);
            mPlug->mNPendingNotices = 0;
            overflowed = mPlug->mNoticesOverflowed;
            mPlug->mNoticesOverflowed = false;
        }
        mPlug->GetMutex()->Unlock();
        for (int i = 0; i < n; ++i)
            mPlug->CallPropertyListeners(notices[i].mPropID, notices[i].mScope);
        // The notices past the array came after those in it.
        if (overflowed) mPlug->CallOverflowedListeners();
    }
    EntryLock(const EntryLock&) = delete;
    EntryLock& operator=(const EntryLock&) = delete;

private:
    IEffectAU* mPlug;
};
