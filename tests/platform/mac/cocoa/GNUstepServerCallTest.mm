// The editor's calls that reach GNUstep's pasteboard server, made after the
// server went away under an open connection (GNUstep then raises on the
// broken connection): each gives its sound answer and nothing it raised
// reaches the host. Each case runs in a fresh process whose pasteboard
// server is its own (tests/support/GNUstepSandbox.h), which the case ends.
#include "platform/mac/cocoa/IGraphicsCocoa.h"
#include "platform/mac/cocoa/IGraphicsMac.h"

#include "framework/IParam.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"
#include "tests/support/GNUstepSandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <unistd.h>

using namespace cocoatest;

namespace {

// The editor open in a host window.
struct OpenEditor {
    EditorUnit unit{true};
    NSWindow* window = MakeHostWindow(kWidth, kHeight);
    NSView* view = nil;
    int ReadoutX() const { return (unit.Layout().readout.L + unit.Layout().readout.R) / 2; }
    int ReadoutY() const { return (unit.Layout().readout.T + unit.Layout().readout.B) / 2; }
};

// Puts a string on the clipboard, which connects this process to the
// pasteboard server (launching it).
void ConnectToThePasteboardServer() {
    NSPasteboard* board = [NSPasteboard generalPasteboard];
    [board declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:nil];
    ASSERT_TRUE([board setString:@"before" forType:NSStringPboardType]);
}

// Ends the pasteboard server and waits for it to be gone, without running
// the run loop (which would let GNUstep notice the connection's end before
// the next call does).
void EndThePasteboardServer() {
    const std::vector<int> servers = testsupport::GNUstepSandbox::Servers("gpbs");
    ASSERT_EQ(servers.size(), 1u);
    ASSERT_EQ(kill(servers[0], SIGKILL), 0);
    for (int waited = 0; !testsupport::GNUstepSandbox::Servers("gpbs").empty(); waited += 10) {
        ASSERT_LT(waited, 20000) << "the pasteboard server does not end";
        usleep(10000);
    }
}

TEST(GNUstepServerCallTest, ABrokenServerConnectionNeverReachesTheHost) {
    if (!testsupport::GNUstepSandbox::Active())
        GTEST_SKIP() << "this program has no pasteboard server of its own to end";
    const struct {
        const char* what;
        bool endFirst; // the server ends before the call (else the call ends it)
        std::function<void(OpenEditor&)> call;
    } cases[] = {
        {"clipboard read", true,
         [](OpenEditor& editor) {
             KIT_String text("before");
             EXPECT_FALSE(editor.unit.Graphics()->GetTextFromClipboard(text));
             EXPECT_STREQ(text.Get(), "");
         }},
        {"file prompt", false,
         [](OpenEditor& editor) {
             // The server ends while the panel is open.
             bool ended = false;
             ModalAnswerer answerer([&ended](NSWindow* panel) {
                 if (![panel isKindOfClass:[NSSavePanel class]]) return false;
                 if (!ended) {
                     EndThePasteboardServer();
                     ended = true;
                     return false;
                 }
                 [(NSSavePanel*)panel cancel:nil];
                 return true;
             });
             KIT_String file("take.wav");
             KIT_String dir("/tmp");
             editor.unit.Graphics()->PromptForFile(&file, 0, &dir, "wav");
             EXPECT_STREQ(file.Get(), "");
         }},
        {"value prompt opened, then removed with the view", true,
         [](OpenEditor& editor) {
             IParam* vocal = editor.unit.Plug()->GetParam(0);
             const double before = vocal->Value();
             PostMouse(editor.window, NSRightMouseDown, editor.ReadoutX(), editor.ReadoutY(),
                       kHeight);
             PostMouse(editor.window, NSRightMouseUp, editor.ReadoutX(), editor.ReadoutY(),
                       kHeight);
             PostKey(editor.window, @"3", 12);
             [editor.view removeFromSuperview];
             editor.view = nil;
             Pump(0.05);
             EXPECT_EQ(vocal->Value(), before);
             EXPECT_EQ(editor.unit.Graphics()->mCloses, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess(
            [&c] {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                ASSERT_TRUE(Start());
                {
                    OpenEditor editor;
                    ASSERT_NE(editor.unit.Graphics(), nullptr);
                    editor.view = static_cast<NSView*>(
                        editor.unit.Graphics()->OpenWindow([editor.window contentView]));
                    ASSERT_NE(editor.view, nil);
                    Pump(0.1);
                    ConnectToThePasteboardServer();
                    if (c.endFirst) EndThePasteboardServer();
                    bool raised = false;
                    try {
                        c.call(editor);
                    } catch (...) {
                        raised = true;
                    }
                    EXPECT_FALSE(raised) << "an exception left the editor's call";
                    [editor.view removeFromSuperview];
                    [editor.window close];
                }
                [pool release];
            },
            // GNUstep logs the broken connection itself.
            ::testing::_);
    }
}

} // namespace
