#pragma once
// What the editor tests share: AppKit on the program's own Xvfb with GNUstep
// servers of its own (tests/support/GNUstepSandbox.h), a host
// window at the screen's top-left corner, events posted through the
// application's queue, a test bundle folder with the editor's pictures, the
// test editor and a plug-in that counts its editor openings.
#import <AppKit/AppKit.h>

#include "framework/IGraphics.h"
#include "platform/mac/cocoa/IGraphicsMac.h"
#include "raster/RAS_IBitmap.h"
#include "tests/support/AppKitDriver.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestAU.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cocoatest {

// [main thread] Xvfb and the shared application; false when no X server
// can be had (the caller skips).
bool Start();
// Ends the program's Xvfb, when one runs.
void StopXvfb();
// Removes the shared test bundle's folder, when this process made one (a
// fresh process ends with _Exit, which skips the static's destructor).
void RemoveTestBundle();
// Writes the failed results on the standard error (where a death test's
// parent shows what its child wrote); true when there was one.
bool WriteFailures(const ::testing::TestPartResultArray& results);

// A test that needs AppKit: an autorelease pool around it, skipped when no
// X server can be had. Fixtures deriving from it return from SetUp when
// IsSkipped().
class AppKitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    NSAutoreleasePool* mPool = nil;
};

// Runs body in a fresh process of this test program (a death test of the
// re-executing style), for what must happen before Foundation's and
// AppKit's one-time set-up in a process (body makes its own autorelease
// pool). body's EXPECTs count there: the child exits 1 after a
// failure, 0 otherwise, and what it writes on its standard error must match
// written (by default: nothing). The child's own X server, if body started
// one, is ended before it exits.
template <typename Body, typename Written = decltype(::testing::IsEmpty())>
void InFreshProcess(Body body, Written written = ::testing::IsEmpty());

// Processes the application's events for seconds (timers fire meanwhile).
void Pump(double seconds);

// Processes events until condition holds or seconds have passed (the
// deadline is for a stuck test, not a wait: a busy machine only takes
// longer). Returns the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition, double seconds = 20);

// While alive, answers the application's modal windows (alerts, panels):
// every 20 ms inside any run loop mode, answer(window) is called with the
// modal window, if any, until it returns true once. A modal window still
// open after the deadline is stopped (NSModalResponseAbort-like
// NSRunAbortedResponse), so that a test fails instead of hanging.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<bool(NSWindow*)> answer, double deadline = 20);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;
    bool Answered() const;

private:
    id mTimer = nil;
    id mTarget = nil;
};

// Runs xdotool with the arguments on the program's display (it drives the
// X server's pointer, which GNUstep's menus and tool tips follow); false
// when it fails.
bool XdoTool(const std::vector<std::string>& args);

// The first view, view itself or one at any depth under it, that match
// accepts; nil when there is none.
NSView* FindView(NSView* view, const std::function<bool(NSView*)>& match);

// The first button (NSButton, any depth) under view whose title is title; nil
// when there is none.
NSButton* FindButton(NSView* view, NSString* title);

// A borderless window of w x h at the screen's top-left corner, shown.
NSWindow* MakeHostWindow(int w, int h);

// Posts a mouse event at the GUI point (x, y) of a view filling window's
// content (editor height h), then processes the queue.
void PostMouse(NSWindow* window, NSEventType type, int x, int y, int h, int clicks = 1,
               NSUInteger flags = 0);
// Posts a key down and up with the characters and X key code.
void PostKey(NSWindow* window, NSString* characters, unsigned short keyCode, NSUInteger flags = 0);

// A bundle folder "<temp>/Editor.component" with identifier kBundleID,
// holding "Resources/knob.png" (a 40 x 40 knob of kKnobFrames frames), the
// product's "blue-knob.png" and "textfield.png", and "Resources/dummy.txt";
// removed with everything in it by the destructor.
class TestBundle {
public:
    static constexpr const char* kBundleID = "org.stemvolta.editortest";
    static constexpr int kKnobFrames = 32;
    TestBundle();
    ~TestBundle();
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;
    // Removes the folder with everything in it; Ok() is false from then on.
    void Remove();
    bool Ok() const { return mOk; }
    const std::string& Path() const { return mPath; }
    const std::string& Resources() const { return mResources; }

private:
    testsupport::TempFolder mTemp{"editortest"};
    std::string mPath;
    std::string mResources;
    bool mOk = false;
};

// The test editor, 536 x 315: a dark panel, the VOCAL knob as the product
// builds it (the product's 180-frame picture bound to parameter 0, its
// caption, text field and value read-out, which prompts on a click) at
// kKnobX, kKnobY, and a version text. Returns where the knob and its
// read-out are.
constexpr int kWidth = 536;
constexpr int kHeight = 315;
constexpr int kKnobX = 34;
constexpr int kKnobY = 54;
constexpr int kKnobSize = 40; // of the generated knob.png
struct EditorLayout {
    IRECT knob;
    IRECT readout;
};
EditorLayout BuildEditor(IGraphics* graphics, IEffectBase* plug);

// The test plug-in with an editor: counts OnGUIOpen.
class EditorAU : public TestAU {
public:
    void OnGUIOpen() override { ++mGUIOpens; }
    int mGUIOpens = 0;
};

// IGraphicsMac counting the closings of an open editor.
class CountingGraphics : public IGraphicsMac {
public:
    using IGraphicsMac::IGraphicsMac;
    void CloseWindow() override {
        if (GetWindow()) ++mCloses;
        IGraphicsMac::CloseWindow();
    }
    int mCloses = 0;
};

// EditorAU registered as a component, opened and closed like a host does.
class EditorUnit {
public:
    // withEditor: the plug-in gets a CountingGraphics over the bundle.
    explicit EditorUnit(bool withEditor);
    ~EditorUnit();
    EditorUnit(const EditorUnit&) = delete;
    EditorUnit& operator=(const EditorUnit&) = delete;
    AudioUnit Unit() const { return mUnit; }
    const EditorLayout& Layout() const { return mLayout; }
    EditorAU* Plug() const;
    CountingGraphics* Graphics() const;

private:
    AudioUnit mUnit = nullptr;
    EditorLayout mLayout;
};

// An AppKit test with the test plug-in and its editor's graphics, made
// afresh for every test; derived fixtures return from SetUp when
// IsSkipped() or HasFatalFailure().
class EditorUnitTest : public AppKitTest {
protected:
    void SetUp() override;
    void TearDown() override;
    CountingGraphics* Graphics() { return mUnit->Graphics(); }
    std::unique_ptr<EditorUnit> mUnit;
};

// The screen's w x h pixels at its top-left corner (tests/support).
using testsupport::ScreenPixels;

template <typename Body, typename Written> void InFreshProcess(Body body, Written written) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::testing::TestPartResultArray results;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                    &results);
                body();
            }
            StopXvfb();
            RemoveTestBundle();
            std::_Exit(WriteFailures(results) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), written);
}

} // namespace cocoatest
