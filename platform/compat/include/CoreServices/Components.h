#pragma once
// Component Manager of our stand-in: components are entry routines with an
// identity, instances are opened and closed through the entry, and every
// other call reaches the entry as a parameter block.
//
// Parameter block: the selector in `what` and the call's arguments after the
// instance, in the order of the call, one long-sized slot each (integers and
// pointers as they are; a Float32 as its 32-bit pattern in the low half of
// its slot). Use ComponentParam/SetComponentParam to read and write slots.
// [any thread] the registry and the instance records are guarded inside.
#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFBundle.h>

#ifdef __cplusplus
#include <cstring>
#include <type_traits>
extern "C" {
#endif

typedef SInt32 ComponentResult;
typedef char** Handle;
typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;

typedef struct ComponentDescription {
    OSType componentType; // e.g. 'aufx' for an effect
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
} ComponentDescription;

enum { kComponentMaxParams = 8 };

typedef struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize; // bytes of params in use
    SInt16 what;     // the selector
    UInt32 padding;
    long params[kComponentMaxParams];
} ComponentParameters;

typedef ComponentResult (*ComponentRoutine)(ComponentParameters* params, void* storage);

// Component selectors (negative); the component's own selectors are >= 0.
enum {
    kComponentOpenSelect = -1,    // params[0]: the new ComponentInstance
    kComponentCloseSelect = -2,   // params[0]: the instance
    kComponentCanDoSelect = -3,   // params[0]: the selector asked about
    kComponentVersionSelect = -4, // no parameters
};

enum {
    noErr = 0,
    invalidComponentID = -3000,
    badComponentInstance = (SInt32)0x80008001,
    badComponentSelector = (SInt32)0x80008002,
};

// ---- Component side ----

// The storage the component keeps with an instance (its object); null until
// set. Nothing for a null instance.
void SetComponentInstanceStorage(ComponentInstance instance, void* storage);
void* GetComponentInstanceStorage(ComponentInstance instance);
// The description of a component, or of the component of an instance (an
// instance may be passed cast to Component). name, info and icon are not
// filled (pass null). invalidComponentID for anything else.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name,
                       Handle info, Handle icon);

// ---- Host side ----

// Registers an entry with its identity; version is packed 0xMMMMmmbb.
// Null when out of memory or entry/description is null.
Component RegisterComponentEntry(ComponentRoutine entry, const ComponentDescription* description,
                                 const char* name, SInt32 version);
// The identity from the bundle's Info-gnustep.plist, under the keys
// "ComponentType", "ComponentSubType", "ComponentManufacturer" (four
// characters each), "ComponentVersion" (integer), "ComponentName"; the
// entry the host found under "ComponentEntry". Null when a key is missing.
Component RegisterComponentFromBundle(CFBundleRef bundle, ComponentRoutine entry);
// Forgets a component; its instances must be closed first.
void UnregisterComponent(Component component);
// Packed version of the component.
SInt32 GetComponentVersion(ComponentInstance instance);

// Creates an instance and sends it the open selector; on a non-zero status
// the instance is freed again and *instance is null.
OSErr OpenAComponent(Component component, ComponentInstance* instance);
// Sends the close selector with the instance's storage, then frees the
// instance record.
OSErr CloseComponent(ComponentInstance instance);
// Sends selector what with count argument slots to the instance's entry
// and storage; badComponentInstance for null or a closed instance, paramErr
// for count above kComponentMaxParams.
ComponentResult CallComponent(ComponentInstance instance, SInt16 what, int count, const long* args);
enum { fnfErr = -43, paramErr = -50, memFullErr = -108 };

#ifdef __cplusplus
}

// Slot i of a parameter block as T (integers, pointers, Float32).
template <class T> T ComponentParam(const ComponentParameters* block, int i) {
    const long slot = block->params[i];
    if constexpr (std::is_same<T, Float32>::value) {
        const UInt32 bits = static_cast<UInt32>(slot);
        Float32 value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else if constexpr (std::is_pointer<T>::value) {
        return reinterpret_cast<T>(slot);
    } else {
        return static_cast<T>(slot);
    }
}

// A slot for an argument of type T.
template <class T> long ComponentSlot(T value) {
    if constexpr (std::is_same<T, Float32>::value) {
        UInt32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return static_cast<long>(bits);
    } else if constexpr (std::is_pointer<T>::value) {
        return reinterpret_cast<long>(value);
    } else {
        return static_cast<long>(value);
    }
}
#endif
