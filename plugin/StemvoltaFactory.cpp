#include "plugin/StemvoltaFactory.h"

#include "framework/KIT_Mutex.h"
#include "platform/mac/IGraphicsMac.h"
#include "plugin/Stemvolta.h"

const char* const kStemvoltaBundleID = STEMVOLTA_BUNDLE_ID;
const char* const kStemvoltaViewClass = "Stemvolta_View";

KIT_Mutex& GetFactoryMutex() {
    // Made once, thread-safely, on first use; destroyed at exit.
    static KIT_Mutex mutex;
    return mutex;
}

Stemvolta* CreatePlugInstance() {
    KIT_Mutex::ScopedLock lock(&GetFactoryMutex());
    IEffectInstanceInfo info;
    info.mBundleID.Set(kStemvoltaBundleID);
    info.mCocoaViewFactoryClassName.Set(kStemvoltaViewClass);
    return new Stemvolta(info, [](IEffectBase* plug, int width, int height, int fps) {
        return CreateGraphics(plug, width, height, fps);
    });
}

IGraphicsMac* CreateGraphics(IEffectBase* plug, int width, int height, int fps) {
    IGraphicsMac* graphics = new IGraphicsMac(plug, width, height, fps);
    graphics->SetBundleID(kStemvoltaBundleID);
    return graphics;
}
