#include "tests/platform/mac/CocoaTestSupport.h"

#include "framework/IGraphicsFolder.h"
#include "framework/IKnobMultiControl.h"
#include "framework/IPanelControl.h"
#include "framework/ITextControl.h"
#include "platform/mac/NSApplicationLoad.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/platform/mac/XvfbDisplay.h"
#include "tools/host/AUHostEditor.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cocoatest {

bool Start()
{
    if (!XvfbDisplay::Ensure())
        return false;
    NSApplicationLoad();
    return true;
}

void Pump(double seconds)
{
    AUHostEditor::Pump(seconds);
}

NSWindow* MakeHostWindow(int w, int h)
{
    return AUHostEditor::MakeWindow(w, h);
}

void PostMouse(NSWindow* window, NSEventType type, int x, int y, int h, int clicks,
               NSUInteger flags)
{
    AUHostEditor::PostMouse(window, type, x, y, h, clicks, flags);
}

void PostKey(NSWindow* window, NSString* characters, unsigned short keyCode, NSUInteger flags)
{
    for (NSEventType type : {NSKeyDown, NSKeyUp}) {
        NSEvent* event = [NSEvent keyEventWithType:type
                                          location:NSZeroPoint
                                     modifierFlags:flags
                                         timestamp:[[NSProcessInfo processInfo] systemUptime]
                                      windowNumber:[window windowNumber]
                                           context:nil
                                        characters:characters
                       charactersIgnoringModifiers:characters
                                         isARepeat:NO
                                           keyCode:keyCode];
        [NSApp postEvent:event atStart:NO];
    }
    Pump(0.02);
}

namespace {

bool WriteText(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A knob strip: frame i is a 40 x 40 square whose band across grows with i.
bool WriteKnob(const std::string& path)
{
    const int n = TestBundle::kKnobFrames;
    RAS_MemBitmap strip(kKnobSize, kKnobSize * n);
    for (int i = 0; i < n; ++i) {
        const int top = i * kKnobSize;
        RAS_FillRect(&strip, 0, top, kKnobSize, kKnobSize, 0xFF203040, 1.0f, 0);
        RAS_FillRect(&strip, 4, top + 4, 1 + i, kKnobSize - 8, 0xFFE0C040, 1.0f, 0);
    }
    return IGraphicsFolder::WritePNG(&strip, path.c_str());
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

} // namespace

TestBundle::TestBundle()
{
    char temp[] = "/tmp/editortest-XXXXXX";
    if (!mkdtemp(temp))
        return;
    mTemp = temp;
    mPath = mTemp + "/Editor.component";
    mResources = mPath + "/Resources";
    if (mkdir(mPath.c_str(), 0700) != 0 || mkdir(mResources.c_str(), 0700) != 0)
        return;
    const std::string plist = std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>\n"
        "<key>CFBundleIdentifier</key><string>") + kBundleID + "</string>\n"
        "<key>CFBundleExecutable</key><string>Editor</string>\n"
        "</dict></plist>\n";
    mOk = WriteText(mResources + "/Info-gnustep.plist", plist.c_str()) &&
          WriteText(mResources + "/dummy.txt", "marker\n") && WriteKnob(mResources + "/knob.png");
    // A host opens the bundle through CoreFoundation.
    CFStringRef cfPath =
        CFStringCreateWithCString(nullptr, mPath.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, cfPath, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    mOk = mOk && bundle;
    if (url)
        CFRelease(url);
    CFRelease(cfPath);
}

TestBundle::~TestBundle()
{
    if (!mTemp.empty())
        nftw(mTemp.c_str(), RemoveOne, 8, FTW_DEPTH | FTW_PHYS);
}

namespace {

const TestBundle& SharedBundle()
{
    static TestBundle bundle;
    return bundle;
}

IEffectAU* CreateEditorAU()
{
    return new EditorAU();
}

ComponentResult EditorEntry(ComponentParameters* params, void* storage)
{
    return IEffectAUEntry(params, storage, &CreateEditorAU);
}

Component EditorComponent()
{
    static Component component = [] {
        ComponentDescription description = {0x61756678, 0x65646974 /* 'edit' */,
                                            TestAU::kManufacturer, 0, 0};
        return RegisterComponentEntry(&EditorEntry, &description, "Maker: Editor", 0x00050505);
    }();
    return component;
}

} // namespace

void BuildEditor(IGraphics* graphics, IEffectBase* plug)
{
    graphics->AttachPanelBackground(IColor(255, 40, 44, 52));
    IBitmap knob = graphics->LoadIBitmap(9001, "knob.png", TestBundle::kKnobFrames);
    IKnobMultiControl* vocal = new IKnobMultiControl(plug, kKnobX, kKnobY, 0, &knob);
    vocal->DisablePrompt(false);
    graphics->AttachControl(vocal);
    IText caption(14, IColor(255, 230, 230, 230), "Tahoma", IText::kStyleBold);
    graphics->AttachControl(new ITextControl(
        plug, IRECT(kKnobX - 20, kKnobY + 44, kKnobX + 60, kKnobY + 62), &caption, "VOCAL"));
    IText version(11, IColor(255, 150, 160, 170), "Tahoma");
    graphics->AttachControl(
        new ITextControl(plug, IRECT(400, 280, 520, 300), &version, "v5.5.5"));
}

EditorUnit::EditorUnit(bool withEditor)
{
    SharedBundle();
    if (OpenAComponent(EditorComponent(), &mUnit) != 0)
        return;
    EditorAU* plug = Plug();
    if (!withEditor || !plug)
        return;
    CountingGraphics* graphics = new CountingGraphics(plug, kWidth, kHeight, 25);
    graphics->SetBundleID(TestBundle::kBundleID);
    BuildEditor(graphics, plug);
    plug->AttachGraphics(graphics);
    // The knobs' defaults are the parameters' (0 dB), not their first values.
    graphics->SyncControlsFromParams();
}

EditorUnit::~EditorUnit()
{
    if (mUnit)
        CloseComponent(mUnit);
}

EditorAU* EditorUnit::Plug() const
{
    return static_cast<EditorAU*>(GetComponentInstanceStorage(mUnit));
}

CountingGraphics* EditorUnit::Graphics() const
{
    EditorAU* plug = Plug();
    return plug ? static_cast<CountingGraphics*>(plug->GetGUI()) : nullptr;
}

bool Screenshot(const char* path, int w, int h)
{
    return AUHostEditor::Screenshot(path, w, h);
}

} // namespace cocoatest
