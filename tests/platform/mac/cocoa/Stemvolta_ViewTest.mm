// The view factory a Cocoa host instantiates, and the Carbon view entry,
// which offers no editor; both without a display too.
#include "platform/mac/cocoa/Stemvolta_View.h"

#include "platform/mac/au/IEffectAUCarbonViewEntry.h"
#include "raster/RAS_IBitmap.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"
#include "tests/support/UnusedDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cocoatest;

namespace {

using ViewFactoryTest = AppKitTest;

TEST_F(ViewFactoryTest, HostFindsTheClassByNameAndGetsTheEditorView) {
    EditorUnit unit(true);
    Class factoryClass = NSClassFromString(@"Stemvolta_View");
    ASSERT_NE(factoryClass, Nil);
    id<AUCocoaUIBase> factory = [[[factoryClass alloc] init] autorelease];
    EXPECT_EQ([factory interfaceVersion], 0u);
    EXPECT_STREQ([[(NSObject*)factory description] UTF8String], "QX Stemvolta View");

    NSView* view = [factory uiViewForAudioUnit:unit.Unit() withSize:NSMakeSize(100, 50)];
    ASSERT_NE(view, nil);
    // The editor keeps its own size; the plug-in hears of it once.
    EXPECT_EQ([view frame].size.width, kWidth);
    EXPECT_EQ([view frame].size.height, kHeight);
    EXPECT_EQ(unit.Plug()->mGUIOpens, 1);
    EXPECT_EQ(view, unit.Graphics()->GetWindow());

    // Asked again, the open editor's view comes back.
    EXPECT_EQ([factory uiViewForAudioUnit:unit.Unit() withSize:NSZeroSize], view);

    // The host puts it in a window and later takes it out: that closes the
    // editor once.
    NSWindow* window = MakeHostWindow(kWidth, kHeight);
    [[window contentView] addSubview:view];
    Pump(0.05);
    [view removeFromSuperview];
    EXPECT_FALSE(unit.Graphics()->WindowIsOpen());
    EXPECT_EQ(unit.Graphics()->mCloses, 1);
    [window close];
    [window release];
}

TEST_F(ViewFactoryTest, UnitWithoutEditorOrPlugInGivesNoView) {
    EditorUnit unit(false);
    Stemvolta_View* factory = [[[Stemvolta_View alloc] init] autorelease];
    EXPECT_EQ([factory uiViewForAudioUnit:unit.Unit() withSize:NSZeroSize], nil);
    EXPECT_EQ(unit.Plug()->mGUIOpens, 0);
    EXPECT_EQ([factory uiViewForAudioUnit:nullptr withSize:NSZeroSize], nil);
}

// The Carbon view component, opened through the Component Manager.
class CarbonView {
public:
    CarbonView() {
        static Component component = [] {
            ComponentDescription description = {0x61757669 /* 'auvi' */, 0x65646974, 0, 0, 0};
            return RegisterComponentEntry(&IEffectAUCarbonViewEntry, &description, "View", 1);
        }();
        OpenAComponent(component, &mInstance);
    }
    ~CarbonView() {
        if (mInstance) CloseComponent(mInstance);
    }
    CarbonView(const CarbonView&) = delete;
    CarbonView& operator=(const CarbonView&) = delete;
    // The create selector for unit; control gets the out-control.
    ComponentResult Create(AudioUnit unit, void** control) {
        const long args[6] = {ComponentSlot(unit), 0, 0, 0, 0, ComponentSlot(control)};
        return CallComponent(mInstance, kAudioUnitCarbonViewCreateSelect, 6, args);
    }
    ComponentInstance mInstance = nullptr;
};

TEST_F(ViewFactoryTest, CarbonViewEntryOffersNoEditor) {
    EditorUnit unit(true);
    CarbonView view;
    ASSERT_NE(view.mInstance, nullptr);
    void* control = &view; // must be overwritten
    EXPECT_EQ(view.Create(unit.Unit(), &control), 0);
    EXPECT_EQ(control, nullptr);
    EXPECT_FALSE(unit.Graphics()->WindowIsOpen());

    EditorUnit bare(false);
    EXPECT_EQ(view.Create(bare.Unit(), &control), (ComponentResult)0x80008002);
    EXPECT_EQ(view.Create(nullptr, &control), (ComponentResult)0x80008002);
    EXPECT_EQ(CallComponent(view.mInstance, 0x302, 0, nullptr), (ComponentResult)0x80008002);
}

TEST_F(ViewFactoryTest, CarbonViewCloseClosesTheEditor) {
    EditorUnit unit(true);
    unit.Graphics()->OpenWindow(nullptr);
    {
        CarbonView view;
        void* control = nullptr;
        ASSERT_EQ(view.Create(unit.Unit(), &control), 0);
    }
    EXPECT_FALSE(unit.Graphics()->WindowIsOpen());
    EXPECT_EQ(unit.Graphics()->mCloses, 1);
}

// A process without a display: the unit opens with its editor's context,
// and asking for the editor gives no view (the plug-in hears of no opening)
// instead of taking the process down; AppKit is not started. Each ask
// says why on the standard error.
TEST(ViewFactoryWithoutDisplay, GivesNoViewAndTheUnitStillOpensAndCloses) {
    const std::string display = UnusedDisplay();
    const std::string line =
        "Effect: the editor cannot be opened: no X display answers at \"" + display + "\"\n";
    InFreshProcess(
        [&display] {
            setenv("DISPLAY", display.c_str(), 1);
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            {
                EditorUnit unit(true);
                ASSERT_NE(unit.Graphics(), nullptr);
                // Pictures and resources come from the bundle as with a display.
                std::unique_ptr<RAS_IBitmap> knob(unit.Graphics()->OSLoadBitmap(1, "knob.png"));
                EXPECT_NE(knob, nullptr);
                KIT_String marker;
                unit.Graphics()->ResourcePath(marker, "dummy.txt");
                EXPECT_NE(std::string(marker.Get()).find("/Resources/dummy.txt"), std::string::npos)
                    << marker.Get();

                Stemvolta_View* factory = [[[Stemvolta_View alloc] init] autorelease];
                for (int ask = 0; ask < 2; ++ask)
                    EXPECT_EQ([factory uiViewForAudioUnit:unit.Unit() withSize:NSZeroSize], nil);
                EXPECT_EQ(unit.Plug()->mGUIOpens, 0);
                EXPECT_FALSE(unit.Graphics()->WindowIsOpen());

                // The Carbon road opens no window either.
                CarbonView carbon;
                void* control = &carbon;
                EXPECT_EQ(carbon.Create(unit.Unit(), &control), 0);
                EXPECT_EQ(control, nullptr);
            }
            EXPECT_EQ(NSApp, nil);
            [pool release];
        },
        ::testing::Eq(line + line));
}

} // namespace
