/*
 * Drives one opened component instance through host calls. Open fills mUnit, ReadParameters and
 * DisplayValue query it, SetParameter finds a parameter by name or id, and SaveState and LoadState
 * move the class-info state through AUPresetFile. Render sets formats, block size and the input
 * callback through SetFormats, initialises the unit and loops block by block: it reads a block
 * into an Input that mInput points at, calls AudioUnitRender, which pulls that block through
 * SupplyInput, and writes the latency-shifted output. mInput is set only around the loop, and an
 * initialised unit is uninitialised on every exit from it.
 */
#include "tools/host/AUHostUnit.h"

#include "tools/host/AUPresetFile.h"
#include "tools/host/CFText.h"
#include "tools/host/OutputFile.h"
#include "tools/host/SoundFileReader.h"
#include "tools/host/SoundFileWriter.h"
#include "tools/host/ToolSignals.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The status in decimal after "status ", for messages that put it inside parentheses.
std::string Status(OSStatus status) {
    return "status " + std::to_string(status);
}

// What a refused open's status says, after a colon; empty when it says
// nothing more. The component writes which of its files failed to standard
// error.
std::string OpenFailureReason(OSStatus status) {
    switch (status) {
    case fnfErr:
        return ": a file it needs is missing or cannot be read";
    case kAudioUnitErr_InvalidFile:
        return ": a file it needs is damaged";
    case memFullErr:
        return ": out of memory";
    // Any other status adds nothing, so the message shows only the number.
    default:
        return "";
    }
}

// An AudioBufferList of n buffers.
struct BufferList {
    // Sized as the list header plus n AudioBuffers so mBuffers can be indexed 0 .. n-1; the byte
    // vector owns the storage and starts zero-filled, so every buffer begins with null data.
    explicit BufferList(int n)
        : bytes(sizeof(AudioBufferList) + sizeof(AudioBuffer) * static_cast<size_t>(n)) {
        list()->mNumberBuffers = static_cast<UInt32>(n);
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(bytes.data()); }
    std::vector<unsigned char> bytes;
};

// done is a fraction; 0.5 fills 20 of the 40 cells and prints 50%. The leading carriage return
// redraws the bar on the same line. Render caps done at 1, which keeps width - filled from going
// negative.
void ShowProgress(double done) {
    const int width = 40;
    const int filled = static_cast<int>(done * width);
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), ' ').c_str(),
                 static_cast<int>(done * 100.0));
    std::fflush(stderr);
}

} // namespace

AUHostUnit::~AUHostUnit() {
    // Only an instance Open succeeded with is closed, since a failed Open leaves mUnit null.
    if (mUnit) CloseComponent(mUnit);
}

bool AUHostUnit::Open(Component component, std::string* error) {
    const OSErr status = OpenAComponent(component, &mUnit);
    // A call that reports success but yields no instance also fails; mUnit is cleared either way
    // so the destructor does not close it.
    if (status != noErr || !mUnit) {
        mUnit = nullptr;
        *error = "the component does not open (" + Status(status) + OpenFailureReason(status) + ")";
        return false;
    }
    return true;
}

bool AUHostUnit::ReadParameters(std::vector<Parameter>* out, std::string* error) {
    // On a failure partway, out holds the parameters read before the failing one.
    out->clear();
    UInt32 size = 0;
    Boolean writable = false;
    OSStatus status = AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_ParameterList,
                                               kAudioUnitScope_Global, 0, &size, &writable);
    if (status != noErr) {
        *error = "the component lists no parameters (" + Status(status) + ")";
        return false;
    }
    // size is in bytes, so 12 bytes give 3 ids. With no parameters the get is skipped and status
    // keeps the info call's noErr.
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    if (!ids.empty())
        status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterList,
                                      kAudioUnitScope_Global, 0, ids.data(), &size);
    if (status != noErr) {
        *error = "the component lists no parameters (" + Status(status) + ")";
        return false;
    }
    for (AudioUnitParameterID id : ids) {
        AudioUnitParameterInfo info = {};
        UInt32 infoSize = sizeof info;
        status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterInfo,
                                      kAudioUnitScope_Global, id, &info, &infoSize);
        if (status != noErr) {
            *error = "parameter " + std::to_string(id) + " has no info (" + Status(status) + ")";
            return false;
        }
        Parameter p;
        p.id = id;
        // The CF name is preferred; the fixed C string info.name is the fallback when there is
        // none or it converts to empty.
        p.name = info.cfNameString ? cftext::Utf8(info.cfNameString) : std::string(info.name);
        if (p.name.empty()) p.name = info.name;
        if (info.unitName) p.unit = cftext::Utf8(info.unitName);
        p.minValue = info.minValue;
        p.maxValue = info.maxValue;
        p.defaultValue = info.defaultValue;
        // The unit's text is released once copied, the CF name only when the component flags it
        // for release.
        if (info.unitName) CFRelease(info.unitName);
        if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
            CFRelease(info.cfNameString);
        out->push_back(p);
    }
    return true;
}

std::string AUHostUnit::DisplayValue(const Parameter& parameter) {
    // A null value asks the component for the text of the parameter's current value; the string
    // comes back in the same struct.
    AudioUnitParameterStringFromValue request = {parameter.id, nullptr, nullptr};
    UInt32 size = sizeof request;
    if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_ParameterStringFromValue,
                             kAudioUnitScope_Global, 0, &request, &size) != noErr)
        return "";
    std::string text = cftext::Utf8(request.outString);
    // The returned string is released after its UTF-8 copy is taken.
    if (request.outString) CFRelease(request.outString);
    // Text "-6.0" with unit "dB" gives "-6.0 dB"; empty text gets no unit.
    if (!parameter.unit.empty() && !text.empty()) text += " " + parameter.unit;
    return text;
}

bool AUHostUnit::SetParameter(const std::string& name, const std::string& value, std::string* error,
                              std::string* note) {
    std::vector<Parameter> parameters;
    // The list is read afresh on each call, so each --set pays for a full read.
    if (!ReadParameters(&parameters, error)) return false;
    const Parameter* found = nullptr;
    for (const Parameter& p : parameters)
        if (p.name == name || std::to_string(p.id) == name) found = &p;
    if (!found) {
        std::string names;
        // The error names every parameter that has a name, each in quotes and separated by commas.
        for (const Parameter& p : parameters)
            if (!p.name.empty()) names += (names.empty() ? "\"" : ", \"") + p.name + "\"";
        *error = "the component has no parameter \"" + name + "\" (see the info command); " +
                 (names.empty() ? "it has none with a name" : "its parameters are " + names);
        return false;
    }
    // errno is cleared so that ERANGE afterwards comes from this strtod. The checks reject an
    // empty value, one with no digits parsed, one with trailing text such as "3dB", and one out of
    // the double's range.
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (value.empty() || end == value.c_str() || *end != '\0' || errno == ERANGE) {
        *error = "\"" + value + "\" is no number for " + found->name;
        return false;
    }
    const OSStatus status = AudioUnitSetParameter(mUnit, found->id, kAudioUnitScope_Global, 0,
                                                  static_cast<AudioUnitParameterValue>(number), 0);
    if (status != noErr) {
        *error = "the component refuses " + found->name + "=" + value + " (" + Status(status) + ")";
        return false;
    }
    // The value is read back: when it differs from the float the number became, *note says what
    // the component kept. *note is left untouched when nothing changed or the read-back fails.
    AudioUnitParameterValue now = 0;
    if (AudioUnitGetParameter(mUnit, found->id, kAudioUnitScope_Global, 0, &now) == noErr &&
        now != static_cast<AudioUnitParameterValue>(number))
        *note = found->name + "=" + value + " was clamped to " + std::to_string(now);
    return true;
}

bool AUHostUnit::SaveState(const std::string& path, std::string* error) {
    // ClassInfo hands back a dictionary this method releases once it is written or not.
    CFDictionaryRef state = nullptr;
    UInt32 size = sizeof state;
    const OSStatus status = AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo,
                                                 kAudioUnitScope_Global, 0, &state, &size);
    if (status != noErr || !state) {
        *error = "the component gives no state (" + Status(status) + ")";
        return false;
    }
    // Written whole under a temporary name, or not at all.
    OutputFile file(path);
    bool ok = file.Open(error);
    // After a failed write file.NameTarget(error) runs, and the && below skips Commit after any
    // earlier failure.
    if (ok && !AUPresetFile::Write(state, file.TempPath(), error)) {
        ok = false;
        file.NameTarget(error);
    }
    // The state is released on every path past its fetch, before the commit.
    CFRelease(state);
    return ok && file.Commit(error);
}

bool AUHostUnit::LoadState(const std::string& path, std::string* error) {
    // A null result ends here; the message is left to Read.
    CFDictionaryRef state = AUPresetFile::Read(path, error);
    if (!state) return false;
    // ClassInfo takes the address of a CFTypeRef holding the dictionary, with the pointer's size.
    CFTypeRef value = state;
    const OSStatus status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo,
                                                 kAudioUnitScope_Global, 0, &value, sizeof value);
    // Released whether or not the component accepted it.
    CFRelease(state);
    if (status != noErr) {
        *error = "the component refuses the preset " + path + " (" + Status(status) +
                 "); nothing was changed";
        return false;
    }
    return true;
}

bool AUHostUnit::SetFormats(double rate, int channels, int block, std::string* error) {
    // Non-interleaved 32-bit float: each AudioBuffer carries one channel, so the byte counts are
    // per channel, 4 per frame for mono and stereo alike.
    AudioStreamBasicDescription format = {};
    format.mSampleRate = rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = sizeof(float);
    format.mChannelsPerFrame = static_cast<UInt32>(channels);
    format.mBitsPerChannel = 32;
    // The same format on input and output means channels in equal channels out and the rate is not
    // converted.
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        const OSStatus status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope,
                                                     0, &format, sizeof format);
        if (status != noErr) {
            *error = "the component refuses " + std::to_string(channels) + " channel(s) at " +
                     std::to_string(static_cast<long long>(rate)) + " Hz (" + Status(status) + ")";
            return false;
        }
    }
    // The most frames a single render may ask for, so no pull exceeds the block-sized buffers
    // Render and SupplyInput hold.
    const UInt32 frames = static_cast<UInt32>(block);
    OSStatus status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice,
                                           kAudioUnitScope_Global, 0, &frames, sizeof frames);
    if (status != noErr) {
        *error = "the component refuses blocks of " + std::to_string(block) + " frames (" +
                 Status(status) + ")";
        return false;
    }
    // SupplyInput gets this object back as refCon and reads mInput from it. Render sets all of
    // this before AudioUnitInitialize.
    const AURenderCallbackStruct callback = {&AUHostUnit::SupplyInput, this};
    status = AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback,
                                  kAudioUnitScope_Input, 0, &callback, sizeof callback);
    if (status != noErr) {
        *error = "the component takes no input callback (" + Status(status) + ")";
        return false;
    }
    return true;
}

OSStatus AUHostUnit::SupplyInput(void* refCon, AudioUnitRenderActionFlags*,
                                 const AudioTimeStamp* timeStamp, UInt32, UInt32 frames,
                                 AudioBufferList* data) {
    auto* self = static_cast<AUHostUnit*>(refCon);
    // Outside Render mInput is null, so a pull then gets an error instead of data.
    if (!self->mInput || !data || !timeStamp) return kAudioUnitErr_InvalidPropertyValue;
    const Input& in = *self->mInput;
    // The offset of the requested frames within the current block: a pull at sample time 1024 for
    // a block starting at 1024 gives 0.
    const long long start = static_cast<long long>(timeStamp->mSampleTime) - in.start;
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
        AudioBuffer& buffer = data->mBuffers[b];
        // A buffer with no data asks the host for memory; it gets zeros held in mSilence, shared
        // by every such buffer.
        if (!buffer.mData) {
            self->mSilence.assign(frames, 0.0f);
            buffer.mData = self->mSilence.data();
            buffer.mDataByteSize = frames * sizeof(float);
            continue;
        }
        float* out = static_cast<float*>(buffer.mData);
        // Buffers beyond the input's channels reuse the last one, so a mono input feeds both
        // buffers of a two-buffer pull.
        const std::vector<float>& channel =
            in.channels[std::min<size_t>(b, in.channels.size() - 1)];
        for (UInt32 i = 0; i < frames; ++i) {
            const long long at = start + i;
            // Frames before the block, or at or past input.frames, are zeros; once the length is
            // known input.frames is 0, so the latency tail is silence.
            out[i] = at >= 0 && at < in.frames ? channel[static_cast<size_t>(at)] : 0.0f;
        }
    }
    return noErr;
}

bool AUHostUnit::Render(SoundFileReader& in, SoundFileWriter& out, int block, bool progress,
                        std::string* error) {
    const int channels = in.Channels();
    if (channels < 1 || channels > 2) {
        *error = "only mono and stereo sound can be rendered";
        return false;
    }
    // The upper bound is the most the reader reads at once.
    if (block < 1 || block > SoundFileReader::kMaxBlock) {
        *error = "blocks of " + std::to_string(block) + " frames cannot be rendered";
        return false;
    }
    const double rate = in.Rate();
    if (!SetFormats(rate, channels, block, error)) return false;
    OSStatus status = AudioUnitInitialize(mUnit);
    if (status != noErr) {
        *error = "the component does not initialise (" + Status(status) + ")";
        return false;
    }
    Float64 latencySeconds = 0.0;
    UInt32 size = sizeof latencySeconds;
    if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0,
                             &latencySeconds, &size) != noErr)
        latencySeconds = 0.0;
    // Latency in whole frames, never negative: 0.01 s at 44100 Hz gives 441. A failed query counts
    // as none.
    const long long latency = std::max(0LL, std::llround(latencySeconds * rate));
    const long long expected = in.Frames(); // for the progress bar only

    Input input;
    // One block-sized buffer per channel for input, reused every block; blockOut is where the unit
    // is asked to write.
    input.channels.assign(static_cast<size_t>(channels),
                          std::vector<float>(static_cast<size_t>(block)));
    std::vector<std::vector<float>> blockOut(static_cast<size_t>(channels),
                                             std::vector<float>(static_cast<size_t>(block)));
    float* inPtrs[2] = {};
    const float* outPtrs[2] = {};
    BufferList list(channels);
    AudioTimeStamp timeStamp = {};
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    int lastShown = -1;
    // The input's length is known once a read comes back short; until then
    // every block is whole. The blocks run until the latency's worth of
    // output past the input's end has come out.
    long long length = -1; // frames of input, once known
    long long total = -1;  // length + latency
    bool ok = true;
    ToolSignals::Polling polling;
    mInput = &input;
    // Until the length is known the loop has no end test; then it stops at total.
    for (long long pos = 0; total < 0 || pos < total; pos += block) {
        if (ToolSignals::Received()) {
            *error = "interrupted";
            ok = false;
            break;
        }
        input.start = pos;
        // Stays 0 once the length is known, so later blocks render only the tail.
        input.frames = 0;
        if (length < 0) {
            for (int c = 0; c < channels; ++c)
                inPtrs[c] = input.channels[static_cast<size_t>(c)].data();
            // A negative count is taken as failure; no message is added here.
            const long long got = in.Read(inPtrs, block, error);
            if (got < 0) {
                ok = false;
                break;
            }
            input.frames = got;
            // With block 512, 1000 input frames and latency 100, the read at 512 gets 488: length
            // 1000, total 1100.
            if (got < block) {
                length = pos + got;
                total = length + latency;
                // With no latency, 1024 frames and block 512, the read at 1024 gets 0 and pos
                // equals total, so nothing more is rendered.
                if (pos >= total) break;
            }
        }
        // The whole block until total is known, then only up to total: 76 frames at pos 1024 in
        // the example above.
        const UInt32 n =
            static_cast<UInt32>(total < 0 ? block : std::min<long long>(block, total - pos));
        // Reset every block because the unit may point mData at its own memory; the output is read
        // through mData, not blockOut.
        for (int c = 0; c < channels; ++c) {
            list.list()->mBuffers[c].mNumberChannels = 1;
            list.list()->mBuffers[c].mDataByteSize = n * sizeof(float);
            list.list()->mBuffers[c].mData = blockOut[static_cast<size_t>(c)].data();
        }
        // The absolute frame of the block, which SupplyInput places against input.start.
        timeStamp.mSampleTime = static_cast<Float64>(pos);
        AudioUnitRenderActionFlags flags = 0;
        status = AudioUnitRender(mUnit, &flags, &timeStamp, 0, n, list.list());
        if (status != noErr) {
            *error = "the component fails to render at frame " + std::to_string(pos) + " (" +
                     Status(status) + ")";
            ok = false;
            break;
        }
        // Output frame pos + i is input frame pos + i - latency: those of
        // the input read so far go out.
        const long long available = length >= 0 ? length : pos + block;
        const long long first = std::max(0LL, latency - pos);
        const long long last = std::min<long long>(n, available + latency - pos);
        if (last > first) {
            for (int c = 0; c < channels; ++c)
                outPtrs[c] = static_cast<const float*>(list.list()->mBuffers[c].mData) + first;
            if (!out.Write(outPtrs, static_cast<int>(last - first), error)) {
                ok = false;
                break;
            }
        }
        // Shown only when the reader gives a positive frame count; done is capped at 1 because
        // that count may differ from what is read.
        if (progress && expected > 0) {
            const double done = std::min(1.0, (pos + n) / static_cast<double>(expected + latency));
            const int shown = static_cast<int>(100.0 * done);
            // Redrawn only when the whole percentage changes.
            if (shown != lastShown) ShowProgress(done);
            lastShown = shown;
        }
    }
    if (progress && expected > 0) std::fprintf(stderr, "\n");
    // mInput is cleared and the unit uninitialised on every loop exit, so a later Render can set
    // formats again.
    mInput = nullptr;
    AudioUnitUninitialize(mUnit);
    return ok;
}
