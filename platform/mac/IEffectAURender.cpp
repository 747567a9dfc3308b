// IEffectAU: the render road.
#include "platform/mac/IEffectAU.h"

#include "framework/Trace.h"

// Every call is traced and answered with kAudioUnitErr_InvalidPropertyValue; no flag, time stamp
// or buffer is read or written.
OSStatus IEffectAU::RenderProc(void* plug, AudioUnitRenderActionFlags* flags,
                               const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                               AudioBufferList* bufferList) {
    FW_TRACE();
    return kAudioUnitErr_InvalidPropertyValue;
}
