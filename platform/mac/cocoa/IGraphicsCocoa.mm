#include "platform/mac/cocoa/IGraphicsCocoa.h"

#include "framework/IControl.h"
#include "framework/IParam.h"
#include "framework/IPopupMenu.h"
#include "platform/mac/cocoa/CocoaEventMap.h"
#include "platform/mac/cocoa/CocoaFormatter.h"
#include "platform/mac/cocoa/GNUstepServerCall.h"
#include "platform/mac/cocoa/IGraphicsMac.h"
#include "platform/mac/cocoa/IGraphicsMenuRcvr.h"
#include "platform/mac/cocoa/IGraphicsNSMenu.h"

#include <cmath>

namespace {

NSRect ToNSRect(const CocoaEventMap::ViewRect& r) {
    return NSMakeRect(r.x, r.y, r.w, r.h);
}

NSColor* ToNSColor(const IColor& c) {
    return [NSColor colorWithCalibratedRed:c.R / 255.0
                                     green:c.G / 255.0
                                      blue:c.B / 255.0
                                     alpha:c.A / 255.0];
}

} // namespace

// [main thread] every method.
@implementation IGraphicsCocoa_vStemvolta_au

- (id)init {
    self = [super init];
    if (self) {
        mGraphics = nullptr;
        mTimer = nil;
        mTextFieldView = nil;
        mLastValidText = nil;
        mEdControl = nullptr;
        mEdParam = nullptr;
        mPrevX = mPrevY = 0;
        mIsResizing = NO;
    }
    return self;
}

- (id)initWithIGraphics:(IGraphicsMac*)graphics {
    self = [super initWithFrame:NSMakeRect(0, 0, graphics->Width(), graphics->Height())];
    if (!self) return nil;
    mGraphics = graphics;
    const double seconds = 1.0 / graphics->FPS();
    mTimer = [NSTimer timerWithTimeInterval:seconds
                                     target:self
                                   selector:@selector(onTimer:)
                                   userInfo:nil
                                    repeats:YES];
    // One mode at a time: a timer added for the common modes never fires on
    // this platform. The three keep it running while the mouse tracks and
    // while modal panels are up.
    NSRunLoop* loop = [NSRunLoop currentRunLoop];
    [loop addTimer:mTimer forMode:NSDefaultRunLoopMode];
    [loop addTimer:mTimer forMode:NSEventTrackingRunLoopMode];
    [loop addTimer:mTimer forMode:NSModalPanelRunLoopMode];
    return self;
}

- (IGraphicsMac*)graphics {
    return mGraphics;
}

- (void)detachGraphics {
    mGraphics = nullptr;
}

- (NSTextField*)textField {
    return mTextFieldView;
}

- (NSTimer*)timer {
    return mTimer;
}

- (BOOL)isOpaque {
    return mGraphics ? YES : NO;
}

- (BOOL)acceptsFirstResponder {
    return YES;
}

// Real clicks reach a view of an inactive window only through this.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
    return YES;
}

- (void)viewDidMoveToWindow {
    NSWindow* window = [self window];
    if (window) {
        [window makeFirstResponder:self];
        [window setAcceptsMouseMovedEvents:YES];
    }
}

- (void)drawRect:(NSRect)rect {
    if (!mGraphics) return;
    IRECT area = CocoaEventMap::ViewToGUI(
        {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}, mGraphics->Height());
    mGraphics->Draw(&area);
}

- (void)onTimer:(NSTimer*)timer {
    if (timer != mTimer || !mGraphics) return;
    IRECT dirty;
    if (mGraphics->IsDirty(&dirty))
        [self setNeedsDisplayInRect:ToNSRect(CocoaEventMap::GUIToView(dirty, mGraphics->Height()))];
}

- (void)getMouseXY:(NSEvent*)event x:(int*)x y:(int*)y {
    const NSPoint p = [self convertPoint:[event locationInWindow] fromView:nil];
    const int height = mGraphics ? mGraphics->Height() : (int)[self frame].size.height;
    CocoaEventMap::ViewToGUI(p.x, p.y, height, x, y);
    mPrevX = *x;
    mPrevY = *y;
}

// The event's GUI point and modifiers (right-button ones when right);
// false, with nothing done, when the view is detached or, for a drag
// (drag), while a text entry is open.
- (BOOL)eventPoint:(NSEvent*)event
             right:(BOOL)right
              drag:(BOOL)drag
                 x:(int*)x
                 y:(int*)y
               mod:(IMouseMod*)mod {
    if (!mGraphics || (drag && mTextFieldView)) return NO;
    [self getMouseXY:event x:x y:y];
    const uint64_t flags = [event modifierFlags];
    *mod = right ? CocoaEventMap::RightMod(flags) : CocoaEventMap::LeftMod(flags);
    return YES;
}

- (void)mouseDown:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if (![self eventPoint:event right:NO drag:NO x:&x y:&y mod:&mod]) return;
    if ([event clickCount] < 2)
        mGraphics->OnMouseDown(x, y, &mod);
    else
        mGraphics->OnMouseDblClick(x, y, &mod);
}

- (void)mouseUp:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:NO drag:NO x:&x y:&y mod:&mod])
        mGraphics->OnMouseUp(x, y, &mod);
}

- (void)mouseDragged:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:NO drag:YES x:&x y:&y mod:&mod])
        mGraphics->OnMouseDrag(x, y, &mod);
}

- (void)rightMouseDown:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:YES drag:NO x:&x y:&y mod:&mod])
        mGraphics->OnMouseDown(x, y, &mod);
}

- (void)rightMouseUp:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:YES drag:NO x:&x y:&y mod:&mod])
        mGraphics->OnMouseUp(x, y, &mod);
}

- (void)rightMouseDragged:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:YES drag:YES x:&x y:&y mod:&mod])
        mGraphics->OnMouseDrag(x, y, &mod);
}

- (void)mouseMoved:(NSEvent*)event {
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:NO drag:NO x:&x y:&y mod:&mod])
        mGraphics->OnMouseOver(x, y, &mod);
}

- (void)keyDown:(NSEvent*)event {
    NSString* characters = [event charactersIgnoringModifiers];
    if ([characters length] != 1) return;
    const int key = CocoaEventMap::GUIKey(CocoaEventMap::MacKeyCodeFromX([event keyCode]),
                                          [characters characterAtIndex:0]);
    if (key == CocoaEventMap::kNextResponder || !mGraphics ||
        !mGraphics->OnKeyDown(mPrevX, mPrevY, key))
        [[self nextResponder] keyDown:event];
}

- (void)flagsChanged:(NSEvent*)event {
    if (mGraphics) mGraphics->OnKeyDown(mPrevX, mPrevY, -1);
}

- (void)scrollWheel:(NSEvent*)event {
    if (!mGraphics) return;
    if (mTextFieldView) [self endUserInput];
    // Precise (trackpad) deltas where the event knows them.
    bool precise = false;
    double preciseDelta = 0.0;
    const SEL hasPrecise = @selector(hasPreciseScrollingDeltas);
    const SEL scrollingY = @selector(scrollingDeltaY);
    if ([event respondsToSelector:hasPrecise] && [event respondsToSelector:scrollingY]) {
        auto hasPreciseFn = reinterpret_cast<BOOL (*)(id, SEL)>(
            reinterpret_cast<void (*)()>([event methodForSelector:hasPrecise]));
        auto scrollingYFn = reinterpret_cast<CGFloat (*)(id, SEL)>(
            reinterpret_cast<void (*)()>([event methodForSelector:scrollingY]));
        precise = hasPreciseFn(event, hasPrecise);
        preciseDelta = scrollingYFn(event, scrollingY);
    }
    const double delta = CocoaEventMap::WheelDelta(precise, preciseDelta, [event deltaY]);
    int x, y;
    IMouseMod mod;
    if ([self eventPoint:event right:NO drag:NO x:&x y:&y mod:&mod])
        mGraphics->OnMouseWheel(x, y, &mod, delta);
}

- (void)killTimer {
    [mTimer invalidate];
    mTimer = nil;
}

- (void)removeFromSuperview {
    // This platform's addSubview: sends the view a removal before it has a
    // superview: that closes nothing.
    if (![self superview]) {
        [super removeFromSuperview];
        return;
    }
    // Closing the editor lets go of the context's reference to this view.
    [[self retain] autorelease];
    if (mTextFieldView) [self endUserInput];
    if (mGraphics) {
        IGraphicsMac* graphics = mGraphics;
        mGraphics = nullptr;
        graphics->CloseWindow();
    }
    [super removeFromSuperview];
}

// The formatter's refusal, which this platform's text field does not
// enforce: the last accepted text is put back.
- (void)controlTextDidChange:(NSNotification*)note {
    if (!mTextFieldView || [note object] != mTextFieldView) return;
    NSText* editor = [[note userInfo] objectForKey:@"NSFieldEditor"];
    if (!editor) editor = [mTextFieldView currentEditor];
    NSString* text = editor ? [editor string] : [mTextFieldView stringValue];
    NSFormatter* formatter = [mTextFieldView formatter];
    if (formatter && ![formatter isPartialStringValid:text
                                     newEditingString:NULL
                                     errorDescription:NULL]) {
        NSString* previous = mLastValidText ? mLastValidText : @"";
        if (editor) {
            [editor setString:previous];
            [editor setSelectedRange:NSMakeRange([previous length], 0)];
        } else {
            [mTextFieldView setStringValue:previous];
        }
        return;
    }
    [mLastValidText release];
    mLastValidText = [text copy];
}

- (void)controlTextDidEndEditing:(NSNotification*)note {
    if (!mTextFieldView || [note object] != mTextFieldView) return;
    const char* text = [[mTextFieldView stringValue] UTF8String];
    if (mGraphics && mEdControl) {
        if (mEdParam)
            mGraphics->SetFromStringAfterPrompt(mEdControl, mEdParam, text ? text : "");
        else
            mEdControl->TextFromTextEntry(text ? text : "");
    }
    [self endUserInput];
    [self setNeedsDisplay:YES];
}

- (IPopupMenu*)createIPopupMenu:(IPopupMenu*)menu:(NSRect)rect {
    if (!menu) return nullptr;
    IGraphicsMenuRcvr_vStemvolta_au* receiver =
        [[[IGraphicsMenuRcvr_vStemvolta_au alloc] initWithFrame:rect] autorelease];
    IGraphicsNSMenu_vStemvolta_au* nsMenu = [IGraphicsNSMenu_vStemvolta_au alloc];
    nsMenu = [[nsMenu initWithIPopupMenuAndReciever:menu:receiver] autorelease];

    NSPoint location = rect.origin;
    location.y -= 4;
    location = [self convertPoint:location toView:nil];
    NSScreen* screen = [[self window] screen];
    CGFloat scale = 1.0;
    if ([screen respondsToSelector:@selector(backingScaleFactor)])
        scale = [screen backingScaleFactor];
    if (scale > 0.0) {
        location.x /= scale;
        location.y /= scale;
    }
    NSEvent* event = [NSEvent otherEventWithType:NSApplicationDefined
                                        location:location
                                   modifierFlags:0
                                       timestamp:0
                                    windowNumber:[[self window] windowNumber]
                                         context:nil
                                         subtype:0
                                           data1:0
                                           data2:0];
    [NSMenu popUpContextMenu:nsMenu withEvent:event forView:receiver];

    NSMenuItem* chosen = [receiver MenuItem];
    id owner = [chosen menu];
    if (!chosen || ![owner isKindOfClass:[IGraphicsNSMenu_vStemvolta_au class]]) return nullptr;
    IPopupMenu* chosenMenu = [owner AssociatedIPopupMenu];
    const int index = (int)[owner indexOfItem:chosen];
    if (!chosenMenu || index < 0) return nullptr;
    chosenMenu->SetChosenItemIdx(index);
    return chosenMenu;
}

- (void)createTextEntry:(IControl*)
                control:(IParam*)param
                       :(IText*)text
                       :(const char*)str
                       :(NSRect)rect {
    if (!control || !text || mTextFieldView) return;
    const CGFloat size = (int)(text->mSize * 0.9);
    NSFont* font = [NSFont fontWithName:[NSString stringWithFormat:@"%s Bold", text->mFont]
                                   size:size];
    if (!font) // this platform names its faces "Family-Bold"
        font = [NSFont fontWithName:[NSString stringWithFormat:@"%s-Bold", text->mFont] size:size];
    if (!font) // nor has every face
        font = [NSFont boldSystemFontOfSize:size];
    // A read-out is often lower than the font's line: the field then grows
    // about the read-out's middle, so that its whole line shows centred.
    const CGFloat line = std::ceil([font defaultLineHeightForFont]) + 2;
    NSRect frame = rect;
    if (frame.size.height < line) {
        frame.origin.y -= std::floor((line - frame.size.height) / 2);
        frame.size.height = line;
    }
    mTextFieldView = [[NSTextField alloc] initWithFrame:frame];
    [mTextFieldView setFont:font];
    switch (text->mAlign) {
    case IText::kAlignNear:
        [mTextFieldView setAlignment:NSLeftTextAlignment];
        break;
    case IText::kAlignFar:
        [mTextFieldView setAlignment:NSRightTextAlignment];
        break;
    default:
        [mTextFieldView setAlignment:NSCenterTextAlignment];
        break;
    }

    if (param) {
        CocoaFormatter_vStemvolta_au* formatter =
            [[[CocoaFormatter_vStemvolta_au alloc] init] autorelease];
        if (const char* accepted = CocoaEventMap::AcceptableCharacters(param->Type()))
            [formatter setAcceptableCharacterSet:[NSCharacterSet
                                                     characterSetWithCharactersInString:
                                                         [NSString stringWithUTF8String:accepted]]];
        [formatter setMaximumLength:control->GetTextEntryLength()];
        [mTextFieldView setFormatter:formatter];
    }

    [[mTextFieldView cell] setLineBreakMode:NSLineBreakByTruncatingTail];
    [mTextFieldView setAllowsEditingTextAttributes:NO];
    [mTextFieldView setTextColor:ToNSColor(text->mTextEntryFGColor)];
    [mTextFieldView setBackgroundColor:ToNSColor(text->mTextEntryBGColor)];

    NSString* initial = [NSString stringWithUTF8String:str ? str : ""];
    [mTextFieldView setStringValue:initial ? initial : @""];
    [mLastValidText release];
    mLastValidText = [[mTextFieldView stringValue] copy];
    [mTextFieldView setBordered:NO];
    [mTextFieldView setBezeled:NO];
    [mTextFieldView setDrawsBackground:YES];
    [mTextFieldView setFocusRingType:NSFocusRingTypeNone];
    [mTextFieldView setDelegate:self];
    [self addSubview:mTextFieldView];

    NSWindow* window = [self window];
    [window makeKeyAndOrderFront:nil];
    [window makeFirstResponder:mTextFieldView];
    NSText* editor = [mTextFieldView currentEditor];
    if ([editor isKindOfClass:[NSTextView class]]) {
        NSTextView* textView = (NSTextView*)editor;
        [textView setInsertionPointColor:ToNSColor(text->mTextEntryFGColor)];
        // The field editor grows far wider than the field and scrolls to
        // its end, which shows every text at the field's right edge: it
        // keeps the field's width instead, so the alignment holds (the
        // entry's length is limited to what fits).
        NSView* clip = [textView superview];
        if ([clip isKindOfClass:[NSClipView class]]) {
            [textView setHorizontallyResizable:NO];
            [[textView textContainer] setWidthTracksTextView:YES];
            [textView
                setFrameSize:NSMakeSize([clip bounds].size.width, [textView frame].size.height)];
            [(NSClipView*)clip scrollToPoint:NSZeroPoint];
        }
    }
    mEdParam = param;
    mEdControl = control;
}

- (void)endUserInput {
    NSTextField* field = mTextFieldView;
    mTextFieldView = nil;
    mEdControl = nullptr;
    mEdParam = nullptr;
    [mLastValidText release];
    mLastValidText = nil;
    // The field editor gives up the selection, which goes to GNUstep's
    // pasteboard server: should that fail, the entry is closed all the same.
    GNUstepServerCall::Run([&] {
        [field setDelegate:nil];
        [field removeFromSuperview];
        [[self window] makeFirstResponder:self];
    });
    // The field may be the one ending its editing right now: it lives until
    // its event is done.
    [field autorelease];
}

- (NSString*)view:(NSView*)view
    stringForToolTip:(NSToolTipTag)tag
               point:(NSPoint)point
            userData:(void*)data {
    if (!mGraphics) return @"";
    IControl* control = mGraphics->GetControl(mGraphics->GetMouseOver());
    const char* tip = control ? control->GetTooltip() : nullptr;
    NSString* text = tip ? [NSString stringWithUTF8String:tip] : nil;
    return text ? text : @"";
}

- (void)registerToolTip:(IControl*)control {
    if (!mGraphics || !control) return;
    [self addToolTipRect:ToNSRect(CocoaEventMap::GUIToView(control->GetRECT(), mGraphics->Height()))
                   owner:self
                userData:control];
}

- (id)hostExtendedDragOp:(id)operation retGlob:(void*)glob {
    NSView* parent = [self superview];
    if (!mGraphics || ![parent respondsToSelector:@selector(hostExtendedDragOp:retGlob:)])
        return nil;
    id result = [(id)parent hostExtendedDragOp:operation retGlob:glob];
    if ([result respondsToSelector:@selector(intValue)])
        mGraphics->ForwardDragOp([result intValue]);
    return result;
}

- (void)setIsResizing:(BOOL)resizing {
    mIsResizing = resizing;
}

- (void)setFrameSize:(NSSize)size {
    if (!mGraphics) {
        [super setFrameSize:size];
        return;
    }
    KIT_Mutex::ScopedLock lock(&mGraphics->GetMutex());
    [super setFrameSize:size];
}

- (void)dealloc {
    [mTimer invalidate];
    [mTextFieldView release];
    [mLastValidText release];
    [super dealloc];
}

@end
