#pragma once
// Parameter and property change notifications from a unit to its host. The
// stand-in records every notification (the most recent kAUEventRecordLimit),
// so that a host or a test can read the gestures and values a unit sent.
#include <AudioUnit/AUComponent.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AudioUnitParameter {
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
} AudioUnitParameter;

typedef struct AudioUnitProperty {
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
} AudioUnitProperty;

typedef UInt32 AudioUnitEventType;
enum {
    kAudioUnitEvent_ParameterValueChange = 0,
    kAudioUnitEvent_BeginParameterChangeGesture = 1,
    kAudioUnitEvent_EndParameterChangeGesture = 2,
    kAudioUnitEvent_PropertyChange = 3,
};

typedef struct AudioUnitEvent {
    AudioUnitEventType mEventType;
    union {
        AudioUnitParameter mParameter; // the three parameter events
        AudioUnitProperty mProperty;   // kAudioUnitEvent_PropertyChange
    } mArgument;
} AudioUnitEvent;

typedef struct AUEventListenerCompat* AUEventListenerRef;

enum { kAUEventRecordLimit = 4096 };

// [any thread] Records the event; the listener and object are not used.
// paramErr for a null event.
OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject,
                               const AudioUnitEvent* event);

// [any thread] The recorded events, oldest first.
CFIndex AUEventListenerCompatRecordCount(void);
// False when index is out of range.
Boolean AUEventListenerCompatRecordAt(CFIndex index, AudioUnitEvent* event);
void AUEventListenerCompatClearRecord(void);

#ifdef __cplusplus
}
#endif
