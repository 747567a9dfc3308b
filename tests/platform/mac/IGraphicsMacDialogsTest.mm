// The macOS graphics context's members that need AppKit's real windows,
// answered the way a user would: the message box's alert, the file panels,
// the Carbon window bridge's child window, the clipboard, tool tips and
// opening URLs.
#include "platform/mac/IGraphicsMac.h"

#include "platform/mac/CarbonWindowRef.h"
#include "platform/mac/CustomCocoaWindow.h"
#include "tests/platform/mac/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using namespace cocoatest;

namespace {

class DialogsTest : public AppKitTest {
protected:
    void SetUp() override {
        AppKitTest::SetUp();
        if (IsSkipped())
            return;
        mUnit = std::make_unique<EditorUnit>(true);
        ASSERT_NE(mUnit->Graphics(), nullptr);
    }
    void TearDown() override {
        if (mUnit && mUnit->Graphics())
            mUnit->Graphics()->CloseWindow();
        mUnit.reset();
        for (NSWindow* window : {mWindow})
            if (window) {
                [window close];
                [window release];
            }
        AppKitTest::TearDown();
    }
    IGraphicsMac* Graphics() { return mUnit->Graphics(); }
    // The editor opened in a host window.
    void OpenEditor() {
        mWindow = MakeHostWindow(kWidth, kHeight);
        ASSERT_NE(Graphics()->OpenWindow([mWindow contentView]), nullptr);
    }

    std::unique_ptr<EditorUnit> mUnit;
    NSWindow* mWindow = nil;
};

// A window's reference as a host hands it on this platform: its number.
void* WindowRefOf(NSWindow* window)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>([window windowNumber]));
}

// Every text shown in a view tree (fields and buttons), for checking what a
// panel says.
void CollectTexts(NSView* view, NSMutableArray* out)
{
    if ([view isKindOfClass:[NSControl class]] && [(NSControl*)view stringValue])
        [out addObject:[(NSControl*)view stringValue]];
    if ([view isKindOfClass:[NSButton class]])
        [out addObject:[(NSButton*)view title]];
    NSArray* subviews = [view subviews];
    for (NSUInteger i = 0; i < [subviews count]; ++i)
        CollectTexts([subviews objectAtIndex:i], out);
}

// The alert shows the caption and the text, and answers with the number of
// the button pressed: 1 default, 7 alternate, 2 other.
TEST_F(DialogsTest, MessageBoxAnswersWithTheButtonPressed)
{
    struct Case {
        int type;
        const char* button;
        int answer;
    };
    const Case cases[] = {
        {4, "Yes", 1}, {4, "No", 7},     {3, "Yes", 1}, {3, "No", 7}, {3, "Cancel", 2},
        {1, "OK", 1},  {1, "Cancel", 7}, {0, "OK", 1},  {99, "OK", 1},
    };
    for (const Case& c : cases) {
        NSMutableArray* texts = [NSMutableArray array];
        NSString* title = [NSString stringWithUTF8String:c.button];
        ModalAnswerer answerer([&](NSWindow* panel) {
            NSButton* button = FindButton([panel contentView], title);
            if (!button)
                return false;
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
            const bool offered = (buttons.defaultButton && !strcmp(name, buttons.defaultButton)) ||
                                 (buttons.alternateButton && !strcmp(name, buttons.alternateButton)) ||
                                 (buttons.otherButton && !strcmp(name, buttons.otherButton));
            EXPECT_EQ([texts containsObject:[NSString stringWithUTF8String:name]], offered)
                << c.type << " " << name;
        }
    }
}

} // namespace

// Marks that the run loop reached a delayed perform request.
@interface DelayMarker : NSObject {
@public
    bool mFired;
}
- (void)fire;
@end

@implementation DelayMarker
- (void)fire
{
    mFired = true;
}
@end

namespace {

// The Carbon window bridge: the editor in a borderless 536 x 315 child
// window centred across the host window (at its left edge when the host is
// narrower), shown after a short delay; removal closes the editor, the child
// and the host window's wrapper, also within that delay.
TEST_F(DialogsTest, CarbonBridgeHoldsTheEditorInACentredChildWindow)
{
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

        if (!c.removeAtOnce)
            EXPECT_TRUE(PumpUntil([&] { return (bool)[child isVisible]; })) << c.hostWidth;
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
TEST_F(DialogsTest, WindowRefWrapsTheWindowWithThatNumber)
{
    NSWindow* host = MakeHostWindow(100, 100);
    // Inside a pool of its own: the lookup's autoreleased objects go with it.
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const NSUInteger held = [host retainCount];
    NSWindow* wrapper = WrapCarbonWindowRef(WindowRefOf(host));
    [pool release];
    EXPECT_EQ(wrapper, host);
    EXPECT_EQ([host retainCount], held + 1);
    [wrapper release];
    EXPECT_EQ([[NSWindow alloc] initWithWindowRef_vStemvolta_au:reinterpret_cast<void*>(99999)], nil);
    EXPECT_EQ([[NSWindow alloc] initWithWindowRef_vStemvolta_au:nullptr], nil);
    [host close];
    [host release];
}

} // namespace
