// Every test program may load AppKit (through the plug-in or the editor).
#include "platform/mac/cocoa/AppKitSanitizerSuppressions.h"
