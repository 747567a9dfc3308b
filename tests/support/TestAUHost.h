#pragma once
// What a test host hands an Audio Unit: stream formats, time stamps and a
// bundle folder known by its identifier.
#include "tests/support/TempFolder.h"

#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <string>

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
