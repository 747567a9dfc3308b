#pragma once
// The borderless child window that holds the editor over a Carbon host
// window; unlike other borderless windows it can take the keyboard.
#import <AppKit/AppKit.h>

@interface CustomCocoaWindow_vStemvolta_au : NSWindow
@end
