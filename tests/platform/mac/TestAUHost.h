#pragma once
// What a test host hands an Audio Unit: stream formats and time stamps.
#include <AudioUnit/AudioUnit.h>

namespace testau {

// 32-bit float, packed, non-interleaved linear PCM of channels channels.
inline AudioStreamBasicDescription FloatFormat(UInt32 channels, double rate = 44100.0) {
    AudioStreamBasicDescription format = {};
    format.mSampleRate = rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}

// A time stamp carrying sample time t only.
inline AudioTimeStamp SampleTime(double t) {
    AudioTimeStamp stamp = {};
    stamp.mSampleTime = t;
    stamp.mFlags = kAudioTimeStampSampleTimeValid;
    return stamp;
}

} // namespace testau
