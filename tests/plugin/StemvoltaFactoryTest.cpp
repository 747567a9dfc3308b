// The factory as the adapter calls it: the instance info it hands over and
// the mutex that serialises constructions.
#include "plugin/StemvoltaFactory.h"

#include "framework/KIT_Mutex.h"
#include "platform/mac/IGraphicsMac.h"
#include "plugin/Stemvolta.h"
#include "tests/platform/mac/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Ends the X server after the last test, so that no process outlives the
// program.
class StopXvfbAtEnd : public ::testing::Environment {
public:
    void TearDown() override { XvfbDisplay::Stop(); }
};

const auto* gStopXvfbAtEnd = ::testing::AddGlobalTestEnvironment(new StopXvfbAtEnd);

// The editor's context sets AppKit up, which needs an X server.
class StemvoltaFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbDisplay::Ensure()) GTEST_SKIP() << "no X server";
    }
};

TEST_F(StemvoltaFactoryTest, InstanceInfoNamesTheBundleAndTheViewClass) {
    std::unique_ptr<Stemvolta> plug(CreatePlugInstance());
    ASSERT_NE(nullptr, plug);
    EXPECT_STREQ("com.corvena.audiounit.stemvolta", plug->GetBundleID());
    EXPECT_STREQ("Stemvolta_View", plug->GetCocoaViewFactoryClassName());
    EXPECT_EQ(14u, std::strlen(plug->GetCocoaViewFactoryClassName()));
    // The editor's context looks the bundle up under the same identifier.
    auto* graphics = dynamic_cast<IGraphicsMac*>(plug->GetGUI());
    ASSERT_NE(nullptr, graphics);
    EXPECT_STREQ(kStemvoltaBundleID, graphics->GetBundleID());
    EXPECT_EQ(Stemvolta::kEditorWidth, graphics->Width());
    EXPECT_EQ(Stemvolta::kEditorHeight, graphics->Height());
}

TEST_F(StemvoltaFactoryTest, ConstructionsWaitForTheFactoryMutex) {
    std::unique_ptr<Stemvolta> made[2];
    std::atomic<int> done{0};
    std::thread threads[2];
    {
        KIT_Mutex::ScopedLock held(&GetFactoryMutex());
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&made, &done, i] {
                made[i].reset(CreatePlugInstance());
                ++done;
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(0, done.load()) << "a construction ran past the held factory mutex";
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(2, done.load());
    for (const auto& plug : made) {
        ASSERT_NE(nullptr, plug);
        EXPECT_STREQ(kStemvoltaBundleID, plug->GetBundleID());
        EXPECT_STREQ(kStemvoltaViewClass, plug->GetCocoaViewFactoryClassName());
    }
    EXPECT_NE(made[0]->GetGUI(), made[1]->GetGUI());
}

} // namespace
