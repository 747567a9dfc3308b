#pragma once
// The four AppKit and Foundation facts the drawing layer needs, as plain C
// calls so that the layer stays C++: on macOS each is a one-line
// Objective-C wrapper ([NSFont fontWithName:size:], [NSFont
// labelFontOfSize:], NSAppKitVersionNumber, NSFoundationVersionNumber).
// The stand-in answers them from its face table and needs no window server.
#include <CoreText/CTFont.h>

#ifdef __cplusplus
extern "C" {
#endif

// [any thread] A new font (the caller releases it) of the face named by its
// PostScript or display name at size points; null when no face has that name.
CTFontRef AppKitBridgeCreateFontWithName(CFStringRef name, CGFloat size);
// [any thread] A new font of the system label face at size points.
CTFontRef AppKitBridgeCreateLabelFont(CGFloat size);
// The AppKit and Foundation version numbers of the running system.
double AppKitBridgeAppKitVersionNumber(void);
double AppKitBridgeFoundationVersionNumber(void);

#ifdef __cplusplus
}
#endif
