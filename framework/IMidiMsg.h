#pragma once
// One short MIDI message with its position in the current block. The host
// adapter builds note messages from the host's note selectors and hands
// incoming events to the plug-in's ProcessMidiMsg.
// [any thread] a plain record; nothing here allocates.
#include <cstdint>

struct IMidiMsg {
    // Message kinds, the upper four bits of the status byte.
    enum EStatusMsg {
        kNone = 0,
        kNoteOff = 8,
        kNoteOn = 9,
        kPolyAftertouch = 10,
        kControlChange = 11,
        kProgramChange = 12,
        kChannelAftertouch = 13,
        kPitchWheel = 14,
    };

    int32_t mOffset = 0; // sample position within the block
    uint8_t mStatus = 0; // kind in the upper four bits, channel in the lower four
    uint8_t mData1 = 0;
    uint8_t mData2 = 0;

    // Each maker first clears every field. The channel keeps its lower four
    // bits and data values are clamped into 0..127, so a maker never writes a
    // status of another kind or a data byte with the status bit set.
    void MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel = 0);
    void MakeNoteOffMsg(int noteNumber, int offset, int channel = 0);
    // value in [-1, 1] (outside is clamped, NaN is the centre); 0 is the
    // centre, 8192.
    void MakePitchWheelMsg(double value, int channel = 0);
    // value in [0, 1] (outside is clamped, NaN is 0), stored as value * 127.
    void MakeControlChangeMsg(int controller, double value, int channel = 0);
    void Clear();

    int Channel() const { return mStatus & 0x0F; }
    // The kind (8 to 14), kNone for a status that is no channel message
    // (below 0x80, or 0xF0 and above).
    EStatusMsg StatusMsg() const;
    // Each reader below gives -1 (the double readers -1.0, PitchWheel 0.0)
    // when the message is not of its kind.
    int NoteNumber() const;        // note off, note on, poly aftertouch
    int Velocity() const;          // note off, note on
    int PolyAftertouch() const;    // poly aftertouch pressure
    int ChannelAftertouch() const; // channel aftertouch pressure
    int Program() const;           // program change
    double PitchWheel() const;     // in [-1, 1)
    int ControlChangeIdx() const { return mData1; }
    // data 2 / 127 when this is a change of controller, else -1.0.
    double ControlChange(int controller) const;

    // "noteon", "controlchange"...; "none" for 0, "unknown" for other values.
    static const char* StatusMsgName(int kind);
};
