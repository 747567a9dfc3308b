#pragma once
// The view factory a Cocoa Audio Unit host instantiates (its class name is
// what the CocoaUI property names) to get the plug-in's editor view.
#import <AppKit/AppKit.h>

#include <AudioUnit/AudioUnit.h>

class IEffectBase;

// What a host asks of every Audio Unit view factory.
@protocol AUCocoaUIBase
- (unsigned)interfaceVersion;
- (NSView*)uiViewForAudioUnit:(AudioUnit)audioUnit withSize:(NSSize)preferredSize;
@end

@interface Stemvolta_View : NSObject <AUCocoaUIBase> {
    IEffectBase* mPlug; // the plug-in whose editor was opened, null until then
}
// [main thread] The editor view of the unit's plug-in, opened without a
// parent view, after which the plug-in hears OnGUIOpen. The editor keeps its
// own size (preferredSize is not used). Nil when the unit has no plug-in,
// the plug-in has no editor or the editor cannot open (no display); the
// plug-in then hears nothing.
- (NSView*)uiViewForAudioUnit:(AudioUnit)audioUnit withSize:(NSSize)preferredSize;
// 0.
- (unsigned)interfaceVersion;
// "QX Stemvolta View".
- (NSString*)description;
@end
