#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include "framework/GUIHelper9.h"
#include "framework/ICaptionControl.h"
#include "framework/IGraphicsFolder.h"
#include "framework/IKnobMultiControl.h"
#include "framework/IParam.h"
#include "framework/ITextControl.h"
#include "platform/mac/cocoa/NSApplicationLoad.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_LoadPNG.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/support/AppKitDriver.h"
#include "tests/support/CopyFiles.h"
#include "tests/support/GNUstepSandbox.h"
#include "tests/support/XvfbDisplay.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cocoatest {

namespace {

// Ends the X server after the last test, so that no process outlives the
// program.
class StopXvfbAtEnd : public ::testing::Environment {
public:
    void TearDown() override { XvfbDisplay::Stop(); }
};

const auto* gStopXvfbAtEnd = ::testing::AddGlobalTestEnvironment(new StopXvfbAtEnd);

} // namespace

bool Start() {
    // Links in the program's own GNUstep servers (set up before main).
    (void)testsupport::GNUstepSandbox::Active();
    if (!XvfbDisplay::Ensure()) return false;
    NSApplicationLoad();
    return true;
}

void StopXvfb() {
    XvfbDisplay::Stop();
}

bool WriteFailures(const ::testing::TestPartResultArray& results) {
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    return failed;
}

void AppKitTest::SetUp() {
    mPool = [[NSAutoreleasePool alloc] init];
    if (!Start()) GTEST_SKIP() << "no X server";
}

void AppKitTest::TearDown() {
    [mPool release];
    mPool = nil;
}

void Pump(double seconds) {
    testsupport::PumpEvents(seconds);
}

bool PumpUntil(const std::function<bool()>& condition, double seconds) {
    NSDate* end = [NSDate dateWithTimeIntervalSinceNow:seconds];
    while (!condition()) {
        if ([end timeIntervalSinceNow] <= 0) return condition();
        Pump(0.01);
    }
    return true;
}

bool XdoTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("xdotool"));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execvp("xdotool", argv.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

NSView* FindView(NSView* view, const std::function<bool(NSView*)>& match) {
    if (match(view)) return view;
    NSArray* subviews = [view subviews];
    for (NSUInteger i = 0; i < [subviews count]; ++i)
        if (NSView* found = FindView([subviews objectAtIndex:i], match)) return found;
    return nil;
}

NSButton* FindButton(NSView* view, NSString* title) {
    return (NSButton*)FindView(view, [title](NSView* v) {
        return [v isKindOfClass:[NSButton class]] && [[(NSButton*)v title] isEqualToString:title];
    });
}

} // namespace cocoatest

// The answer a ModalAnswerer gives, kept by its timer target as an opaque
// pointer: the compiler's type encoding of instance variables cannot
// describe a std::function.
static bool Answer(void* answer, NSWindow* modal);
static void Delete(void* answer);

// The timer target behind ModalAnswerer.
@interface ModalAnswererTarget : NSObject {
@public
    // Owned ModalAnswer; a pointer, since Objective-C ivars get no C++
    // construction.
    void* mAnswer;
    NSDate* mDeadline;
    bool mAnswered;
}
- (void)onTimer:(NSTimer*)timer;
@end

@implementation ModalAnswererTarget

- (void)onTimer:(NSTimer*)timer {
    NSWindow* modal = [NSApp modalWindow];
    if (!modal) return;
    if (!mAnswered && Answer(mAnswer, modal)) {
        mAnswered = true;
    } else if ([mDeadline timeIntervalSinceNow] <= 0) {
        [NSApp stopModalWithCode:NSRunAbortedResponse];
    } else {
        return;
    }
    // The modal loop notices that it was stopped at its next event.
    [NSApp postEvent:[NSEvent otherEventWithType:NSApplicationDefined
                                        location:NSZeroPoint
                                   modifierFlags:0
                                       timestamp:0
                                    windowNumber:0
                                         context:nil
                                         subtype:0
                                           data1:0
                                           data2:0]
             atStart:NO];
}

- (void)dealloc {
    Delete(mAnswer);
    [mDeadline release];
    [super dealloc];
}

@end

struct ModalAnswer {
    std::function<bool(NSWindow*)> answer;
};

static bool Answer(void* answer, NSWindow* modal) {
    return static_cast<ModalAnswer*>(answer)->answer(modal);
}

static void Delete(void* answer) {
    delete static_cast<ModalAnswer*>(answer);
}

namespace cocoatest {

ModalAnswerer::ModalAnswerer(std::function<bool(NSWindow*)> answer, double deadline) {
    ModalAnswererTarget* target = [[ModalAnswererTarget alloc] init];
    target->mAnswer = new ModalAnswer{std::move(answer)};
    target->mDeadline = [[NSDate dateWithTimeIntervalSinceNow:deadline] retain];
    target->mAnswered = false;
    NSTimer* timer = [NSTimer timerWithTimeInterval:0.02
                                             target:target
                                           selector:@selector(onTimer:)
                                           userInfo:nil
                                            repeats:YES];
    for (NSString* mode :
         {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode})
        [[NSRunLoop currentRunLoop] addTimer:timer forMode:mode];
    mTimer = [timer retain];
    mTarget = target;
}

ModalAnswerer::~ModalAnswerer() {
    [(NSTimer*)mTimer invalidate];
    [(NSTimer*)mTimer release];
    [(ModalAnswererTarget*)mTarget release];
}

bool ModalAnswerer::Answered() const {
    return static_cast<ModalAnswererTarget*>(mTarget)->mAnswered;
}

NSWindow* MakeHostWindow(int w, int h) {
    return testsupport::MakeTopLeftWindow(w, h);
}

void PostMouse(NSWindow* window, NSEventType type, int x, int y, int h, int clicks,
               NSUInteger flags) {
    testsupport::PostMouse(window, type, x, y, h, clicks, flags);
}

void PostKey(NSWindow* window, NSString* characters, unsigned short keyCode, NSUInteger flags) {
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

bool WriteText(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A knob strip: frame i is a 40 x 40 square whose band across grows with i.
bool WriteKnob(const std::string& path) {
    const int n = TestBundle::kKnobFrames;
    RAS_MemBitmap strip(kKnobSize, kKnobSize * n);
    for (int i = 0; i < n; ++i) {
        const int top = i * kKnobSize;
        RAS_FillRect(&strip, 0, top, kKnobSize, kKnobSize, 0xFF203040, 1.0f, 0);
        RAS_FillRect(&strip, 4, top + 4, 1 + i, kKnobSize - 8, 0xFFE0C040, 1.0f, 0);
    }
    return IGraphicsFolder::WritePNG(&strip, path.c_str());
}

} // namespace

TestBundle::TestBundle() {
    if (!mTemp.Ok()) return;
    mPath = mTemp.Path("Editor.component");
    mResources = mPath + "/Resources";
    if (mkdir(mPath.c_str(), 0700) != 0 || mkdir(mResources.c_str(), 0700) != 0) return;
    const std::string plist = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<plist version=\"1.0\"><dict>\n"
                                          "<key>CFBundleIdentifier</key><string>") +
                              kBundleID +
                              "</string>\n"
                              "<key>CFBundleExecutable</key><string>Editor</string>\n"
                              "</dict></plist>\n";
    mOk = WriteText(mResources + "/Info-gnustep.plist", plist.c_str()) &&
          WriteText(mResources + "/dummy.txt", "marker\n") && WriteKnob(mResources + "/knob.png");
    for (const char* picture : {"blue-knob.png", "textfield.png"})
        mOk = mOk && testsupport::CopyFile(std::string(STEMVOLTA_SOURCE_DIR "/plugin/resources/") +
                                               picture,
                                           mResources + "/" + picture);
    // A host opens the bundle through CoreFoundation.
    CFStringRef cfPath = CFStringCreateWithCString(nullptr, mPath.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, cfPath, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    mOk = mOk && bundle;
    if (url) CFRelease(url);
    CFRelease(cfPath);
}

TestBundle::~TestBundle() {
    Remove();
}

void TestBundle::Remove() {
    mTemp.Remove();
    mOk = false;
}

namespace {

TestBundle* gSharedBundle = nullptr; // set once SharedBundle() has made it

const TestBundle& SharedBundle() {
    static TestBundle bundle;
    gSharedBundle = &bundle;
    return bundle;
}

IEffectAU* CreateEditorAU() {
    return new EditorAU();
}

ComponentResult EditorEntry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &CreateEditorAU);
}

Component EditorComponent() {
    static Component component = [] {
        ComponentDescription description = {0x61756678, 0x65646974 /* 'edit' */,
                                            TestAU::kManufacturer, 0, 0};
        return RegisterComponentEntry(&EditorEntry, &description, "Maker: Editor", 0x00050505);
    }();
    return component;
}

} // namespace

void RemoveTestBundle() {
    if (gSharedBundle) gSharedBundle->Remove();
}

EditorLayout BuildEditor(IGraphics* graphics, IEffectBase* plug) {
    graphics->AttachPanelBackground(IColor(255, 40, 44, 52));
    GUIHelper9 helper;
    ICaptionControl* readout = nullptr;
    IKnobMultiControl* vocal = helper.CreateKnob(
        plug, graphics, 9101, "blue-knob.png", 180, 1.0, kKnobX, kKnobY, 0, "VOCAL", -1, nullptr,
        -1, nullptr, 9102, "textfield.png", 0, nullptr, true, &readout, 0, false);
    helper.AddAllControls(graphics);
    IText version(11, IColor(255, 150, 160, 170), "Tahoma");
    graphics->AttachControl(new ITextControl(plug, IRECT(400, 280, 520, 300), &version, "v5.5.5"));
    EditorLayout layout;
    if (vocal) layout.knob = vocal->GetRECT();
    if (readout) layout.readout = readout->GetRECT();
    return layout;
}

EditorUnit::EditorUnit(bool withEditor) {
    SharedBundle();
    if (OpenAComponent(EditorComponent(), &mUnit) != 0) return;
    EditorAU* plug = Plug();
    if (!withEditor || !plug) return;
    CountingGraphics* graphics = new CountingGraphics(plug, kWidth, kHeight, 25);
    graphics->SetBundleID(TestBundle::kBundleID);
    // The product's level parameter: its shape puts 0 dB at the knob's top
    // quarter.
    plug->GetParam(0)->SetShape(std::log(120.0 / 132.0) / -std::log(2.0));
    mLayout = BuildEditor(graphics, plug);
    plug->AttachGraphics(graphics);
    // The knobs' defaults are the parameters' (0 dB), not their first values.
    graphics->SyncControlsFromParams();
}

EditorUnit::~EditorUnit() {
    if (mUnit) CloseComponent(mUnit);
}

EditorAU* EditorUnit::Plug() const {
    return static_cast<EditorAU*>(GetComponentInstanceStorage(mUnit));
}

CountingGraphics* EditorUnit::Graphics() const {
    EditorAU* plug = Plug();
    return plug ? static_cast<CountingGraphics*>(plug->GetGUI()) : nullptr;
}

void EditorUnitTest::SetUp() {
    AppKitTest::SetUp();
    if (IsSkipped()) return;
    mUnit = std::make_unique<EditorUnit>(true);
    ASSERT_NE(mUnit->Graphics(), nullptr);
}

void EditorUnitTest::TearDown() {
    mUnit.reset();
    AppKitTest::TearDown();
}

} // namespace cocoatest
