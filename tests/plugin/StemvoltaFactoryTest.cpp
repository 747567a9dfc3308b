// The factory as the adapter calls it: the instance info it hands over and
// the mutex that serialises constructions.
#include "plugin/StemvoltaFactory.h"

#include "framework/KIT_Mutex.h"
#include "platform/mac/cocoa/IGraphicsMac.h"
#include "plugin/Stemvolta.h"
#include "tests/support/ModelFileWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnusedDisplay.h"

#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace {

// A bundle under the plug-in's identifier, opened for the process, whose
// resources are the marker file and four small models: the factory's editor
// context finds the models there, as it does in the installed bundle.
class PluginBundle : public ::testing::Environment {
public:
    void SetUp() override {
        mFolder.reset(new testsupport::TempFolder("stemvolta-factory"));
        if (!mFolder->Ok()) return;
        mDir = mFolder->Path();
        const std::string bundle = mDir + "/Stemvolta.component";
        const std::string resources = bundle + "/Resources";
        if (mkdir(bundle.c_str(), 0700) != 0 || mkdir(resources.c_str(), 0700) != 0) return;
        Write(resources + "/Info-gnustep.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "<key>CFBundleIdentifier</key>\n<string>" +
                  std::string(kStemvoltaBundleID) + "</string>\n</dict>\n</plist>\n");
        Write(resources + "/dummy.txt", "x");
        for (int k = 0; k < 4; ++k) testmodels::ConstantMaskModel(0.5f).Save(ModelPath(k));
        CFStringRef path =
            CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        mOpened = CFBundleCreate(nullptr, url) != nullptr; // kept open for the process
        CFRelease(url);
        CFRelease(path);
    }
    void TearDown() override { mFolder.reset(); }

    static std::string ModelPath(int stem) {
        return mDir + "/Stemvolta.component/Resources/dnn-model-source" + std::to_string(stem) +
               ".model";
    }
    static bool Opened() { return mOpened; }

private:
    static void Write(const std::string& path, const std::string& text) {
        if (std::FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(text.c_str(), f);
            std::fclose(f);
        }
    }
    std::unique_ptr<testsupport::TempFolder> mFolder;
    static std::string mDir;
    static bool mOpened;
};
std::string PluginBundle::mDir;
bool PluginBundle::mOpened = false;

const auto* gPluginBundle = ::testing::AddGlobalTestEnvironment(new PluginBundle);

// No display: the plug-in and its editor's context are made without one (the
// editor's AppKit waits for the editor's opening).
class StemvoltaFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) mDisplay = display;
        setenv("DISPLAY", UnusedDisplay().c_str(), 1);
        ASSERT_TRUE(PluginBundle::Opened());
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

// An instance without one of its models would open and play silence: the
// factory throws instead (the open selector makes the exception a status),
// after naming the model on standard error.
TEST_F(StemvoltaFactoryTest, AModelMissingFromTheBundleIsRefused) {
    const std::string model = PluginBundle::ModelPath(1);
    ASSERT_EQ(0, std::remove(model.c_str()));
    std::error_code error;
    testing::internal::CaptureStderr();
    try {
        delete CreatePlugInstance();
    } catch (const std::system_error& e) {
        error = e.code();
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::errc::no_such_file_or_directory, error);
    EXPECT_NE(std::string::npos, messages.find("QX Stemvolta does not open: the model " + model))
        << messages;

    ASSERT_TRUE(testmodels::ConstantMaskModel(0.5f).Save(model));
    std::unique_ptr<Stemvolta> plug(CreatePlugInstance());
    ASSERT_NE(nullptr, plug);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(plug->GetPredictor()->HasModel(k));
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
