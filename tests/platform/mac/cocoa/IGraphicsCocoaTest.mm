// The editor view under Xvfb: the redraw timer, posted mouse and key events
// reaching the host as gestures and values, the value prompt, the pop-up
// menu clicked through the X server, the closed view, and the screen against
// the headless render.
#include "platform/mac/cocoa/IGraphicsCocoa.h"

#include "framework/IGraphicsFolder.h"
#include "framework/IParam.h"
#include "framework/IPopupMenu.h"
#include "platform/mac/cocoa/CocoaEventMap.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <AudioToolbox/AudioUnitUtilities.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cocoatest;

// GNUstep's menu tracking follows the X pointer, not the location of events
// posted to the application's queue: a posted click closes the menu without
// choosing. The clicker therefore drives the X server itself (xdotool, XTest)
// from a timer that fires inside the tracking loop: once the menu is on
// screen it moves the pointer over the menu's item mIndex (outside every
// window when mIndex is negative) and clicks a few ticks later; the test
// stops the timer when the menu has returned. A move and a click sent at once
// may reach the menu before it has highlighted the item, and the click then
// closes it without a choice.
@interface MenuClicker : NSObject {
@public
    int mIndex;
    int mClicks;
    int mTicksShown;
    bool mMoved;
}
- (void)onTimer:(NSTimer*)timer;
@end

namespace {

NSMenuView* ShownMenuView() {
    NSArray* windows = [NSApp windows];
    for (NSUInteger i = 0; i < [windows count]; ++i) {
        NSWindow* window = [windows objectAtIndex:i];
        if (![window isVisible]) continue;
        if (NSView* found = FindView([window contentView], [](NSView* v) {
                return (bool)[v isKindOfClass:[NSMenuView class]];
            }))
            return (NSMenuView*)found;
    }
    return nil;
}

} // namespace

@implementation MenuClicker

- (void)onTimer:(NSTimer*)timer {
    NSMenuView* menuView = ShownMenuView();
    if (!menuView) return;
    ++mTicksShown;
    // A tick for the X server to map the menu's window, the pointer moved
    // over the item, then a few ticks for the menu to follow it.
    if (mTicksShown == 2) {
        NSWindow* window = [menuView window];
        NSPoint point = NSMakePoint(1000, 10); // no window there
        if (mIndex >= 0) {
            const NSRect item = [menuView rectOfItemAtIndex:mIndex];
            point = [window
                convertBaseToScreen:[menuView convertPoint:NSMakePoint(NSMidX(item), NSMidY(item))
                                                    toView:nil]];
        }
        const int height = (int)[[NSScreen mainScreen] frame].size.height;
        mMoved = XdoTool({"mousemove", "--sync", std::to_string((int)point.x),
                          std::to_string(height - (int)point.y)});
    } else if (mTicksShown == 5) {
        if (mMoved && XdoTool({"click", "1"})) ++mClicks;
    } else if (mTicksShown % 20 == 5) {
        // The click was lost: close the menu outside it so that the test
        // fails instead of hanging.
        XdoTool({"mousemove", "--sync", "1000", "758", "click", "1"});
    }
}

@end

namespace {

// A control that draws nothing and counts the redraw passes that ask it
// whether it is dirty.
class TickCounter : public IControl {
public:
    explicit TickCounter(IEffectBase* plug)
        : IControl(plug, IRECT(0, 0, 1, 1), -1, IChannelBlend()) {}
    bool Draw(IGraphics*) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}
    bool IsDirty() override {
        ++mPasses;
        return false;
    }
    int mPasses = 0;
};

// Seconds on the monotonic clock.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A control that takes every key and records keys and wheel deltas.
class InputRecorder : public IControl {
public:
    InputRecorder(IEffectBase* plug, const IRECT& rect)
        : IControl(plug, rect, -1, IChannelBlend()) {}
    bool Draw(IGraphics*) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}
    bool OnKeyDown(int x, int y, int key) override {
        mKeys.push_back(key);
        mKeyX = x;
        mKeyY = y;
        return true;
    }
    void OnMouseWheel(int x, int y, IMouseMod* mod, double delta) override {
        mWheel.push_back(delta);
        mWheelMod = *mod;
    }
    std::vector<int> mKeys;
    int mKeyX = -1;
    int mKeyY = -1;
    std::vector<double> mWheel;
    IMouseMod mWheelMod;
};

struct Recorded {
    AudioUnitEventType type;
    AudioUnitParameterID param;
};

std::vector<Recorded> ParameterEvents() {
    std::vector<Recorded> events;
    for (CFIndex i = 0; i < AUEventListenerCompatRecordCount(); ++i) {
        AudioUnitEvent event;
        if (AUEventListenerCompatRecordAt(i, &event) &&
            event.mEventType != kAudioUnitEvent_PropertyChange)
            events.push_back({event.mEventType, event.mArgument.mParameter.mParameterID});
    }
    return events;
}

class EditorViewTest : public EditorUnitTest {
protected:
    void SetUp() override {
        EditorUnitTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mWindow = MakeHostWindow(kWidth, kHeight);
        mView = static_cast<NSView*>(mUnit->Graphics()->OpenWindow([mWindow contentView]));
        ASSERT_NE(mView, nil);
        Pump(0.1);
        AUEventListenerCompatClearRecord();
    }
    void TearDown() override {
        if (mView) [mView removeFromSuperview];
        mUnit.reset();
        [mWindow close];
        [mWindow release];
        if (mWindow) Pump(0.05);
        EditorUnitTest::TearDown();
    }
    IParam* Vocal() { return mUnit->Plug()->GetParam(0); }
    // The knob's and the read-out's centres in GUI coordinates.
    int KnobX() const { return (mUnit->Layout().knob.L + mUnit->Layout().knob.R) / 2; }
    int KnobY() const { return (mUnit->Layout().knob.T + mUnit->Layout().knob.B) / 2; }
    int ReadoutX() const { return (mUnit->Layout().readout.L + mUnit->Layout().readout.R) / 2; }
    int ReadoutY() const { return (mUnit->Layout().readout.T + mUnit->Layout().readout.B) / 2; }

    NSWindow* mWindow = nil;
    NSView* mView = nil;
};

TEST_F(EditorViewTest, ViewHasTheEditorsSizeAndIsOpaque) {
    EXPECT_EQ([mView frame].size.width, kWidth);
    EXPECT_EQ([mView frame].size.height, kHeight);
    EXPECT_TRUE([mView isOpaque]);
    EXPECT_TRUE(mUnit->Graphics()->WindowIsOpen());
    EXPECT_STREQ(mUnit->Graphics()->GetGUIAPI(), "Cocoa GUI");
}

TEST_F(EditorViewTest, TimerTicksAtTheFrameRateUntilTheViewIsRemoved) {
    constexpr int kFrameRate = 25;
    NSTimer* timer = [(IGraphicsCocoa_vStemvolta_au*)mView timer];
    ASSERT_NE(timer, nil);
    EXPECT_NEAR([timer timeInterval], 1.0 / kFrameRate, 1e-9);
    TickCounter* counter = new TickCounter(mUnit->Plug());
    mUnit->Graphics()->AttachControl(counter);
    // A second's worth of ticks, however long a busy machine takes to run
    // them. The timer fires at most once per interval (one more for a tick
    // that fell due before the control came), never ahead of time: more
    // ticks than the time measured allows means a faster timer.
    const double start = Now();
    while (counter->mPasses < kFrameRate && Now() - start < 30.0) Pump(0.05);
    const double elapsed = Now() - start;
    const int passes = counter->mPasses;
    EXPECT_GE(passes, kFrameRate) << "in " << elapsed << " s";
    EXPECT_LE(passes, static_cast<int>(elapsed * kFrameRate) + 2) << "in " << elapsed << " s";

    [mView removeFromSuperview];
    mView = nil;
    EXPECT_EQ(mUnit->Graphics()->mCloses, 1);
    EXPECT_FALSE(mUnit->Graphics()->WindowIsOpen());
    const int before = counter->mPasses;
    Pump(0.3);
    EXPECT_EQ(counter->mPasses, before);
    // Closing again finds nothing open.
    mUnit->Graphics()->CloseWindow();
    EXPECT_EQ(mUnit->Graphics()->mCloses, 1);
}

TEST_F(EditorViewTest, KnobDragSendsOneGestureWithValuesAndChangesTheParameter) {
    const double start = Vocal()->Value();
    PostMouse(mWindow, NSLeftMouseDown, KnobX(), KnobY(), kHeight);
    for (int i = 1; i <= 5; ++i)
        PostMouse(mWindow, NSLeftMouseDragged, KnobX(), KnobY() - 4 * i, kHeight);
    PostMouse(mWindow, NSLeftMouseUp, KnobX(), KnobY() - 20, kHeight);

    EXPECT_GT(Vocal()->Value(), start);
    const std::vector<Recorded> events = ParameterEvents();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(events.back().type, kAudioUnitEvent_EndParameterChangeGesture);
    int changes = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].param, 0u);
        if (i > 0 && i + 1 < events.size()) {
            EXPECT_EQ(events[i].type, kAudioUnitEvent_ParameterValueChange);
            ++changes;
        }
    }
    EXPECT_GE(changes, 1);
}

TEST_F(EditorViewTest, DoubleClickResetsTheKnobToItsDefault) {
    Vocal()->Set(-30.0);
    mUnit->Graphics()->SetParameterFromPlug(0, -30.0, false);
    PostMouse(mWindow, NSLeftMouseDown, KnobX(), KnobY(), kHeight, 1);
    PostMouse(mWindow, NSLeftMouseUp, KnobX(), KnobY(), kHeight, 1);
    PostMouse(mWindow, NSLeftMouseDown, KnobX(), KnobY(), kHeight, 2);
    PostMouse(mWindow, NSLeftMouseUp, KnobX(), KnobY(), kHeight, 2);
    EXPECT_NEAR(Vocal()->Value(), 0.0, 1e-9);
}

TEST_F(EditorViewTest, RightClickPromptTakesTypedValue) {
    PostMouse(mWindow, NSRightMouseDown, ReadoutX(), ReadoutY(), kHeight);
    PostMouse(mWindow, NSRightMouseUp, ReadoutX(), ReadoutY(), kHeight);
    IGraphicsCocoa_vStemvolta_au* view = (IGraphicsCocoa_vStemvolta_au*)mView;
    ASSERT_NE([view textField], nil);
    // A letter is refused by the double parameter's formatter.
    PostKey(mWindow, @"-", 20);
    PostKey(mWindow, @"x", 53);
    PostKey(mWindow, @"6", 15);
    EXPECT_STREQ([[(NSText*)[[view textField] currentEditor] string] UTF8String], "-6");
    PostKey(mWindow, @"\r", 36);
    EXPECT_EQ([view textField], nil);
    EXPECT_NEAR(Vocal()->Value(), -6.0, 1e-9);
}

// The prompt opened on the read-out shows its whole text on screen: every
// glyph's ink lies inside the field, centred in the read-out both ways, and
// the text is as tall as the field's font makes its digits (a read-out is
// lower than the font's line).
TEST_F(EditorViewTest, PromptShowsItsWholeTextCentredInTheReadout) {
    for (double value : {0.0, -100.0}) {
        Vocal()->Set(value);
        mUnit->Graphics()->SetParameterFromPlug(0, value, false);
        PostMouse(mWindow, NSLeftMouseDown, ReadoutX(), ReadoutY(), kHeight);
        PostMouse(mWindow, NSLeftMouseUp, ReadoutX(), ReadoutY(), kHeight);
        IGraphicsCocoa_vStemvolta_au* view = (IGraphicsCocoa_vStemvolta_au*)mView;
        NSTextField* field = [view textField];
        ASSERT_NE(field, nil);
        // The field's font: the style's face in bold at 90 % of its size.
        EXPECT_EQ([[field font] pointSize], 12);
        const NSRect frame = [field frame];
        const int fieldTop = kHeight - (int)NSMaxY(frame);
        const int fieldBottom = kHeight - (int)NSMinY(frame);
        const int fieldLeft = (int)NSMinX(frame);
        const int fieldRight = (int)NSMaxX(frame);
        const IRECT& readout = mUnit->Layout().readout;
        // The screen, once the X server shows the field (its black fills
        // most of it).
        std::unique_ptr<RAS_IBitmap> screen;
        auto pixel = [&](int x, int y) {
            return screen->getBits()[y * screen->getRowSpan() + x] & 0xFFFFFF;
        };
        const double deadline = [[NSDate date] timeIntervalSince1970] + 20;
        for (bool shown = false; !shown && [[NSDate date] timeIntervalSince1970] < deadline;) {
            [mView display];
            [mWindow flushWindow];
            Pump(0.05);
            screen = ScreenPixels(kWidth, kHeight);
            ASSERT_NE(screen, nullptr);
            int black = 0;
            for (int y = fieldTop; y < fieldBottom; ++y)
                for (int x = fieldLeft; x < fieldRight; ++x) black += pixel(x, y) == 0;
            shown = black > (fieldBottom - fieldTop) * (fieldRight - fieldLeft) / 2;
        }

        // The text's ink (light on the field's black) in and around the field.
        int inkTop = kHeight, inkBottom = -1, inkLeft = kWidth, inkRight = -1, outside = 0;
        for (int y = std::max(0, readout.T - 12); y < std::min(kHeight, readout.B + 12); ++y)
            for (int x = readout.L; x < readout.R; ++x) {
                const RAS_pixel p = pixel(x, y);
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if (r < 128 || g < 128 || b < 128) continue;
                if (y < fieldTop || y >= fieldBottom || x < fieldLeft || x >= fieldRight) {
                    ++outside;
                    continue;
                }
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y + 1);
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
            }
        ASSERT_GT(inkBottom, inkTop) << value;
        // A cut text keeps only its lower half: 4 or 5 rows instead of the
        // digits' 9 at 12 points.
        EXPECT_GE(inkBottom - inkTop, 8) << value;
        EXPECT_EQ(outside, 0) << value;
        EXPECT_GT(inkTop, fieldTop) << value;
        EXPECT_LT(inkBottom, fieldBottom) << value;
        EXPECT_GT(inkLeft, fieldLeft) << value;
        EXPECT_LT(inkRight, fieldRight) << value;
        EXPECT_NEAR((inkTop + inkBottom) / 2.0, (readout.T + readout.B) / 2.0, 1.5) << value;
        // Centred as the read-out's style aligns it.
        EXPECT_NEAR((inkLeft + inkRight) / 2.0, (readout.L + readout.R) / 2.0, 2.0) << value;
        PostKey(mWindow, @"\e", 9);
        [view endUserInput];
        Pump(0.05);
    }
}

// Keys reach the control under the last mouse position with the GUI's key
// numbers; wheel events carry their delta and the left modifiers.
TEST_F(EditorViewTest, KeysAndWheelReachTheControlUnderTheMouse) {
    InputRecorder* recorder = new InputRecorder(mUnit->Plug(), IRECT(300, 100, 400, 200));
    mUnit->Graphics()->AttachControl(recorder);
    PostMouse(mWindow, NSMouseMoved, 350, 150, kHeight);

    struct Case {
        unsigned short xKeyCode;
        unichar character;
        int key; // -1: not for the GUI
    };
    const Case cases[] = {
        {65, ' ', 0},  {111, 0xF700, 1}, {116, 0xF701, 2}, {113, 0xF702, 3}, {114, 0xF703, 4},
        {16, '7', 12}, {24, 'q', 31},    {24, 'Q', 31},    {21, '+', 41},    {23, '\t', -1},
    };
    std::vector<int> expected;
    for (const Case& c : cases) {
        PostKey(mWindow, [NSString stringWithCharacters:&c.character length:1], c.xKeyCode);
        if (c.key >= 0) expected.push_back(c.key);
    }
    EXPECT_EQ(recorder->mKeys, expected);
    EXPECT_EQ(recorder->mKeyX, 350);
    EXPECT_EQ(recorder->mKeyY, 150);

    NSEvent* wheel = [NSEvent mouseEventWithType:NSScrollWheel
                                        location:NSMakePoint(352.5, kHeight - 150 - 3 + 0.5)
                                   modifierFlags:CocoaEventMap::kShift
                                       timestamp:0
                                    windowNumber:[mWindow windowNumber]
                                         context:nil
                                     eventNumber:0
                                      clickCount:0
                                        pressure:0
                                    buttonNumber:0
                                          deltaX:0
                                          deltaY:-3
                                          deltaZ:0];
    [NSApp postEvent:wheel atStart:NO];
    Pump(0.02);
    ASSERT_EQ(recorder->mWheel.size(), 1u);
    EXPECT_EQ(recorder->mWheel[0], -3.0);
    EXPECT_TRUE(recorder->mWheelMod.L);
    EXPECT_TRUE(recorder->mWheelMod.S);
}

// The host takes the view away while the value prompt is open: the entry
// goes with it, nothing is set, and the editor closes once.
TEST_F(EditorViewTest, RemovalWithAnOpenPromptDropsIt) {
    PostMouse(mWindow, NSRightMouseDown, ReadoutX(), ReadoutY(), kHeight);
    PostMouse(mWindow, NSRightMouseUp, ReadoutX(), ReadoutY(), kHeight);
    IGraphicsCocoa_vStemvolta_au* view = (IGraphicsCocoa_vStemvolta_au*)mView;
    ASSERT_NE([view textField], nil);
    const double before = Vocal()->Value();
    PostKey(mWindow, @"3", 12);
    [mView removeFromSuperview];
    mView = nil;
    Pump(0.05);
    EXPECT_EQ(Vocal()->Value(), before);
    EXPECT_EQ(mUnit->Graphics()->mCloses, 1);
    EXPECT_FALSE(mUnit->Graphics()->WindowIsOpen());
}

TEST_F(EditorViewTest, ClosedViewIgnoresRedrawsResizesAndClicks) {
    IGraphicsCocoa_vStemvolta_au* view = (IGraphicsCocoa_vStemvolta_au*)[mView retain];
    mUnit->Graphics()->CloseWindow();
    mView = nil;
    EXPECT_EQ([view graphics], nullptr);
    EXPECT_FALSE([view isOpaque]);
    const double before = Vocal()->Value();
    [[mWindow contentView] addSubview:view];
    PostMouse(mWindow, NSLeftMouseDown, KnobX(), KnobY(), kHeight);
    PostMouse(mWindow, NSLeftMouseDragged, KnobX(), KnobY() - 30, kHeight);
    PostMouse(mWindow, NSLeftMouseUp, KnobX(), KnobY() - 30, kHeight);
    [view setFrameSize:NSMakeSize(100, 100)];
    [view display];
    [view onTimer:[view timer]];
    EXPECT_EQ(Vocal()->Value(), before);
    EXPECT_TRUE(ParameterEvents().empty());
    [view removeFromSuperview];
    [view release];
    EXPECT_EQ(mUnit->Graphics()->mCloses, 1);
}

// The menu is shown, tracked and closed by a click through the X server: on
// an item the menu returns with that item chosen, outside it returns null.
TEST_F(EditorViewTest, PopupMenuReturnsTheClickedItem) {
    const int kCases[] = {1, 2, -1};
    for (int index : kCases) {
        SCOPED_TRACE(index);
        IPopupMenu menu;
        for (const char* text : {"-inf dB", "-6 dB", "0 dB"}) menu.AddItem(text);
        MenuClicker* clicker = [[MenuClicker alloc] init];
        clicker->mIndex = index;
        NSTimer* timer = [NSTimer timerWithTimeInterval:0.1
                                                 target:clicker
                                               selector:@selector(onTimer:)
                                               userInfo:nil
                                                repeats:YES];
        for (NSString* mode : {NSDefaultRunLoopMode, NSEventTrackingRunLoopMode})
            [[NSRunLoop currentRunLoop] addTimer:timer forMode:mode];
        IRECT rect = mUnit->Layout().readout;
        IPopupMenu* chosen = mUnit->Graphics()->CreateIPopupMenu(&menu, &rect);
        [timer invalidate];
        EXPECT_EQ(clicker->mClicks, 1);
        [clicker release];
        if (index < 0) {
            EXPECT_EQ(chosen, nullptr);
            EXPECT_EQ(menu.GetChosenItemIdx(), -1);
        } else {
            EXPECT_EQ(chosen, &menu);
            EXPECT_EQ(menu.GetChosenItemIdx(), index);
        }
        Pump(0.05);
    }
}

// The pixels on screen equal the headless render of the same editor.
TEST_F(EditorViewTest, ScreenEqualsHeadlessRender) {
    [mView display];
    [mWindow flushWindow];
    Pump(0.2);
    const std::unique_ptr<RAS_IBitmap> screen = ScreenPixels(kWidth, kHeight);
    ASSERT_NE(screen, nullptr);

    IGraphicsFolder headless("", mUnit->Plug(), kWidth, kHeight);
    headless.PrepDraw();
    BuildEditor(&headless, mUnit->Plug());
    headless.SyncControlsFromParams();
    IRECT all(0, 0, kWidth, kHeight);
    headless.Draw(&all);
    RAS_IBitmap* render = headless.GetDrawBitmap();

    // The picture is the editor's, not an empty window: the knob's band and
    // the caption differ from the panel.
    int notPanel = 0;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RAS_pixel a = screen->getBits()[y * screen->getRowSpan() + x];
            const RAS_pixel b = render->getBits()[y * render->getRowSpan() + x];
            notPanel += (a & 0xFFFFFF) != 0x282C34;
            for (int shift = 0; shift < 24; shift += 8)
                worst =
                    std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
    // Exact but for rounding in the X server's colour path.
    EXPECT_LE(worst, 2);
    EXPECT_GT(notPanel, mUnit->Layout().knob.W() * mUnit->Layout().knob.H() / 2);
}

} // namespace
