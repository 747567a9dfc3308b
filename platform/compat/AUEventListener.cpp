// AudioToolbox's event notification, recorded for hosts and tests.
#include <AudioToolbox/AudioUnitUtilities.h>

#include <deque>
#include <mutex>

// Fails the build when either record's size differs, since each event is copied whole, by value,
// into the record.
static_assert(sizeof(AudioUnitParameter) == 24 && sizeof(AudioUnitEvent) == 32, "event records");

namespace {

struct EventRecord {
    std::mutex mutex;
    std::deque<AudioUnitEvent> events; // at most kAUEventRecordLimit
};

EventRecord& TheRecord() {
    // Never deleted, so notifications arriving during static destruction at exit still find a live
    // record.
    static EventRecord* record = new EventRecord; // lives as long as the process
    return *record;
}

} // namespace

// The listener and object arguments are ignored; a null event returns paramErr and records
// nothing.
OSStatus AUEventListenerNotify(AUEventListenerRef, void*, const AudioUnitEvent* event) {
    if (!event) return paramErr;
    EventRecord& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // When full, the oldest event is dropped first, so the record keeps the newest
    // kAUEventRecordLimit events in arrival order.
    if (record.events.size() >= kAUEventRecordLimit) record.events.pop_front();
    record.events.push_back(*event);
    return noErr;
}

CFIndex AUEventListenerCompatRecordCount(void) {
    EventRecord& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return static_cast<CFIndex>(record.events.size());
}

Boolean AUEventListenerCompatRecordAt(CFIndex index, AudioUnitEvent* event) {
    EventRecord& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    // The bounds check runs under the same lock as the copy, so a concurrent clear cannot leave
    // index past the end.
    if (!event || index < 0 || index >= static_cast<CFIndex>(record.events.size())) return false;
    *event = record.events[static_cast<size_t>(index)];
    return true;
}

void AUEventListenerCompatClearRecord(void) {
    EventRecord& record = TheRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.events.clear();
}
