#pragma once
// A component bundle loaded the way a host loads one: its property list
// (Resources/Info-gnustep.plist) names the library ("CFBundleExecutable") and
// the component entry ("ComponentEntry"); the library is opened with dlopen
// and the entry registered with the Component Manager under the identity the
// property list gives. Nothing else of the component is called directly.
//
// [main thread]
#include <CoreFoundation/CFBundle.h>
#include <CoreServices/Components.h>

#include <string>

class AUHostBundle {
public:
    AUHostBundle() = default;
    // Unregisters the component (its instances must be closed). The library
    // stays mapped: the Objective-C classes it registered cannot be taken
    // back while the process runs.
    ~AUHostBundle();
    AUHostBundle(const AUHostBundle&) = delete;
    AUHostBundle& operator=(const AUHostBundle&) = delete;

    // False, with *error a sentence for the user, when the folder is no
    // bundle, its property list lacks a key, the library cannot be opened or
    // lacks the entry, or the identity is incomplete.
    bool Load(const std::string& folder, std::string* error);

    Component GetComponent() const { return mComponent; }
    // The property list's "ComponentName", "" when absent.
    const std::string& GetName() const { return mName; }

private:
    CFBundleRef mBundle = nullptr;
    Component mComponent = nullptr;
    std::string mName;
};
