// The macOS graphics context's platform slots that need no user: pictures
// and resources from the plug-in bundle, folders, resizing, the screen, and
// the message box's buttons and answers.
#include "platform/mac/cocoa/IGraphicsMac.h"

#include "raster/RAS_IBitmap.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <GNUstepGUI/GSDisplayServer.h>

#include <ColorSync/ColorSync.h>
#include <CoreServices/CoreServices.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace cocoatest;

namespace {

class GraphicsMacTest : public EditorUnitTest {};

TEST_F(GraphicsMacTest, LoadsOnlyPNGResourcesOfTheBundle) {
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {
        {"knob.png", true},      {"knob.PNG", true}, {"pictures/knob.png", true},
        {"knob.jpg", false},     {"knob", false},    {"missing.png", false},
        {"knob.png.txt", false}, {"", false},        {nullptr, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RAS_IBitmap> bitmap(Graphics()->OSLoadBitmap(1, c.name));
        EXPECT_EQ(bitmap != nullptr, c.loads) << (c.name ? c.name : "(null)");
        if (bitmap) {
            EXPECT_EQ(bitmap->getWidth(), kKnobSize);
            EXPECT_EQ(bitmap->getHeight(), kKnobSize * TestBundle::kKnobFrames);
        }
    }
}

TEST_F(GraphicsMacTest, ResourcePathsComeFromTheBundleOrLeaveTheTextAlone) {
    KIT_String path;
    Graphics()->ResourcePath(path, "dummy.txt");
    const std::string found = path.Get();
    EXPECT_NE(found.find("/Editor.component/Resources/dummy.txt"), std::string::npos) << found;
    path.Set("unchanged");
    Graphics()->ResourcePath(path, "folder/dummy.txt");
    EXPECT_EQ(std::string(path.Get()), found);

    path.Set("unchanged");
    Graphics()->ResourcePath(path, "nothing.txt");
    EXPECT_STREQ(path.Get(), "unchanged");

    KIT_String folder;
    Graphics()->ResourcesFolderPath(folder);
    EXPECT_EQ(std::string(folder.Get()) + "/dummy.txt", found);

    KIT_String plugin;
    Graphics()->PluginPath(plugin);
    EXPECT_EQ(std::string(plugin.Get()) + "Editor.component/Resources/dummy.txt", found);

    // An unknown identifier finds nothing and leaves every text as it was.
    Graphics()->SetBundleID("");
    path.Set("unchanged");
    Graphics()->ResourcePath(path, "dummy.txt");
    EXPECT_STREQ(path.Get(), "unchanged");
    plugin.Set("unchanged");
    Graphics()->PluginPath(plugin);
    Graphics()->HostPath(plugin);
    EXPECT_STREQ(plugin.Get(), "unchanged");
    EXPECT_EQ(Graphics()->OSLoadBitmap(1, "knob.png"), nullptr);
}

TEST_F(GraphicsMacTest, UserFolders) {
    KIT_String music;
    Graphics()->MusicFolderPath(music);
    EXPECT_EQ(std::string(music.Get()), std::string([NSHomeDirectory() UTF8String]) + "/Music");
    KIT_String desktop;
    Graphics()->DesktopPath(desktop);
    EXPECT_NE(desktop.Get()[0], '\0');
}

TEST_F(GraphicsMacTest, FilePromptWithoutAWindowClearsTheName) {
    ASSERT_FALSE(Graphics()->WindowIsOpen());
    KIT_String file("song.wav");
    KIT_String dir("");
    Graphics()->PromptForFile(&file, 1, &dir, "wav aif");
    EXPECT_STREQ(file.Get(), "");
    EXPECT_STREQ(dir.Get(), "");
}

TEST_F(GraphicsMacTest, ResizeToTheSameSizeTouchesNothing) {
    NSWindow* window = MakeHostWindow(kWidth, kHeight);
    NSView* view = static_cast<NSView*>(Graphics()->OpenWindow([window contentView]));
    ASSERT_NE(view, nil);
    const int controls = Graphics()->NControls();
    IControl* first = Graphics()->GetControl(1);
    Graphics()->Resize(kWidth, kHeight);
    EXPECT_EQ(Graphics()->NControls(), controls);
    EXPECT_EQ(Graphics()->GetControl(1), first);

    // Another size rebuilds the editor and the view follows.
    Graphics()->Resize(300, 200);
    EXPECT_EQ(Graphics()->Width(), 300);
    EXPECT_EQ([view frame].size.width, 300);
    EXPECT_EQ([view frame].size.height, 200);
    Graphics()->CloseWindow();
    [window close];
    [window release];
}

TEST_F(GraphicsMacTest, ScreenAndDrawingNeedTheirWindow) {
    int w = 0, h = 0;
    EXPECT_TRUE(Graphics()->GetScreenSize(&w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    IRECT all(0, 0, kWidth, kHeight);
    EXPECT_FALSE(Graphics()->DrawScreen(&all, false)); // no view
    EXPECT_EQ(Graphics()->CreateIPopupMenu(nullptr, &all), nullptr);
    EXPECT_EQ(Graphics()->GetWindow(), nullptr);
    EXPECT_STREQ(Graphics()->GetGUIAPI(), "Cocoa GUI");
    EXPECT_GT(IGraphicsMac::GetUserOSVersion(), 0x1040);
}

TEST_F(GraphicsMacTest, ShownCursorReturnsWhereItWasHidden) {
    GSDisplayServer* server = GSCurrentServer();
    [server setMouseLocation:NSMakePoint(200, 500) onScreen:0];
    Graphics()->HideMouseCursor();
    [server setMouseLocation:NSMakePoint(600, 100) onScreen:0];
    Graphics()->HideMouseCursor(); // already hidden: the first place stays
    Graphics()->ShowMouseCursor();
    NSPoint p = [NSEvent mouseLocation];
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 500);
    [server setMouseLocation:NSMakePoint(300, 300) onScreen:0];
    Graphics()->ShowMouseCursor(); // not hidden: stays put
    p = [NSEvent mouseLocation];
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 300);
}

// The screen's colour space: none before the first copy, then made once
// from the system version and the display profile, and released with the
// graphics.
TEST_F(GraphicsMacTest, ScreenColourSpaceComesFromTheVersionAndTheProfile) {
    struct Case {
        SInt32 version; // 0: Gestalt does not answer (taken as 10.4)
        bool profile;
        bool expectDisplay;
    };
    const Case cases[] = {
        {0x1099, true, true}, {0x1070, true, true},   {0x106F, true, false},
        {0, true, false},     {0x1099, false, false},
    };
    for (const Case& c : cases) {
        GestaltCompatSetSystemVersion(c.version);
        CMCompatSetSystemProfileAvailable(c.profile);
        mUnit = std::make_unique<EditorUnit>(true);
        ASSERT_NE(mUnit->Graphics(), nullptr);
        EXPECT_EQ(Graphics()->GetColorSpace(), nullptr);
        NSWindow* window = MakeHostWindow(kWidth, kHeight);
        NSView* view = static_cast<NSView*>(Graphics()->OpenWindow([window contentView]));
        ASSERT_NE(view, nil);
        EXPECT_EQ(Graphics()->GetColorSpace(), nullptr); // not before the first copy
        [view display];
        CGColorSpaceRef space = Graphics()->GetColorSpace();
        ASSERT_NE(space, nullptr) << std::hex << c.version << " " << c.profile;
        CFStringRef description = CFCopyDescription(space);
        char text[128] = "";
        CFStringGetCString(description, text, sizeof text, kCFStringEncodingUTF8);
        CFRelease(description);
        const bool display = std::strstr(text, "display") != nullptr;
        EXPECT_EQ(display, c.expectDisplay) << std::hex << c.version << " " << c.profile;
        // Later copies keep it, whatever the system says meanwhile.
        GestaltCompatSetSystemVersion(c.expectDisplay ? 0x1040 : 0x1099);
        CMCompatSetSystemProfileAvailable(true);
        [view display];
        EXPECT_EQ(Graphics()->GetColorSpace(), space);

        // The graphics' destruction releases its reference.
        CGColorSpaceRetain(space);
        const CFIndex held = CFGetRetainCount(space);
        Graphics()->CloseWindow();
        [window close];
        [window release];
        mUnit.reset();
        EXPECT_EQ(CFGetRetainCount(space), held - 1);
        CGColorSpaceRelease(space);
    }
    GestaltCompatSetSystemVersion(0x1099);
    CMCompatSetSystemProfileAvailable(true);
}

TEST(GraphicsMacMessageBox, ButtonsAndAnswers) {
    struct Case {
        int type;
        const char* buttons[3];
    };
    const Case cases[] = {
        {4, {"Yes", "No", nullptr}},    {3, {"Yes", "No", "Cancel"}},
        {1, {"OK", "Cancel", nullptr}}, {0, {"OK", nullptr, nullptr}},
        {99, {"OK", nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        const IGraphicsMac::MessageButtons b = IGraphicsMac::ButtonsForType(c.type);
        const char* got[3] = {b.defaultButton, b.alternateButton, b.otherButton};
        for (int i = 0; i < 3; ++i) {
            if (c.buttons[i])
                EXPECT_STREQ(got[i], c.buttons[i]) << c.type << " " << i;
            else
                EXPECT_EQ(got[i], nullptr) << c.type << " " << i;
        }
    }
    // Default, alternate ("No" of type 4, "Cancel" of type 1), other, none.
    EXPECT_EQ(IGraphicsMac::MessageBoxResult(0), 1);
    EXPECT_EQ(IGraphicsMac::MessageBoxResult(1), 7);
    EXPECT_EQ(IGraphicsMac::MessageBoxResult(2), 2);
    EXPECT_EQ(IGraphicsMac::MessageBoxResult(-1), 0);
    EXPECT_EQ(IGraphicsMac::MessageBoxResult(3), 0);
}

} // namespace
