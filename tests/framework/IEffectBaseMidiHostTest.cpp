/*
 * Tests how IEffectBase identifies its host from a name and version, and how it passes MIDI
 * messages on. MidiEffect overrides SendMidiMsg, so each test can check which notes reached the
 * plug-in and what happens when one is refused.
 */
#include "framework/IMidiMsg.h"
#include "tests/framework/TestEffect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the notes it is asked to send and refuses note 13.
class MidiEffect : public TestEffect {
public:
    MidiEffect() : TestEffect("2-2-0") {}
    // The note is recorded before the refusal is decided, so mSent lists every attempt, including
    // the refused note 13.
    bool SendMidiMsg(IMidiMsg* msg) override {
        mSent.push_back(msg->NoteNumber());
        return msg->NoteNumber() != 13;
    }
    std::vector<int> mSent;
};

TEST(IEffectBase, SetHostIdentifiesTheHost) {
    TestEffect plug("2-2-0");
    plug.SetHost("Logic Pro X", 0x000A0400);
    EXPECT_EQ(plug.GetHost(), kHostLogic);
    EXPECT_EQ(plug.GetHostVersion(), 0x000A0400);
    // A null name gives kHostUnknown.
    plug.SetHost(nullptr, 0);
    EXPECT_EQ(plug.GetHost(), kHostUnknown);
    // A name that SetHost does not recognise also gives kHostUnknown, whatever the version.
    plug.SetHost("Bitwig Studio", 5);
    EXPECT_EQ(plug.GetHost(), kHostUnknown);
}

TEST(IEffectBase, MidiMessagesReachSendMidiMsg) {
    MidiEffect plug;
    IMidiMsg msgs[3];
    msgs[0].MakeNoteOnMsg(60, 100, 0);
    msgs[1].MakeNoteOnMsg(13, 100, 1);
    msgs[2].MakeNoteOffMsg(60, 2);
    // Every message is sent, in order, even after a refused one.
    EXPECT_FALSE(plug.SendMidiMsgs(msgs, 3));
    EXPECT_EQ(plug.mSent, (std::vector<int>{60, 13, 60}));
    EXPECT_TRUE(plug.SendMidiMsgs(msgs, 1));
    // A null array is reported as success, whatever the count.
    EXPECT_TRUE(plug.SendMidiMsgs(nullptr, 4));

    plug.mSent.clear();
    // ProcessMidiMsg forwards the message to SendMidiMsg, so the note-off's 60 is recorded once.
    plug.ProcessMidiMsg(&msgs[2]);
    EXPECT_EQ(plug.mSent, (std::vector<int>{60}));
}

} // namespace
