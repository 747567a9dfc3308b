#pragma once
// What the product's factory tells the Audio Unit adapter about the
// instance it builds: the bundle it lives in and its editor's view factory.
#include "toolkit/KIT_String.h"

struct IEffectInstanceInfo {
    KIT_String mBundleID;                  // reverse-DNS identifier of the bundle
    KIT_String mCocoaViewFactoryClassName; // the view factory class's name
};
