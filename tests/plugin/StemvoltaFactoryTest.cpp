// The factory as the adapter calls it: the instance info it hands over and
// the mutex that serialises constructions.
#include "plugin/StemvoltaFactory.h"

#include "framework/KIT_Mutex.h"
#include "platform/mac/IGraphicsMac.h"
#include "plugin/Stemvolta.h"
#include "tests/platform/mac/UnusedDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// No display: the plug-in and its editor's context are made without one (the
// editor's AppKit waits for the editor's opening).
class StemvoltaFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) mDisplay = display;
        setenv("DISPLAY", UnusedDisplay().c_str(), 1);
    }
    void TearDown() override {
        if (mDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", mDisplay.c_str(), 1);
    }
    std::string mDisplay;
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
    // Only the editor needs the display: without one it does not open.
    EXPECT_EQ(nullptr, graphics->OpenWindow(nullptr));
    EXPECT_FALSE(graphics->WindowIsOpen());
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
