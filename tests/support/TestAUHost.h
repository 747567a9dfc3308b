#pragma once
// What a test host hands an Audio Unit: stream formats, time stamps and a
// bundle folder known by its identifier.
#include "tests/support/TempFolder.h"

#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// A global Float64 property of unit (-1 when it cannot be read).
inline Float64 GetFloat64(AudioUnit unit, AudioUnitPropertyID id) {
    Float64 value = -1.0;
    UInt32 size = sizeof value;
    AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, &value, &size);
    return value;
}

inline OSStatus SetRate(AudioUnit unit, Float64 rate) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                                &rate, sizeof rate);
}

// A host's Latency listener (AnswerLatency, with this as its refCon) that
// answers a change by resetting the unit (to flush its delay compensation)
// or by setting the sample rate the unit already has.
struct LatencyAnswer {
    bool setsRate = false;
    int depth = 0;
    std::vector<Float64> told; // the latency read in each call, in seconds
};

inline void AnswerLatency(void* refCon, AudioUnit unit, AudioUnitPropertyID, AudioUnitScope,
                          AudioUnitElement) {
    LatencyAnswer* answer = static_cast<LatencyAnswer*>(refCon);
    answer->told.push_back(GetFloat64(unit, kAudioUnitProperty_Latency));
    // A unit that told each answer as a new change would bring us back here
    // without end; the bound turns that into a count a test sees.
    if (answer->depth >= 3) return;
    ++answer->depth;
    if (answer->setsRate)
        SetRate(unit, GetFloat64(unit, kAudioUnitProperty_SampleRate));
    else
        AudioUnitReset(unit, kAudioUnitScope_Global, 0);
    --answer->depth;
}

// A host's output buffer list of n channels (n <= 4) of frames floats each,
// owned by the host; nullData hands the unit null data pointers to fill.
struct HostOutput {
    explicit HostOutput(UInt32 n, bool nullData = false, UInt32 frames = 64) {
        list.mNumberBuffers = n;
        for (UInt32 c = 0; c < n; ++c) {
            samples[c].assign(frames, 7.0f);
            list.mBuffers[c] = {1, frames * 4, nullData ? nullptr : samples[c].data()};
        }
    }
    HostOutput(const HostOutput&) = delete;
    HostOutput& operator=(const HostOutput&) = delete;
    AudioBufferList* List() { return reinterpret_cast<AudioBufferList*>(&list); }
    const float* Data(int c) const { return static_cast<const float*>(list.mBuffers[c].mData); }

    struct {
        UInt32 mNumberBuffers;
        AudioBuffer mBuffers[4];
    } list;
    std::vector<float> samples[4];
};

// A bundle folder "<folder>/Resources/Info-gnustep.plist" with an identifier.
// Known by its identifier for the rest of the process, as every opened
// bundle is; the folder is removed at the end.
class TempBundle {
public:
    explicit TempBundle(const char* identifier) : mFolder("viewbundle") {
        if (!mFolder.Ok()) return;
        mkdir(mFolder.Path("Resources").c_str(), 0700);
        if (FILE* file = std::fopen(mFolder.Path("Resources/Info-gnustep.plist").c_str(), "w")) {
            std::fprintf(file,
                         "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                         "<key>CFBundleIdentifier</key><string>%s</string>\n</dict></plist>\n",
                         identifier);
            std::fclose(file);
        }
        CFStringRef path =
            CFStringCreateWithCString(nullptr, mFolder.Path().c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        mBundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        CFRelease(path);
    }
    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;
    bool Ok() const { return mBundle != nullptr; }
    // The opened bundle (kept open for the process); null unless Ok().
    CFBundleRef Bundle() const { return mBundle; }
    const std::string& Folder() const { return mFolder.Path(); }

private:
    testsupport::TempFolder mFolder;
    CFBundleRef mBundle = nullptr;
};

} // namespace testau
