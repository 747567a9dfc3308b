/*
 * Checks the event-listener compatibility record, which keeps only the most recent
 * kAUEventRecordLimit notified events. Indexing starts at the oldest one kept, indices outside the
 * range are refused, a null event returns paramErr, and clearing empties the record.
 */
#include <AudioToolbox/AudioUnitUtilities.h>

#include <gtest/gtest.h>

namespace {

TEST(AUEventListener, RecordsTheMostRecentEvents) {
    AUEventListenerCompatClearRecord();
    AudioUnitEvent event = {};
    for (int i = 0; i < kAUEventRecordLimit + 5; ++i) {
        event.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(i);
        EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
    }
    ASSERT_EQ(AUEventListenerCompatRecordCount(), kAUEventRecordLimit);
    AudioUnitEvent oldest;
    ASSERT_TRUE(AUEventListenerCompatRecordAt(0, &oldest));
    // Parameter IDs 0 to 4 were pushed out by the five events past the limit, so the oldest kept
    // is 5.
    EXPECT_EQ(oldest.mArgument.mParameter.mParameterID, 5u);
    EXPECT_FALSE(AUEventListenerCompatRecordAt(kAUEventRecordLimit, &oldest));
    EXPECT_FALSE(AUEventListenerCompatRecordAt(-1, &oldest));
    EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, nullptr), paramErr);
    AUEventListenerCompatClearRecord();
    EXPECT_EQ(AUEventListenerCompatRecordCount(), 0);
}

} // namespace
