#pragma once
// The editor view: redraws from a timer at the GUI's frame rate, turns
// AppKit mouse, wheel and key events into the GUI core's events (see
// CocoaEventMap for the arithmetic) and hosts the core's pop-up menus and
// text entry. Made and owned by IGraphicsMac.
//
// Every method that reaches the graphics context first checks that the view
// is still attached to it: a host that redraws, resizes or clicks a view
// whose editor was closed gets nothing done.
// Threads: the main thread only.
#import <AppKit/AppKit.h>

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
struct IRECT;
struct IText;

@interface IGraphicsCocoa_vStemvolta_au : NSView <NSTextFieldDelegate> {
    IGraphicsMac* mGraphics;     // nil once the editor is closing
    NSTimer* mTimer;             // the redraw timer, nil after killTimer
    NSTextField* mTextFieldView; // the open text entry, or nil
    NSString* mLastValidText;    // the entry's last text its formatter accepted
    IControl* mEdControl;
    IParam* mEdParam;
    int mPrevX;
    int mPrevY;
    BOOL mIsResizing;
}
- (id)initWithIGraphics:(IGraphicsMac*)graphics;
- (void)onTimer:(NSTimer*)timer;
- (void)getMouseXY:(NSEvent*)event x:(int*)x y:(int*)y;
- (void)killTimer;
- (IPopupMenu*)createIPopupMenu:(IPopupMenu*)menu:(NSRect)rect;
- (void)createTextEntry:(IControl*)
                control:(IParam*)param
                       :(IText*)text
                       :(const char*)str
                       :(NSRect)rect;
- (void)endUserInput;
- (void)registerToolTip:(IControl*)control;
// The tool-tip owner's answer: the tip of the control under the mouse, "" for none.
- (NSString*)view:(NSView*)view
    stringForToolTip:(NSToolTipTag)tag
               point:(NSPoint)point
            userData:(void*)data;
- (void)setIsResizing:(BOOL)resizing;
// The graphics context the view is attached to, null once closing.
- (IGraphicsMac*)graphics;
// Closing: the view forgets the context without calling it.
- (void)detachGraphics;
- (NSTextField*)textField;
- (NSTimer*)timer;
@end
