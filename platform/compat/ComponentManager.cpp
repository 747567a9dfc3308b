// Component Manager stand-in: a registry of component entries and of the
// instances opened on them.
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>
#include <CoreServices/Components.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Checks that the structures match the layout callers pass in, and that a long slot can carry a
// pointer.
static_assert(sizeof(ComponentDescription) == 20, "five 32-bit fields");
static_assert(sizeof(ComponentParameters) == 8 + sizeof(long) * kComponentMaxParams,
              "flags, size, selector and padding, then the slots");
static_assert(sizeof(long) == sizeof(void*), "a slot holds a pointer");

struct ComponentRecord {
    ComponentRoutine entry;
    ComponentDescription description;
    std::string name;
    SInt32 version;
};

// Links an open instance to its component, with a per-instance storage pointer that only the
// storage calls set.
struct ComponentInstanceRecord {
    ComponentRecord* component;
    void* storage;
};

namespace {

// Live components and instances; a pointer is trusted only while listed.
struct Registry {
    std::mutex mMutex;
    std::vector<ComponentRecord*> mComponents;
    std::vector<ComponentInstanceRecord*> mInstances;

    // A linear search; every call checks membership here before dereferencing a caller's pointer.
    template <class T> static bool Contains(const std::vector<T*>& list, const void* p) {
        return std::find(list.begin(), list.end(), p) != list.end();
    }
};

Registry& TheRegistry() {
    // Never destroyed, so calls made during static destruction still find it.
    static Registry* registry = new Registry; // lives as long as the process
    return *registry;
}

// The four characters of text ("aufx") as a code; false unless exactly four.
bool FourCharCode(CFTypeRef value, OSType* code) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return false;
    // Eight bytes hold at most seven UTF-8 bytes plus the terminator, and exactly four bytes are
    // required. The first character becomes the most significant byte.
    char text[8] = {};
    if (!CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text,
                            kCFStringEncodingUTF8) ||
        std::char_traits<char>::length(text) != 4)
        return false;
    *code = static_cast<OSType>(static_cast<UInt8>(text[0])) << 24 |
            static_cast<OSType>(static_cast<UInt8>(text[1])) << 16 |
            static_cast<OSType>(static_cast<UInt8>(text[2])) << 8 | static_cast<UInt8>(text[3]);
    return true;
}

} // namespace

void SetComponentInstanceStorage(ComponentInstance instance, void* storage) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    // An unlisted instance is ignored.
    if (Registry::Contains(registry.mInstances, instance)) instance->storage = storage;
}

void* GetComponentInstanceStorage(ComponentInstance instance) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    return Registry::Contains(registry.mInstances, instance) ? instance->storage : nullptr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle, Handle,
                       Handle) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    const void* p = component;
    const ComponentRecord* record = nullptr;
    // Takes either a component or an open instance; an instance resolves to its component. The
    // handle arguments are ignored.
    if (Registry::Contains(registry.mComponents, p))
        record = component;
    else if (Registry::Contains(registry.mInstances, p))
        record = reinterpret_cast<const ComponentInstanceRecord*>(p)->component;
    if (!record) return invalidComponentID;
    if (description) *description = record->description;
    return noErr;
}

SInt32 GetComponentVersion(ComponentInstance instance) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    // An unlisted instance reports badComponentInstance as its version.
    if (!Registry::Contains(registry.mInstances, instance)) return badComponentInstance;
    return instance->component->version;
}

Component RegisterComponentEntry(ComponentRoutine entry, const ComponentDescription* description,
                                 const char* name, SInt32 version) {
    if (!entry || !description) return nullptr;
    // A null name is stored as empty; allocation failure returns null.
    ComponentRecord* record =
        new (std::nothrow) ComponentRecord{entry, *description, name ? name : "", version};
    if (!record) return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    registry.mComponents.push_back(record);
    return record;
}

Component RegisterComponentFromBundle(CFBundleRef bundle, ComponentRoutine entry) {
    if (!bundle) return nullptr;
    ComponentDescription description = {};
    SInt32 version = 0;
    const CFTypeRef versionValue =
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("ComponentVersion"));
    const CFTypeRef nameValue =
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("ComponentName"));
    // Type, subtype, manufacturer, a numeric version that fits SInt32, and a string name must all
    // be present. The && chain stops at the first missing or mistyped key.
    const bool complete =
        FourCharCode(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("ComponentType")),
                     &description.componentType) &&
        FourCharCode(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("ComponentSubType")),
                     &description.componentSubType) &&
        FourCharCode(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("ComponentManufacturer")),
                     &description.componentManufacturer) &&
        versionValue && CFGetTypeID(versionValue) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(versionValue), kCFNumberSInt32Type, &version) &&
        nameValue && CFGetTypeID(nameValue) == CFStringGetTypeID();
    if (!complete) return nullptr;
    // The name is copied into a fixed 256-byte buffer before registration.
    char name[256] = {};
    CFStringGetCString(static_cast<CFStringRef>(nameValue), name, sizeof name,
                       kCFStringEncodingUTF8);
    return RegisterComponentEntry(entry, &description, name, version);
}

void UnregisterComponent(Component component) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    auto it = std::find(registry.mComponents.begin(), registry.mComponents.end(), component);
    if (it == registry.mComponents.end()) return;
    registry.mComponents.erase(it);
    delete component;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
    if (!instance) return paramErr;
    *instance = nullptr;
    Registry& registry = TheRegistry();
    ComponentInstanceRecord* record = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry.mMutex);
        // The lock covers only listing. The record is listed before the open call so that
        // CallComponent, which needs it listed, can reach it.
        if (!Registry::Contains(registry.mComponents, component)) return invalidComponentID;
        record = new (std::nothrow) ComponentInstanceRecord{component, nullptr};
        if (!record) return paramErr;
        registry.mInstances.push_back(record);
    }
    // The new instance itself is the single argument to the open selector.
    const long self = ComponentSlot(record);
    const ComponentResult status = CallComponent(record, kComponentOpenSelect, 1, &self);
    // A failed open removes and deletes the record, leaves *instance null, and returns the
    // component's status.
    if (status != noErr) {
        std::lock_guard<std::mutex> lock(registry.mMutex);
        registry.mInstances.erase(
            std::find(registry.mInstances.begin(), registry.mInstances.end(), record));
        delete record;
        return static_cast<OSErr>(status);
    }
    *instance = record;
    return noErr;
}

OSErr CloseComponent(ComponentInstance instance) {
    const long self = ComponentSlot(instance);
    // The close selector runs while the instance is still listed. badComponentInstance means it
    // was never listed; any other status, errors included, still removes it.
    const ComponentResult status = CallComponent(instance, kComponentCloseSelect, 1, &self);
    if (status == badComponentInstance) return static_cast<OSErr>(status);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mMutex);
    auto it = std::find(registry.mInstances.begin(), registry.mInstances.end(), instance);
    if (it != registry.mInstances.end()) {
        registry.mInstances.erase(it);
        delete instance;
    }
    return static_cast<OSErr>(status);
}

ComponentResult CallComponent(ComponentInstance instance, SInt16 what, int count,
                              const long* args) {
    // Accepts at most kComponentMaxParams arguments, and args must be present when count is
    // positive.
    if (count < 0 || count > kComponentMaxParams || (count > 0 && !args)) return paramErr;
    ComponentRoutine entry = nullptr;
    void* storage = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mMutex);
        // The entry and storage are copied under the lock, since the record may be removed once it
        // is released.
        if (!Registry::Contains(registry.mInstances, instance)) return badComponentInstance;
        entry = instance->component->entry;
        storage = instance->storage;
    }
    ComponentParameters block = {};
    block.what = what;
    // paramSize is in bytes: with 8-byte longs, three arguments give 24.
    block.paramSize = static_cast<UInt8>(count * sizeof(long));
    std::copy(args, args + count, block.params);
    // Outside the registry's lock: the entry calls back into it.
    return entry(&block, storage);
}
