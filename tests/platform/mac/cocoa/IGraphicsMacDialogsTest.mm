// The macOS graphics context's members that need AppKit's real windows,
// answered the way a user would: the message box's alert, the file panels,
// the Carbon window bridge's child window, the clipboard, tool tips and
// opening URLs.
#include "platform/mac/cocoa/IGraphicsMac.h"

#include "framework/IControl.h"
#include "platform/mac/cocoa/CarbonWindowRef.h"
#include "platform/mac/cocoa/CustomCocoaWindow.h"
#include "platform/mac/cocoa/IGraphicsCocoa.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace cocoatest;

namespace {

class DialogsTest : public EditorUnitTest {
protected:
    void TearDown() override {
        if (mUnit && mUnit->Graphics()) mUnit->Graphics()->CloseWindow();
        mUnit.reset();
        if (mWindow) {
            [mWindow close];
            [mWindow release];
        }
        EditorUnitTest::TearDown();
    }
    // The editor opened in a host window.
    void OpenEditor() {
        mWindow = MakeHostWindow(kWidth, kHeight);
        ASSERT_NE(Graphics()->OpenWindow([mWindow contentView]), nullptr);
    }

    NSWindow* mWindow = nil;
};

// A window's reference as a host hands it on this platform: its number.
void* WindowRefOf(NSWindow* window) {
    return reinterpret_cast<void*>(static_cast<intptr_t>([window windowNumber]));
}

// Every text shown in a view tree (fields and buttons), for checking what a
// panel says.
void CollectTexts(NSView* view, NSMutableArray* out) {
    if ([view isKindOfClass:[NSControl class]] && [(NSControl*)view stringValue])
        [out addObject:[(NSControl*)view stringValue]];
    if ([view isKindOfClass:[NSButton class]]) [out addObject:[(NSButton*)view title]];
    NSArray* subviews = [view subviews];
    for (NSUInteger i = 0; i < [subviews count]; ++i) CollectTexts([subviews objectAtIndex:i], out);
}

// The alert shows the caption and the text, and answers with the number of
// the button pressed: 1 default, 7 alternate, 2 other.
TEST_F(DialogsTest, MessageBoxAnswersWithTheButtonPressed) {
    struct Case {
        int type;
        const char* button;
        int answer;
    };
    const Case cases[] = {
        {4, "Yes", 1}, {4, "No", 7},     {3, "Yes", 1}, {3, "No", 7},  {3, "Cancel", 2},
        {1, "OK", 1},  {1, "Cancel", 7}, {0, "OK", 1},  {99, "OK", 1},
    };
    for (const Case& c : cases) {
        NSMutableArray* texts = [NSMutableArray array];
        NSString* title = [NSString stringWithUTF8String:c.button];
        ModalAnswerer answerer([&](NSWindow* panel) {
            NSButton* button = FindButton([panel contentView], title);
            if (!button) return false;
            CollectTexts([panel contentView], texts);
            [button performClick:nil];
            return true;
        });
        const int answer = Graphics()->ShowMessageBox("Reset every knob?", "Stemvolta", c.type);
        EXPECT_TRUE(answerer.Answered()) << c.type << " " << c.button;
        EXPECT_EQ(answer, c.answer) << c.type << " " << c.button;
        EXPECT_TRUE([texts containsObject:@"Stemvolta"]) << c.type;
        EXPECT_TRUE([texts containsObject:@"Reset every knob?"]) << c.type;
        // Only the type's buttons are offered.
        const IGraphicsMac::MessageButtons buttons = IGraphicsMac::ButtonsForType(c.type);
        for (const char* name : {"Yes", "No", "OK", "Cancel"}) {
            const bool offered =
                (buttons.defaultButton && !strcmp(name, buttons.defaultButton)) ||
                (buttons.alternateButton && !strcmp(name, buttons.alternateButton)) ||
                (buttons.otherButton && !strcmp(name, buttons.otherButton));
            EXPECT_EQ([texts containsObject:[NSString stringWithUTF8String:name]], offered)
                << c.type << " " << name;
        }
    }
}

} // namespace

// Marks that the run loop reached a delayed perform request.
// Gives the pasteboard's string only when asked, after a mishap of
// GNUstep's servers: a write to a pipe whose reader has gone (the pasteboard
// server has gone), or a handler of GNUstep's own installed on SIGUSR2 (as
// launching a server installs one on SIGCHLD).
enum ServerMishap { kBrokenPipe, kGNUstepHandler };

@interface ServerMishapProvider : NSObject {
@public
    int mAsked;
    ServerMishap mMishap;
}
@end

@implementation ServerMishapProvider
- (void)pasteboard:(NSPasteboard*)board provideDataForType:(NSString*)type {
    ++mAsked;
    if (mMishap == kBrokenPipe) {
        int ends[2];
        if (pipe(ends) == 0) {
            close(ends[0]);
            const char byte = 1;
            (void)write(ends[1], &byte, 1);
            close(ends[1]);
        }
    } else {
        // Code of GNUstep's Foundation; never called, SIGUSR2 is not raised.
        struct sigaction gnustep = {};
        gnustep.sa_handler =
            reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "NSStringFromClass"));
        sigaction(SIGUSR2, &gnustep, nullptr);
    }
    [board setString:@"after a mishap" forType:type];
}
@end

@interface DelayMarker : NSObject {
@public
    bool mFired;
}
- (void)fire;
@end

@implementation DelayMarker
- (void)fire {
    mFired = true;
}
@end

namespace {

// The Carbon window bridge: the editor in a borderless 536 x 315 child
// window centred across the host window (at its left edge when the host is
// narrower), shown after a short delay; removal closes the editor, the child
// and the host window's wrapper, also within that delay.
TEST_F(DialogsTest, CarbonBridgeHoldsTheEditorInACentredChildWindow) {
    struct Case {
        int hostWidth;
        int offset;
        bool removeAtOnce;
    };
    for (const Case& c : {Case{800, 132, false}, Case{801, 132, false}, Case{400, 0, false},
                          Case{800, 132, true}}) {
        NSWindow* host = MakeHostWindow(c.hostWidth, 500);
        const NSRect hostFrame = [host frame];
        Graphics()->AttachSubWindow(WindowRefOf(host));
        NSArray* children = [host childWindows];
        ASSERT_EQ([children count], 1u) << c.hostWidth;
        NSWindow* child = [[children objectAtIndex:0] retain];
        EXPECT_TRUE([child isKindOfClass:[CustomCocoaWindow_vStemvolta_au class]]);
        EXPECT_EQ([child styleMask], (NSUInteger)NSBorderlessWindowMask);
        EXPECT_TRUE([child canBecomeKeyWindow]);
        EXPECT_FALSE([child hasShadow]);
        EXPECT_TRUE([child isOpaque]);
        const NSRect frame = [child frame];
        EXPECT_EQ(frame.origin.x, hostFrame.origin.x + c.offset) << c.hostWidth;
        EXPECT_EQ(frame.origin.y, hostFrame.origin.y) << c.hostWidth;
        EXPECT_EQ(frame.size.width, kWidth);
        EXPECT_EQ(frame.size.height, kHeight);
        NSView* view = static_cast<NSView*>(Graphics()->GetWindow());
        ASSERT_NE(view, nil);
        EXPECT_EQ([view window], child);

        if (!c.removeAtOnce) {
            EXPECT_TRUE(PumpUntil([&] { return (bool)[child isVisible]; })) << c.hostWidth;
        }
        Graphics()->RemoveSubWindow();
        // Past the attach's delayed ordering: a request made now for the
        // same delay runs after it.
        DelayMarker* marker = [[DelayMarker alloc] init];
        [marker performSelector:@selector(fire) withObject:nil afterDelay:0.1];
        EXPECT_TRUE(PumpUntil([&] { return marker->mFired; }));
        [marker release];
        EXPECT_FALSE(Graphics()->WindowIsOpen());
        EXPECT_EQ([view superview], nil);
        EXPECT_FALSE([child isVisible]) << c.hostWidth << " " << c.removeAtOnce;
        EXPECT_EQ([[host childWindows] count], 0u);
        EXPECT_FALSE([host isVisible]);
        // Removing again finds nothing attached.
        Graphics()->RemoveSubWindow();
        [child release];
        [host release]; // the wrapper's reference went with its closing
    }
    // No host window: nothing happens.
    Graphics()->AttachSubWindow(nullptr);
    EXPECT_FALSE(Graphics()->WindowIsOpen());
}

// The window-ref wrapper gives back the window with that number, and
// nothing for another number.
TEST_F(DialogsTest, WindowRefWrapsTheWindowWithThatNumber) {
    NSWindow* host = MakeHostWindow(100, 100);
    // Inside a pool of its own: the lookup's autoreleased objects go with it.
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const NSUInteger held = [host retainCount];
    NSWindow* wrapper = WrapCarbonWindowRef(WindowRefOf(host));
    [pool release];
    EXPECT_EQ(wrapper, host);
    EXPECT_EQ([host retainCount], held + 1);
    [wrapper release];
    EXPECT_EQ([[NSWindow alloc] initWithWindowRef_vStemvolta_au:reinterpret_cast<void*>(99999)],
              nil);
    EXPECT_EQ([[NSWindow alloc] initWithWindowRef_vStemvolta_au:nullptr], nil);
    [host close];
    [host release];
}

// The file panels with the editor open: the save panel starts in the given
// folder and gives back the typed name's path and its folder; the open
// panel gives back the chosen file; cancelling clears the file name and
// leaves the folder.
TEST_F(DialogsTest, FilePromptGivesTheChosenPathAndFolder) {
    OpenEditor();
    testsupport::TempFolder folder("prompttest");
    ASSERT_TRUE(folder.Ok());
    FILE* take = std::fopen(folder.Path("take.wav").c_str(), "w");
    ASSERT_NE(take, nullptr);
    std::fclose(take);
    const std::string dirWithSlash = folder.Path() + "/";

    // Save: a typed name in the start folder.
    {
        NSString* shownDirectory = nil;
        ModalAnswerer answerer([&](NSWindow* panel) {
            if (![panel isKindOfClass:[NSSavePanel class]]) return false;
            shownDirectory = [[(NSSavePanel*)panel directory] copy];
            [(NSSavePanel*)panel setNameFieldStringValue:@"mix.wav"];
            [(NSSavePanel*)panel ok:nil];
            return true;
        });
        KIT_String file("old.wav");
        KIT_String dir(folder.Path().c_str());
        Graphics()->PromptForFile(&file, 1, &dir, "wav aif");
        EXPECT_TRUE(answerer.Answered());
        EXPECT_STREQ([shownDirectory UTF8String], folder.Path().c_str());
        [shownDirectory release];
        EXPECT_EQ(std::string(file.Get()), folder.Path() + "/mix.wav");
        EXPECT_EQ(std::string(dir.Get()), dirWithSlash);
    }
    // Open: the start file, chosen as it is.
    {
        const std::string take = folder.Path() + "/take.wav";
        ModalAnswerer answerer([&](NSWindow* panel) {
            // Chosen once the panel has listed the folder and selected it
            // (a busy machine takes a while).
            if (![panel isKindOfClass:[NSOpenPanel class]] ||
                ![[(NSOpenPanel*)panel filename]
                    isEqualToString:[NSString stringWithUTF8String:take.c_str()]])
                return false;
            [(NSOpenPanel*)panel ok:nil];
            return true;
        });
        KIT_String file("take.wav");
        KIT_String dir(folder.Path().c_str());
        Graphics()->PromptForFile(&file, 0, &dir, "wav");
        EXPECT_TRUE(answerer.Answered());
        EXPECT_EQ(std::string(file.Get()), take);
        EXPECT_EQ(std::string(dir.Get()), dirWithSlash);
    }
    // Cancelled, from an empty folder string: "~/Desktop" is where it starts.
    for (int action : {1, 0}) {
        ModalAnswerer answerer([&](NSWindow* panel) {
            if (![panel isKindOfClass:[NSSavePanel class]]) return false;
            [(NSSavePanel*)panel cancel:nil];
            return true;
        });
        KIT_String file("take.wav");
        KIT_String dir("");
        Graphics()->PromptForFile(&file, action, &dir, "wav");
        EXPECT_TRUE(answerer.Answered()) << action;
        EXPECT_STREQ(file.Get(), "") << action;
        EXPECT_STREQ(dir.Get(), "~/Desktop") << action;
    }
}

// The clipboard's plain string, and nothing (false, "") without one.
TEST_F(DialogsTest, ClipboardGivesItsString) {
    NSPasteboard* board = [NSPasteboard generalPasteboard];
    ASSERT_NE(board, nil);
    [board declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:nil];
    ASSERT_TRUE([board setString:@"-6.5 dB \u00e9" forType:NSStringPboardType]);
    KIT_String text("before");
    EXPECT_TRUE(Graphics()->GetTextFromClipboard(text));
    EXPECT_STREQ(text.Get(), "-6.5 dB \xC3\xA9");

    [board declareTypes:[NSArray array] owner:nil];
    EXPECT_FALSE(Graphics()->GetTextFromClipboard(text));
    EXPECT_STREQ(text.Get(), "");
}

void HostHandler(int) {}

// A clipboard read whose server call goes wrong leaves the host as it was:
// not ended by a broken pipe with its SIGPIPE at the default, no SIGPIPE
// pending, its own handlers in place.
TEST_F(DialogsTest, ClipboardLeavesTheHostAsItWasWhenTheServerCallGoesWrong) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    struct sigaction own = {};
    own.sa_handler = &HostHandler;
    struct sigaction hostPipe = {}, hostUser = {};
    ASSERT_EQ(sigaction(SIGPIPE, &fallback, &hostPipe), 0);
    ASSERT_EQ(sigaction(SIGUSR2, &own, &hostUser), 0);
    const struct {
        const char* what;
        ServerMishap mishap;
    } cases[] = {
        {"the pasteboard server has gone", kBrokenPipe},
        {"GNUstep installs a handler of its own", kGNUstepHandler},
    };
    for (const auto& c : cases) {
        ServerMishapProvider* provider = [[[ServerMishapProvider alloc] init] autorelease];
        provider->mMishap = c.mishap;
        NSPasteboard* board = [NSPasteboard generalPasteboard];
        ASSERT_NE(board, nil);
        [board declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:provider];
        KIT_String text("before");
        EXPECT_TRUE(Graphics()->GetTextFromClipboard(text)) << c.what;
        EXPECT_STREQ(text.Get(), "after a mishap") << c.what;
        EXPECT_GE(provider->mAsked, 1) << c.what << ": the server call did not go wrong";
        sigset_t pending;
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << c.what;
        struct sigaction now = {};
        sigaction(SIGUSR2, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &HostHandler) << c.what;
        [board declareTypes:[NSArray array] owner:nil];
    }
    sigaction(SIGPIPE, &hostPipe, nullptr);
    sigaction(SIGUSR2, &hostUser, nullptr);
}

// Graphics whose tool tips are on (the core offers no setter).
class TipGraphics : public IGraphicsMac {
public:
    using IGraphicsMac::IGraphicsMac;
    void EnableTooltips() { mEnableTooltips = true; }
};

// A control that draws nothing.
class Blank : public IControl {
public:
    Blank(IEffectBase* plug, const IRECT& rect, const char* tip)
        : IControl(plug, rect, -1, IChannelBlend()) {
        SetTooltip(tip);
    }
    bool Draw(IGraphics*) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}
};

// The application's visible windows.
NSArray* VisibleWindows() {
    NSMutableArray* visible = [NSMutableArray array];
    NSArray* windows = [NSApp windows];
    for (NSUInteger i = 0; i < [windows count]; ++i)
        if ([[windows objectAtIndex:i] isVisible]) [visible addObject:[windows objectAtIndex:i]];
    return visible;
}

// A visible window that is not among before (a tool tip), or nil.
NSWindow* NewVisibleWindow(NSArray* before) {
    NSArray* now = VisibleWindows();
    for (NSUInteger i = 0; i < [now count]; ++i)
        if (![before containsObject:[now objectAtIndex:i]]) return [now objectAtIndex:i];
    return nil;
}

// The tool tip text is the mouse-over control's, "" elsewhere or once the
// editor is closing; with tool tips on, a registered control's tip is shown
// when the pointer rests on it.
TEST_F(DialogsTest, ToolTipsShowTheControlUnderTheMouse) {
    TipGraphics graphics(mUnit->Plug(), kWidth, kHeight, 25);
    graphics.SetHandleMouseOver(true);
    graphics.AttachPanelBackground(IColor(255, 40, 44, 52));
    graphics.AttachControl(new Blank(mUnit->Plug(), IRECT(100, 100, 200, 160), "Vocal level"));
    graphics.AttachControl(new Blank(mUnit->Plug(), IRECT(300, 100, 400, 160), ""));
    mWindow = MakeHostWindow(kWidth, kHeight);
    IGraphicsCocoa_vStemvolta_au* view =
        (IGraphicsCocoa_vStemvolta_au*)graphics.OpenWindow([mWindow contentView]);
    ASSERT_NE(view, nil);
    auto tip = [&] {
        NSString* text = [view view:view stringForToolTip:0 point:NSZeroPoint userData:nullptr];
        return std::string(text ? [text UTF8String] : "(nil)");
    };
    struct Case {
        int x, y;
        const char* tip;
    };
    for (const Case& c : {Case{150, 130, "Vocal level"}, Case{350, 130, ""}, Case{20, 300, ""}}) {
        PostMouse(mWindow, NSMouseMoved, c.x, c.y, kHeight);
        EXPECT_EQ(tip(), c.tip) << c.x;
    }

    // With tool tips on, the X pointer resting on the control shows its tip
    // in a window of its own.
    NSArray* before = [[VisibleWindows() retain] autorelease];
    graphics.EnableTooltips();
    graphics.UpdateTooltips();
    PostMouse(mWindow, NSMouseMoved, 150, 130, kHeight);
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "150", "130"}));
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "152", "131"}));
    EXPECT_TRUE(PumpUntil([&] { return NewVisibleWindow(before) != nil; }));
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "1000", "700"}));

    graphics.CloseWindow();
    EXPECT_EQ(tip(), "");
}

// OpenURL: a text that makes no URL opens nothing and counts as done; a
// file that is not there cannot be opened.
TEST_F(DialogsTest, OpenURLReportsWhatCouldBeOpened) {
    EXPECT_TRUE(Graphics()->OpenURL("http://bad host/with spaces", nullptr));
    EXPECT_FALSE(Graphics()->OpenURL("/nonexistent/stemvolta-manual.pdf", nullptr));
}

} // namespace
