/*
 * Tests the MIDI message record end to end. The makers fill status, data bytes and offset,
 * clearing earlier contents and clamping inputs out of range, and the readers decode a field only
 * when the status kind matches. Other tests check the pitch wheel's 14-bit encoding, Clear, and
 * the names StatusMsgName gives each kind number.
 */
#include "framework/IMidiMsg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(IMidiMsg, NoteMessagesRoundTrip) {
    struct Case {
        // The extremes are note 0 and 127, velocity 0 and 127, offset 511 and channel 15.
        int note, velocity, offset, channel;
    } cases[] = {{60, 100, 0, 0}, {0, 1, 511, 15}, {127, 127, 7, 9}, {64, 0, 3, 2}};
    for (const Case& c : cases) {
        IMidiMsg on;
        on.MakeNoteOnMsg(c.note, c.velocity, c.offset, c.channel);
        EXPECT_EQ(on.StatusMsg(), IMidiMsg::kNoteOn); // velocity 0 included
        // The status byte is the kind's high nibble joined with the channel in the low nibble.
        EXPECT_EQ(on.mStatus, 0x90 | c.channel);
        EXPECT_EQ(on.Channel(), c.channel);
        EXPECT_EQ(on.NoteNumber(), c.note);
        EXPECT_EQ(on.Velocity(), c.velocity);
        EXPECT_EQ(on.mOffset, c.offset);

        IMidiMsg off = on; // a used record: the maker clears it first
        off.MakeNoteOffMsg(c.note, c.offset, c.channel);
        EXPECT_EQ(off.StatusMsg(), IMidiMsg::kNoteOff);
        EXPECT_EQ(off.mStatus, 0x80 | c.channel);
        EXPECT_EQ(off.NoteNumber(), c.note);
        // A note off is made with velocity 0 whatever the note on carried.
        EXPECT_EQ(off.Velocity(), 0);
        EXPECT_EQ(off.mOffset, c.offset);
    }
}

TEST(IMidiMsg, MakersKeepStatusAndDataBytesValid) {
    IMidiMsg msg;
    // Channel 17 would otherwise turn a note on into a control change, a
    // note of 200 would set the status bit of a data byte.
    msg.MakeNoteOnMsg(200, -5, 0, 0x2F);
    // Each input is held to its range: channel 0x2F reads as 15, note 200 as 127 and velocity -5
    // as 0.
    EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOn);
    EXPECT_EQ(msg.Channel(), 15);
    EXPECT_EQ(msg.NoteNumber(), 127);
    EXPECT_EQ(msg.Velocity(), 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int data2;
    } controls[] = {{0.0, 0}, {0.5, 63}, {1.0, 127}, {7.0, 127}, {-1.0, 0}, {nan, 0}};
    // The value scales by 127 and drops the fraction, so 0.5 gives 63. 7 clamps to 127, and -1 and
    // NaN give 0. ControlChange reads data 2 / 127 only for the controller index it was asked
    // about.
    for (const Case& c : controls) {
        msg.MakeControlChangeMsg(7, c.value, 3);
        EXPECT_EQ(msg.mStatus, 0xB3);
        EXPECT_EQ(msg.ControlChangeIdx(), 7);
        EXPECT_EQ(msg.mData2, c.data2) << c.value;
        EXPECT_DOUBLE_EQ(msg.ControlChange(7), c.data2 / 127.0);
        // Any other controller index reads -1.
        EXPECT_EQ(msg.ControlChange(8), -1.0);
    }
}

TEST(IMidiMsg, PitchWheel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int data1, data2;
        // The wheel is 8192 + value × 8192, held to 0..16383, with the low 7 bits in data 1 and
        // the high 7 bits in data 2. For 0.5 that is 12288, which gives data 1 = 0 and data 2 = 96
        // (0x60). 1.0 gives 16384 and clamps to 16383, so the top reads just under 1. NaN gives
        // the centre.
        double read;
    } cases[] = {
        {0.0, 0x00, 0x40, 0.0},
        {1.0, 0x7F, 0x7F, 16383 / 8192.0 - 1.0},
        {-1.0, 0x00, 0x00, -1.0},
        {0.5, 0x00, 0x60, 0.5},
        {1e300, 0x7F, 0x7F, 16383 / 8192.0 - 1.0},
        {-1e300, 0x00, 0x00, -1.0},
        {nan, 0x00, 0x40, 0.0},
    };
    for (const Case& c : cases) {
        IMidiMsg msg;
        // The maker must reset the offset, so a stale 99 is planted first.
        msg.mOffset = 99;
        msg.MakePitchWheelMsg(c.value, 2);
        EXPECT_EQ(msg.mStatus, 0xE2);
        EXPECT_EQ(msg.mOffset, 0);
        EXPECT_EQ(msg.mData1, c.data1) << c.value;
        EXPECT_EQ(msg.mData2, c.data2) << c.value;
        EXPECT_DOUBLE_EQ(msg.PitchWheel(), c.read);
    }
}

TEST(IMidiMsg, ReadersAnswerOnlyForTheirKind) {
    // data 1 = 11, data 2 = 22 throughout; -1 (0.0 for the pitch wheel)
    // where the kind does not match.
    struct Case {
        // The high nibble of the status picks the kind, and anything below 0x80 or from 0xF0 up is
        // none. Note number and velocity read for note off and note on only. The pitch wheel
        // decodes (data 1 + 128 × data 2 - 8192) / 8192, which for 0xE4 is (11 + 2816 - 8192) /
        // 8192.
        uint8_t status;
        IMidiMsg::EStatusMsg kind;
        int note, velocity, poly, channelPressure, program;
        double pitch, control11;
    } cases[] = {
        {0x00, IMidiMsg::kNone, -1, -1, -1, -1, -1, 0.0, -1.0},
        {0x7F, IMidiMsg::kNone, -1, -1, -1, -1, -1, 0.0, -1.0},
        {0x85, IMidiMsg::kNoteOff, 11, 22, -1, -1, -1, 0.0, -1.0},
        {0x9F, IMidiMsg::kNoteOn, 11, 22, -1, -1, -1, 0.0, -1.0},
        {0xA3, IMidiMsg::kPolyAftertouch, 11, -1, 22, -1, -1, 0.0, -1.0},
        {0xB0, IMidiMsg::kControlChange, -1, -1, -1, -1, -1, 0.0, 22 / 127.0},
        {0xC1, IMidiMsg::kProgramChange, -1, -1, -1, -1, 11, 0.0, -1.0},
        {0xD2, IMidiMsg::kChannelAftertouch, -1, -1, -1, 11, -1, 0.0, -1.0},
        {0xE4, IMidiMsg::kPitchWheel, -1, -1, -1, -1, -1, (11 + 128 * 22 - 8192) / 8192.0, -1.0},
        {0xF0, IMidiMsg::kNone, -1, -1, -1, -1, -1, 0.0, -1.0},
        {0xFF, IMidiMsg::kNone, -1, -1, -1, -1, -1, 0.0, -1.0},
    };
    for (const Case& c : cases) {
        IMidiMsg msg;
        msg.mStatus = c.status;
        msg.mData1 = 11;
        msg.mData2 = 22;
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(msg.StatusMsg(), c.kind);
        EXPECT_EQ(msg.NoteNumber(), c.note);
        EXPECT_EQ(msg.Velocity(), c.velocity);
        EXPECT_EQ(msg.PolyAftertouch(), c.poly);
        EXPECT_EQ(msg.ChannelAftertouch(), c.channelPressure);
        EXPECT_EQ(msg.Program(), c.program);
        EXPECT_DOUBLE_EQ(msg.PitchWheel(), c.pitch);
        EXPECT_DOUBLE_EQ(msg.ControlChange(11), c.control11);
    }
}

TEST(IMidiMsg, ClearAndStatusNames) {
    IMidiMsg msg;
    msg.MakeNoteOnMsg(60, 100, 12, 3);
    msg.Clear();
    // Clear zeroes offset, status and both data bytes.
    EXPECT_EQ(msg.mOffset, 0);
    EXPECT_EQ(msg.mStatus, 0);
    EXPECT_EQ(msg.mData1, 0);
    EXPECT_EQ(msg.mData2, 0);

    const char* const names[] = {
        "none",       "unknown",       "unknown",       "unknown",           "unknown",
        "unknown",    "unknown",       "unknown",       "noteoff",           "noteon",
        "aftertouch", "controlchange", "programchange", "channelaftertouch", "pitchwheel",
        "unknown"};
    // Only kind numbers 0 and 8 through 14 have their own names, and every other number, -1
    // included, is "unknown".
    for (int kind = 0; kind < 16; ++kind) EXPECT_STREQ(IMidiMsg::StatusMsgName(kind), names[kind]);
    EXPECT_STREQ(IMidiMsg::StatusMsgName(-1), "unknown");
}

} // namespace
