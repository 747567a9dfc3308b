#pragma once
// The factory behind the bundle's two exported entries: the component entry
// builds a plug-in through CreatePlugInstance, the view entry serves Carbon
// hosts, and the plug-in makes its editor's context through CreateGraphics.
#include <CoreServices/Components.h>

class IEffectBase;
class IGraphicsMac;
class KIT_Mutex;
class Stemvolta;

// The reverse-DNS identifier the bundle is installed under (its property
// list names the same one; both come from one definition in the build).
// The editor's context finds the bundle's resources through it.
extern const char* const kStemvoltaBundleID;
// The view factory class a Cocoa host instantiates for the editor.
extern const char* const kStemvoltaViewClass;

// [host thread, any] A new plug-in with the bundle identifier and the view
// class in its instance info, editor and separation chain built; the caller
// owns it. Constructions are serialised by the factory mutex. Throws, leaving
// nothing behind, when memory runs out or a model does not load
// (Stemvolta::CheckModels).
Stemvolta* CreatePlugInstance();
// The factory mutex (recursive, made on first use, never held by anything
// but CreatePlugInstance).
KIT_Mutex& GetFactoryMutex();

// [main thread] The editor's context for plug, width x height pixels, fps
// redraws a second, resources looked up in the bundle kStemvoltaBundleID.
IGraphicsMac* CreateGraphics(IEffectBase* plug, int width, int height, int fps);

// Defined by the bundle (plugin/bundle) alone.
extern "C" {
// [host thread] The Audio Unit component entry (IEffectAUEntry with
// CreatePlugInstance).
__attribute__((visibility("default"))) ComponentResult Stemvolta_Entry(ComponentParameters* params,
                                                                       void* storage);
// [main thread] The Carbon view component entry (IEffectAUCarbonViewEntry).
__attribute__((visibility("default"))) ComponentResult
Stemvolta_ViewEntry(ComponentParameters* params, void* storage);
}
