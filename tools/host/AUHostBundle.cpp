/*
 * Resolves the given folder to an absolute path, opens it as a CFBundle and reads the library and
 * entry names from its property list. It then opens the library with dlopen, looks the entry up
 * with dlsym and registers it with the Component Manager. Each step that fails stops Load with a
 * sentence in *error. The destructor undoes the registration and releases the bundle reference.
 */
#include "tools/host/AUHostBundle.h"

#include "tools/host/CFText.h"

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

AUHostBundle::~AUHostBundle() {
    if (mComponent) UnregisterComponent(mComponent);
    if (mBundle) CFRelease(mBundle);
}

bool AUHostBundle::Load(const std::string& given, std::string* error) {
    struct stat info;
    // realpath with a null buffer allocates its result, hence std::free on both paths; a path that
    // does not exist gives null and fails the check.
    char* resolved = realpath(given.c_str(), nullptr);
    if (!resolved || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::free(resolved);
        *error = given + ": no such bundle folder";
        return false;
    }
    // Bundles are known by their absolute folder, as the system keeps them.
    const std::string folder = resolved;
    std::free(resolved);
    CFStringRef path = CFStringCreateWithCString(nullptr, folder.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    mBundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    if (url) CFRelease(url);
    if (path) CFRelease(path);
    if (!mBundle) {
        *error = folder + ": cannot be opened as a bundle";
        return false;
    }
    const std::string executable = cftext::InfoString(mBundle, "CFBundleExecutable");
    const std::string entryName = cftext::InfoString(mBundle, "ComponentEntry");
    mName = cftext::InfoString(mBundle, "ComponentName");
    if (executable.empty() || entryName.empty()) {
        *error = folder + "/Resources/Info-gnustep.plist names no " +
                 (executable.empty() ? "CFBundleExecutable" : "ComponentEntry");
        return false;
    }
    const std::string library = folder + "/" + executable;
    // RTLD_NOW resolves every symbol at once, so a library with an unresolved symbol fails here
    // and not later inside a call; RTLD_LOCAL keeps its symbols out of later lookups.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        *error = library + ": cannot be loaded (" + (reason ? reason : "unknown reason") + ")";
        return false;
    }
    auto entry = reinterpret_cast<ComponentRoutine>(dlsym(handle, entryName.c_str()));
    if (!entry) {
        *error = library + " exports no " + entryName;
        return false;
    }
    mComponent = RegisterComponentFromBundle(mBundle, entry);
    if (!mComponent) {
        *error = folder + ": the property list gives no complete component identity";
        return false;
    }
    return true;
}
