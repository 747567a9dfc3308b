#include "plugin/StemvoltaFactory.h"

#include "framework/KIT_Mutex.h"
#include "platform/mac/cocoa/IGraphicsMac.h"
#include "plugin/Stemvolta.h"

#include <memory>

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
    std::unique_ptr<Stemvolta> plug(
        new Stemvolta(info, [](IEffectBase* plug, int width, int height, int fps) {
            return CreateGraphics(plug, width, height, fps);
        }));
    // An instance without its models would open and play silence: it is
    // refused, and the open selector turns the exception into a status.
    plug->CheckModels();
    return plug.release();
}

IGraphicsMac* CreateGraphics(IEffectBase* plug, int width, int height, int fps) {
    IGraphicsMac* graphics = new IGraphicsMac(plug, width, height, fps);
    graphics->SetBundleID(kStemvoltaBundleID);
    return graphics;
}
