#include "platform/mac/cocoa/Stemvolta_View.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"

// [main thread] every method.
@implementation Stemvolta_View

- (id)init {
    mPlug = nullptr;
    return [super init];
}

- (NSView*)uiViewForAudioUnit:(AudioUnit)audioUnit withSize:(NSSize)preferredSize {
    mPlug = static_cast<IEffectBase*>(GetComponentInstanceStorage(audioUnit));
    if (!mPlug || !mPlug->GetGUI()) return nil;
    NSView* view = static_cast<NSView*>(mPlug->GetGUI()->OpenWindow(nullptr));
    if (view) mPlug->OnGUIOpen();
    return view;
}

- (unsigned)interfaceVersion {
    return 0;
}

- (NSString*)description {
    return @"QX Stemvolta View";
}

@end
