/*
 * Builds and reads short MIDI channel messages in one status byte and two data bytes. Each maker
 * clears the record, then writes a status built from kind and channel plus clamped data. Each
 * reader first checks the kind through StatusMsg and gives a sentinel for any other kind.
 */
#include "framework/IMidiMsg.h"

#include <algorithm>
#include <cmath>

namespace {

// Data bytes keep bit 7 clear, so 200 is written as 127 and -5 as 0.
uint8_t DataByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 127));
}

// value clamped into [lo, hi], NaN to fallback, so that the integer
// conversions after it are defined.
double Bounded(double value, double lo, double hi, double fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

// Example: kNoteOn with channel 17 keeps only its low bits, giving 0x91.
uint8_t StatusByte(IMidiMsg::EStatusMsg kind, int channel) {
    return static_cast<uint8_t>((kind << 4) | (channel & 0x0F));
}

} // namespace

void IMidiMsg::Clear() {
    mOffset = 0;
    mStatus = mData1 = mData2 = 0;
}

void IMidiMsg::MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel) {
    // Clearing first leaves every byte a maker does not set at zero.
    Clear();
    mStatus = StatusByte(kNoteOn, channel);
    mData1 = DataByte(noteNumber);
    mData2 = DataByte(velocity);
    mOffset = offset;
}

void IMidiMsg::MakeNoteOffMsg(int noteNumber, int offset, int channel) {
    Clear();
    mStatus = StatusByte(kNoteOff, channel);
    mData1 = DataByte(noteNumber);
    // mData2 stays 0, so Velocity reads 0 for a note off built here.
    mOffset = offset;
}

void IMidiMsg::MakePitchWheelMsg(double value, int channel) {
    Clear();
    mStatus = StatusByte(kPitchWheel, channel);
    // Example: 0.5 gives 4096 + 8192 = 12288, so mData1 = 0 and mData2 = 96. The value 1.0 gives
    // 16384, which is clamped to 16383.
    const int i =
        std::clamp(static_cast<int>(Bounded(value, -1.0, 1.0, 0.0) * 8192.0) + 8192, 0, 16383);
    mData1 = static_cast<uint8_t>(i & 0x7F);
    mData2 = static_cast<uint8_t>(i >> 7);
}

void IMidiMsg::MakeControlChangeMsg(int controller, double value, int channel) {
    Clear();
    mStatus = StatusByte(kControlChange, channel);
    mData1 = DataByte(controller);
    // The product is truncated, so 0.5 becomes 63 and only 1.0 reaches 127.
    mData2 = DataByte(static_cast<int>(Bounded(value, 0.0, 1.0, 0.0) * 127.0));
}

IMidiMsg::EStatusMsg IMidiMsg::StatusMsg() const {
    // Bytes below 0x80 are data bytes and 0xF0 and up are system messages, so neither counts as a
    // channel kind.
    if (mStatus < 0x80 || mStatus >= 0xF0) return kNone;
    return static_cast<EStatusMsg>(mStatus >> 4);
}

int IMidiMsg::NoteNumber() const {
    const EStatusMsg kind = StatusMsg();
    return kind == kNoteOff || kind == kNoteOn || kind == kPolyAftertouch ? mData1 : -1;
}

int IMidiMsg::Velocity() const {
    const EStatusMsg kind = StatusMsg();
    return kind == kNoteOff || kind == kNoteOn ? mData2 : -1;
}

int IMidiMsg::PolyAftertouch() const {
    return StatusMsg() == kPolyAftertouch ? mData2 : -1;
}

int IMidiMsg::ChannelAftertouch() const {
    return StatusMsg() == kChannelAftertouch ? mData1 : -1;
}

int IMidiMsg::Program() const {
    return StatusMsg() == kProgramChange ? mData1 : -1;
}

double IMidiMsg::PitchWheel() const {
    if (StatusMsg() != kPitchWheel) return 0.0;
    // Example: mData1 0 and mData2 64 give 0.0. The top, 127 + 128 * 127 = 16383, gives 8191 /
    // 8192, just under 1.
    return (mData1 + 128 * mData2 - 8192) / 8192.0;
}

double IMidiMsg::ControlChange(int controller) const {
    // A change of another controller also gives -1.0, so callers can ask per controller.
    if (StatusMsg() != kControlChange || mData1 != controller) return -1.0;
    return mData2 / 127.0;
}

// Takes an int, so any number, even one outside the enum, maps to a name.
const char* IMidiMsg::StatusMsgName(int kind) {
    switch (kind) {
    case kNone:
        return "none";
    case kNoteOff:
        return "noteoff";
    case kNoteOn:
        return "noteon";
    case kPolyAftertouch:
        return "aftertouch";
    case kControlChange:
        return "controlchange";
    case kProgramChange:
        return "programchange";
    case kChannelAftertouch:
        return "channelaftertouch";
    case kPitchWheel:
        return "pitchwheel";
    default:
        return "unknown";
    }
}
