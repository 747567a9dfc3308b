#include "platform/mac/cocoa/IGraphicsMac.h"

#include "framework/IControl.h"
#include "framework/IEffectBase.h"
#include "platform/mac/cocoa/CarbonWindowRef.h"
#include "platform/mac/cocoa/CustomCocoaWindow.h"
#include "platform/mac/cocoa/GNUstepServerCall.h"
#include "platform/mac/cocoa/IGraphicsCocoa.h"
#include "platform/mac/cocoa/NSApplicationLoad.h"
#include "raster/RAS_LoadPNG.h"

#include <GNUstepGUI/GSDisplayServer.h>

#include <ColorSync/ColorSync.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

IGraphicsCocoa_vStemvolta_au* View(void* view) {
    return static_cast<IGraphicsCocoa_vStemvolta_au*>(view);
}

void SetFromNSString(KIT_String& out, NSString* text) {
    const char* utf8 = [text UTF8String];
    if (utf8) out.Set(utf8);
}

NSString* ToNSString(const char* text) {
    NSString* s = text ? [NSString stringWithUTF8String:text] : nil;
    return s ? s : @"";
}

// The bundle with the plug-in's identifier: one AppKit knows, else one the
// host opened through CoreFoundation (then opened here by its folder).
NSBundle* PluginBundle(const char* identifier) {
    NSString* name = ToNSString(identifier);
    NSBundle* bundle = [NSBundle bundleWithIdentifier:name];
    if (bundle) return bundle;
    CFStringRef cfName =
        CFStringCreateWithCString(nullptr, identifier ? identifier : "", kCFStringEncodingUTF8);
    CFBundleRef cfBundle = cfName ? CFBundleGetBundleWithIdentifier(cfName) : nullptr;
    if (cfName) CFRelease(cfName);
    if (!cfBundle) return nil;
    CFURLRef url = CFBundleCopyBundleURL(cfBundle);
    char path[4096];
    const bool ok = url && CFURLGetFileSystemRepresentation(
                               url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    if (url) CFRelease(url);
    return ok ? [NSBundle bundleWithPath:[NSString stringWithUTF8String:path]] : nil;
}

// The display profile's colour space on systems above 10.6; device RGB on
// older or unknown ones, or when the profile or its space cannot be had.
CGColorSpaceRef CreateScreenColorSpace() {
    CGColorSpaceRef space = nullptr;
    if (IGraphicsMac::GetUserOSVersion() > 0x106F) {
        CMProfileRef profile = nullptr;
        if (CMGetSystemProfile(&profile) == 0 && profile) {
            space = CGColorSpaceCreateWithPlatformColorSpace(profile);
            CMCloseProfile(profile);
        }
    }
    return space ? space : CGColorSpaceCreateDeviceRGB();
}

// The resource's path for a file name: its last component split at the
// last "." into name and type. Nil when there is no such resource.
NSString* ResourceFor(const char* identifier, const char* fileName) {
    NSString* last = [ToNSString(fileName) lastPathComponent];
    NSString* base = [last stringByDeletingPathExtension];
    NSString* type = [last pathExtension];
    return [PluginBundle(identifier) pathForResource:base ofType:type];
}

} // namespace

// [main thread] every member below but the constructor (any thread).

IGraphicsMac::IGraphicsMac(IEffectBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {
    // The pictures come through Foundation; AppKit waits for the editor.
    FoundationLoad();
}

IGraphicsMac::~IGraphicsMac() {
    CloseWindow();
    CGColorSpaceRelease(mColorSpace);
    mColorSpace = nullptr;
}

bool IGraphicsMac::DrawScreen(const IRECT* rect, bool useRect) {
    if (!mView || !mDrawBitmap) return false;
    NSGraphicsContext* context = [NSGraphicsContext currentContext];
    if (!context) return false;
    // Made once, on the first copy. AppKit here takes the pixels as device
    // RGB (below); the space is what a CoreGraphics copy would tag them with.
    if (!mColorSpace) mColorSpace = CreateScreenColorSpace();
    NSRect dest = NSMakeRect(0, 0, mWidth, mHeight);
    if (useRect && rect)
        dest = NSMakeRect(rect->L, mHeight - rect->B, rect->R - rect->L, rect->B - rect->T);

    // A display of two device pixels per point gets every pixel doubled.
    const NSSize device = [View(mView) convertSizeToBase:NSMakeSize(1, 1)];
    // The view shows only the area it is redrawing: no more is converted
    // (the whole bitmap when it goes into a rect of its own).
    if (!mScreen.Build(mDrawBitmap, device.width > 1.9, useRect ? nullptr : rect)) return false;
    unsigned char* planes[1] = {mScreen.Bytes()};
    NSBitmapImageRep* image =
        [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:planes
                                                pixelsWide:mScreen.Width()
                                                pixelsHigh:mScreen.Height()
                                             bitsPerSample:8
                                           samplesPerPixel:4
                                                  hasAlpha:YES
                                                  isPlanar:NO
                                            colorSpaceName:NSDeviceRGBColorSpace
                                               bytesPerRow:mScreen.RowSpan() * 4
                                              bitsPerPixel:32];
    if (!image) return false;
    [image drawInRect:dest];
    [image release];
    return true;
}

bool IGraphicsMac::MeasureIText(IText* text, const char* str, IRECT* rect) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const bool ok = IGraphics::MeasureIText(text, str, rect);
    [pool release];
    return ok;
}

void IGraphicsMac::EndUserInput(bool commit) {
    if (mView) [View(mView) endUserInput];
}

void IGraphicsMac::Resize(int w, int h) {
    if (w == mWidth && h == mHeight) return;
    [View(mView) setIsResizing:YES];
    IGraphics::Resize(w, h);
    [View(mView) setFrameSize:NSMakeSize(w, h)];
    [View(mView) setIsResizing:NO];
}

IGraphicsMac::MessageButtons IGraphicsMac::ButtonsForType(int type) {
    switch (type) {
    case 4:
        return {"Yes", "No", nullptr};
    case 3:
        return {"Yes", "No", "Cancel"};
    case 1:
        return {"OK", "Cancel", nullptr};
    default:
        return {"OK", nullptr, nullptr};
    }
}

int IGraphicsMac::MessageBoxResult(int button) {
    switch (button) {
    case 0:
        return 1;
    case 1:
        return 7;
    case 2:
        return 2;
    default:
        return 0;
    }
}

int IGraphicsMac::ShowMessageBox(const char* text, const char* caption, int type) {
    const MessageButtons buttons = ButtonsForType(type);
    NSAlert* alert = [[NSAlert alloc] init];
    [alert setAlertStyle:NSInformationalAlertStyle];
    [alert setMessageText:ToNSString(caption)];
    [alert setInformativeText:ToNSString(text)];
    for (const char* title : {buttons.defaultButton, buttons.alternateButton, buttons.otherButton})
        if (title) [alert addButtonWithTitle:[NSString stringWithUTF8String:title]];
    // The buttons answer NSAlertFirstButtonReturn onwards, in the order added.
    const NSInteger answer = [alert runModal];
    [alert release];
    return MessageBoxResult((int)(answer - NSAlertFirstButtonReturn));
}

IPopupMenu* IGraphicsMac::CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) {
    ClearMouseCapture();
    if (!mView || !menu || !rect) return nullptr;
    return [View(mView) createIPopupMenu:
                                    menu:NSMakeRect(rect->L, mHeight - rect->B, rect->R - rect->L,
                                                    rect->B - rect->T)];
}

void IGraphicsMac::CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                                   IParam* param) {
    if (!mView || !rect) return;
    // The field editor takes the selection, which goes to GNUstep's
    // pasteboard server. When that fails, no entry stays half open.
    IGraphicsCocoa_vStemvolta_au* view = View(mView);
    const NSRect frame =
        NSMakeRect(rect->L, mHeight - rect->B, rect->R - rect->L, rect->B - rect->T);
    if (!GNUstepServerCall::Run([&] { [view createTextEntry:control:param:text:str:frame]; }))
        [view endUserInput];
}

void IGraphicsMac::HostPath(KIT_String& path) {
    NSBundle* bundle = PluginBundle(mBundleID.Get());
    if (bundle && [bundle executablePath]) SetFromNSString(path, [bundle executablePath]);
}

void IGraphicsMac::PluginPath(KIT_String& path) {
    NSBundle* bundle = PluginBundle(mBundleID.Get());
    if (bundle)
        SetFromNSString(path, [[[bundle bundlePath] stringByDeletingLastPathComponent]
                                  stringByAppendingString:@"/"]);
}

void IGraphicsMac::DesktopPath(KIT_String& path) {
    NSArray* paths = NSSearchPathForDirectoriesInDomains(NSDesktopDirectory, NSUserDomainMask, YES);
    if ([paths count] > 0) SetFromNSString(path, [paths objectAtIndex:0]);
}

void IGraphicsMac::ResourcePath(KIT_String& out, const char* fileName) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSString* path = ResourceFor(mBundleID.Get(), fileName);
    if (path) SetFromNSString(out, path);
    [pool release];
}

void IGraphicsMac::AppSupportPath(KIT_String& path, bool system) {
    NSArray* paths = NSSearchPathForDirectoriesInDomains(
        NSApplicationSupportDirectory, system ? NSSystemDomainMask : NSUserDomainMask, YES);
    if ([paths count] > 0) SetFromNSString(path, [paths objectAtIndex:0]);
}

void IGraphicsMac::MusicFolderPath(KIT_String& path) {
    SetFromNSString(path, [NSHomeDirectory() stringByAppendingString:@"/Music"]);
}

void IGraphicsMac::PromptForFile(KIT_String* fileName, int action, KIT_String* dir,
                                 const char* extensions) {
    if (!fileName) return;
    if (!WindowIsOpen()) {
        fileName->Set("");
        return;
    }
    // The panels ask GNUstep's servers (icons, the pasteboard for drags):
    // when that fails, no file was chosen.
    if (!GNUstepServerCall::Run([&] { RunFilePanel(fileName, action, dir, extensions); }))
        fileName->Set("");
}

void IGraphicsMac::RunFilePanel(KIT_String* fileName, int action, KIT_String* dir,
                                const char* extensions) {
    NSString* folder = dir ? ToNSString(dir->Get()) : @"";
    if ([folder length] == 0) {
        folder = @"~/Desktop";
        if (dir) dir->Set("~/Desktop");
    }
    NSString* startFile = ToNSString(fileName->Get());
    fileName->Set("");
    NSArray* types = [ToNSString(extensions) componentsSeparatedByString:@" "];
    NSString* expanded = [folder stringByExpandingTildeInPath];

    NSInteger result;
    NSString* chosen = nil;
    if (action == 1) {
        NSSavePanel* panel = [NSSavePanel savePanel];
        [panel setAllowedFileTypes:types];
        [panel setAllowsOtherFileTypes:NO];
        result = [panel runModalForDirectory:expanded file:startFile];
        chosen = [panel filename];
    } else {
        NSOpenPanel* panel = [NSOpenPanel openPanel];
        [panel setCanChooseFiles:YES];
        [panel setCanChooseDirectories:NO];
        [panel setResolvesAliases:YES];
        result = [panel runModalForDirectory:expanded file:startFile types:types];
        chosen = [panel filename];
    }
    if (result != NSOKButton || !chosen) return;
    SetFromNSString(*fileName, chosen);
    if (dir)
        SetFromNSString(*dir,
                        [[chosen stringByDeletingLastPathComponent] stringByAppendingString:@"/"]);
}

bool IGraphicsMac::OpenURL(const char* url, const char* errorMessage) {
    NSString* text = ToNSString(url);
    NSURL* target = [text rangeOfString:@"http"].location != NSNotFound
                        ? [NSURL URLWithString:text]
                        : [NSURL fileURLWithPath:text];
    if (!target) return true;
    bool opened = false;
    GNUstepServerCall::Run([&] { opened = [[NSWorkspace sharedWorkspace] openURL:target]; });
    return opened;
}

void* IGraphicsMac::OpenWindow(void* parent) {
    if (mView) return mView;
    if (!NSApplicationLoad()) {
        // A host shows nothing in its place: say why, once per try.
        const char* name = mPlug ? mPlug->GetEffectName() : "";
        std::fprintf(stderr, "%s: the editor cannot be opened: %s\n", *name ? name : "plug-in",
                     NSApplicationLoadFailure());
        return nullptr;
    }
    CloseWindow();
    IGraphicsCocoa_vStemvolta_au* view =
        [[IGraphicsCocoa_vStemvolta_au alloc] initWithIGraphics:this];
    if (!view) return nullptr;
    mView = view;
    if (parent) [static_cast<NSView*>(parent) addSubview:view];
    UpdateTooltips();
    return mView;
}

void IGraphicsMac::AttachSubWindow(void* hostWindow) {
    if (!hostWindow || mParentWindow) return;
    NSWindow* wrapper = WrapCarbonWindowRef(hostWindow);
    if (!wrapper) return;
    [wrapper setCanHide:YES];
    [wrapper setReleasedWhenClosed:YES];
    const NSRect frame = [wrapper frame];
    const double offset =
        frame.size.width > mWidth ? floor((frame.size.width - mWidth) * 0.5) : 0.0;
    CustomCocoaWindow_vStemvolta_au* child = [[CustomCocoaWindow_vStemvolta_au alloc]
        initWithContentRect:NSMakeRect(frame.origin.x + offset, frame.origin.y, mWidth, mHeight)
                  styleMask:NSBorderlessWindowMask
                    backing:NSBackingStoreBuffered
                      defer:NO];
    [child setOpaque:YES];
    [child setCanHide:YES];
    [child setHasShadow:NO];
    [child setReleasedWhenClosed:YES];
    OpenWindow([child contentView]);
    [wrapper addChildWindow:child ordered:NSWindowAbove];
    [wrapper orderFront:nil];
    [wrapper display];
    [child performSelector:@selector(orderFront:) withObject:nil afterDelay:0.1];
    mParentWindow = wrapper;
}

void IGraphicsMac::RemoveSubWindow() {
    NSWindow* wrapper = static_cast<NSWindow*>(mParentWindow);
    if (!wrapper) return;
    NSArray* children = [wrapper childWindows];
    NSWindow* child = [children count] > 0 ? [children objectAtIndex:0] : nil;
    // A child removed within the attach's delay must not come back on
    // screen when the delayed ordering fires.
    if (child)
        [NSObject cancelPreviousPerformRequestsWithTarget:child
                                                 selector:@selector(orderFront:)
                                                   object:nil];
    CloseWindow();
    [child orderOut:nil];
    [wrapper orderOut:nil];
    [child close];
    if (child) [wrapper removeChildWindow:child];
    [wrapper close];
    mParentWindow = nullptr;
}

void IGraphicsMac::CloseWindow() {
    if (!mView) return;
    IGraphicsCocoa_vStemvolta_au* view = View(mView);
    mView = nullptr;
    [view removeAllToolTips];
    [view killTimer];
    if ([view graphics] == this) {
        [view detachGraphics];
        [view removeFromSuperview];
    }
    [view release];
}

bool IGraphicsMac::GetTextFromClipboard(KIT_String& out) {
    // The pasteboard is GNUstep's pasteboard server, which may have gone
    // or be launched here.
    NSString* text = nil;
    const bool reached = GNUstepServerCall::Run(
        [&] { text = [[NSPasteboard generalPasteboard] stringForType:NSStringPboardType]; });
    if (!reached || !text) {
        out.Set("");
        return false;
    }
    SetFromNSString(out, text);
    return true;
}

void IGraphicsMac::HideMouseCursor() {
    if (mCursorHidden) return;
    [NSCursor hide];
    mCursorHidden = true;
    const NSPoint p = [NSEvent mouseLocation];
    int screenW = 0, screenH = 0;
    GetScreenSize(&screenW, &screenH);
    mHiddenMousePointX = (int)p.x;
    mHiddenMousePointY = screenH - (int)p.y;
}

void IGraphicsMac::ShowMouseCursor() {
    if (!mCursorHidden) return;
    // Back where it was hidden (a knob drag moved it meanwhile).
    int screenW = 0, screenH = 0;
    GetScreenSize(&screenW, &screenH);
    [GSCurrentServer()
        setMouseLocation:NSMakePoint(mHiddenMousePointX, screenH - mHiddenMousePointY)
                onScreen:0];
    [NSCursor unhide];
    mCursorHidden = false;
}

void IGraphicsMac::UpdateTooltips() {
    if (!mView || !TooltipsEnabled()) return;
    IGraphicsCocoa_vStemvolta_au* view = View(mView);
    [view removeAllToolTips];
    for (int i = 0; i < NControls(); ++i) {
        IControl* control = GetControl(i);
        const IRECT& r = control->GetRECT();
        if (!control->IsHidden() && !r.Empty()) [view registerToolTip:control];
    }
}

bool IGraphicsMac::GetScreenSize(int* width, int* height) {
    const NSRect frame = [[NSScreen mainScreen] frame];
    if (width) *width = (int)frame.size.width;
    if (height) *height = (int)frame.size.height;
    return true;
}

RAS_IBitmap* IGraphicsMac::OSLoadBitmap(int id, const char* name) {
    if (!name) return nullptr;
    const char* dot = std::strrchr(name, '.');
    if (!dot || strcasecmp(dot + 1, "png") != 0) return nullptr;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSString* base = [[ToNSString(name) lastPathComponent] stringByDeletingPathExtension];
    NSString* path = [PluginBundle(mBundleID.Get()) pathForResource:base ofType:@"png"];
    RAS_IBitmap* bitmap = nullptr;
    if ([path length] > 0) bitmap = RAS_LoadPNG([path fileSystemRepresentation], nullptr);
    [pool release];
    return bitmap;
}

int IGraphicsMac::GetUserOSVersion() {
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != 0) return 0;
    return (int)version;
}
