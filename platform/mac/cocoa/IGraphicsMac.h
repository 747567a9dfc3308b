#pragma once
// The editor's graphics context on macOS: the platform slots of IGraphics
// over AppKit, Foundation and CoreFoundation. It owns the editor view
// (IGraphicsCocoa_vStemvolta_au) while the editor is open, copies the draw
// bitmap to the screen, loads the PNG pictures from the plug-in bundle and
// supplies message boxes, file dialogs, folders, the clipboard, the cursor
// and tool tips.
//
// This header is plain C++ (the view and windows are opaque pointers), so
// that C++ code can make the context; the implementation is Objective-C++.
// Threads: everything here runs on the main thread (the host's GUI thread).
#include "framework/IGraphics.h"
#include "platform/mac/cocoa/ScreenImage.h"
#include "toolkit/KIT_String.h"

#include <CoreGraphics/CGColorSpace.h>

class IGraphicsMac : public IGraphics {
public:
    // [any thread] The core's constructor; Foundation is set up, AppKit not
    // yet: the plug-in opens, processes and keeps its state without a
    // display. The editor's first opening sets AppKit up (OpenWindow).
    IGraphicsMac(IEffectBase* plug, int width, int height, int fps = 0);
    // Closes the window first, then releases the screen's colour space.
    ~IGraphicsMac() override;

    // ---- Platform slots, in slot order [main thread] ----

    // Copies the draw bitmap into the view's current drawing context: the
    // whole view, or with useRect the area (L, H - B, R - L, B - T) in the
    // view's coordinates, which gets the whole bitmap. False without a
    // view or without a current context.
    bool DrawScreen(const IRECT* rect, bool useRect) override;
    bool MeasureIText(IText* text, const char* str, IRECT* rect) override;
    void EndUserInput(bool commit) override;
    // Nothing when the size is unchanged; else the core's Resize with the
    // view's frame following, the view marked as resizing meanwhile.
    void Resize(int w, int h) override;
    bool WindowIsOpen() override { return mView != nullptr; }
    const char* GetGUIAPI() override { return "Cocoa GUI"; }
    // A modal alert (caption as title, text as message). type 4: "Yes"
    // (default) and "No"; 3: "Yes", "No" and "Cancel"; 1: "OK" and
    // "Cancel"; other: "OK". Returns 1 for the default button, 7 for the
    // alternate, 2 for the other, 0 otherwise.
    int ShowMessageBox(const char* text, const char* caption, int type) override;
    // The menu with its chosen item, or null (nothing chosen, no view).
    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) override;
    // Opens the value prompt over rect. When GNUstep's pasteboard server
    // (which the field editor's selection reaches) fails meanwhile, no
    // prompt stays open and nothing it raised reaches the host.
    void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                         IParam* param) override;
    // The plug-in bundle's executable path (UTF-8); untouched without one.
    void HostPath(KIT_String& path) override;
    // The plug-in bundle's folder followed by "/"; untouched without one.
    void PluginPath(KIT_String& path) override;
    void DesktopPath(KIT_String& path) override;
    // The bundle's "Resources/<base>.<type>" for the file name's last
    // component; out untouched when there is no such file.
    void ResourcePath(KIT_String& out, const char* fileName) override;
    // The system's (system true) or the user's application-support folder.
    void AppSupportPath(KIT_String& path) override { AppSupportPath(path, false); }
    void AppSupportPath(KIT_String& path, bool system);
    // The home folder followed by "/Music".
    void MusicFolderPath(KIT_String& path) override;
    // Without an open window fileName becomes "" and nothing is shown. An
    // empty dir starts in "~/Desktop" (and dir is set to it). Action 1
    // saves, any other opens; extensions: file types separated by " ". On
    // OK fileName is the chosen path and dir its folder with a final "/";
    // cancelled, or a server of GNUstep's failed meanwhile: fileName "".
    void PromptForFile(KIT_String* fileName, int action, KIT_String* dir,
                       const char* extensions) override;
    bool PlatformQuery() override { return false; }
    // A text containing "http" opens as a URL, any other as a file path;
    // true when it was opened (and for a text that gives no URL); false when
    // a server of GNUstep's failed meanwhile.
    bool OpenURL(const char* url, const char* errorMessage) override;
    // Returns the open view, or makes one (in parent, an NSView*, when
    // given) and returns it. Null when AppKit cannot be set up (no display;
    // NSApplicationLoad): then one line on the standard error says why.
    void* OpenWindow(void* parent) override;
    // No Carbon editor in this build: null.
    void* OpenCarbonWindow(void* parentWindow, void* parentControl) override { return nullptr; }
    // The Carbon host window bridge: the editor in a borderless child
    // window centred across the host's window (hostWindow: its WindowRef,
    // here the number of one of the application's windows, see
    // CarbonWindowRef.h). Nothing when it cannot be wrapped or while
    // attached already.
    void AttachSubWindow(void* hostWindow) override;
    void RemoveSubWindow() override;
    // Removes the tool tips, stops the timer and takes the view out of its
    // superview. Nothing while closed.
    void CloseWindow() override;
    void* GetWindow() override { return mView; }
    // The general pasteboard's plain string as UTF-8 and true; "" and false
    // when there is none. Like OpenURL and PromptForFile, which also reach
    // GNUstep's servers, it raises no SIGPIPE in the host when a server has
    // gone, nothing GNUstep raises on a broken connection reaches the host
    // (it counts as no string), and the host's signal handlers stay as they
    // were (GNUstepServerCall).
    bool GetTextFromClipboard(KIT_String& out) override;
    // Hides the cursor and remembers where it is (x, screen height - y);
    // showing it again puts it back there. Each does nothing twice.
    void HideMouseCursor() override;
    void ShowMouseCursor() override;
    void UpdateTooltips() override;
    bool GetScreenSize(int* width, int* height) override;
    // A name whose extension is "png" (any case) loads the bundle resource
    // of its base name and type "png"; null otherwise or when missing.
    RAS_IBitmap* OSLoadBitmap(int id, const char* name) override;

    // ---- For the view and the plug-in ----

    // The plug-in's bundle identifier; "" makes every lookup use "".
    void SetBundleID(const char* id) { mBundleID.Set(id ? id : ""); }
    const char* GetBundleID() const { return mBundleID.Get(); }
    // The lock the drawing holds; the view's resizing takes it too.
    KIT_Mutex& GetMutex() { return mMutex; }
    // The control under the mouse for mouse-over tracking, -1 when none.
    int GetMouseOver() const { return mMouseOver; }
    // The system version as 0xMMmm (Gestalt 'sysv'), 0 when unknown.
    static int GetUserOSVersion();

    // The alert's buttons for a message-box type (null: none) and the
    // message-box result for the button pressed (0 default, 1 alternate,
    // 2 other, anything else none).
    struct MessageButtons {
        const char* defaultButton;
        const char* alternateButton;
        const char* otherButton;
    };
    static MessageButtons ButtonsForType(int type);
    static int MessageBoxResult(int button);

    // The screen copy's colour space: null until the first copy, then the
    // display profile's space on systems above 10.6 (device RGB below, or
    // when the profile cannot be had); owned, released by the destructor.
    CGColorSpaceRef GetColorSpace() const { return mColorSpace; }

private:
    // PromptForFile's panel, run inside a GNUstepServerCall.
    void RunFilePanel(KIT_String* fileName, int action, KIT_String* dir, const char* extensions);

    void* mView = nullptr; // IGraphicsCocoa_vStemvolta_au*, retained
    KIT_String mBundleID;
    CGColorSpaceRef mColorSpace = nullptr;
    ScreenImage mScreen;           // the swizzled (and doubled) pixels
    void* mParentWindow = nullptr; // the NSWindow over a Carbon host window
};
