// Bundles of the CoreFoundation stand-in: folders with an info dictionary
// in "Resources/Info-gnustep.plist" and their resources flat in
// "Resources/". Bundles live as long as the process once opened.
#include "platform/compat/CFRuntime.h"
#include "platform/compat/PropertyList.h"

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFString.h>

#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr CFTypeID kTypeBundle = 0x101;

// stat follows symbolic links, so a link to a folder counts as a folder here and a link to a file
// as a file below.
bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

// Immortal: the registry keeps every bundle, so retain and release do nothing.
struct CFCompatBundle : compat::CFObject {
    CFCompatBundle(std::string folder, CFDictionaryRef infoDictionary)
        : CFObject(kTypeBundle, true), mPath(std::move(folder)), mInfo(infoDictionary) {}
    std::string Describe() const override { return "CFBundle " + mPath; }

    std::string mPath;
    CFDictionaryRef mInfo; // owned, never released
};

namespace {

struct Bundles {
    std::mutex mutex;
    // Every bundle opened so far, in opening order; entries are never removed.
    std::vector<CFCompatBundle*> open;
    CFCompatBundle* main = nullptr;
};

Bundles& TheBundles() {
    // Never deleted, so bundles stay reachable during static destruction at exit.
    static Bundles* bundles = new Bundles; // lives as long as the process
    return *bundles;
}

// The open bundle of folder, opened now when it is not yet; null when out of
// memory. Called under the registry's lock.
CFCompatBundle* OpenFolder(Bundles& bundles, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes were stripped above, with root "/" kept, so "/a/b/" and "/a/b" match one
    // entry; other spellings of a folder, such as a relative path, open a second bundle.
    for (CFCompatBundle* bundle : bundles.open)
        if (bundle->mPath == folder) return bundle;
    CFMutableDictionaryRef info =
        compat::ReadPropertyList(folder + "/Resources/Info-gnustep.plist");
    // A folder without a readable info dictionary yields null and is not recorded, so a later call
    // tries again.
    if (!info) return nullptr;
    CFCompatBundle* bundle = new (std::nothrow) CFCompatBundle(folder, info);
    if (!bundle) {
        // The dictionary is released only here, when no bundle took it; once a bundle owns it, it
        // is kept for good.
        CFRelease(info);
        return nullptr;
    }
    bundles.open.push_back(bundle);
    return bundle;
}

std::string ExecutableFolder() {
    char path[4096];
    // Only the n bytes readlink returns are used, since it writes no terminating zero.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // The folder is the path up to its last slash: "/opt/app/tool" gives "/opt/app", "/tool" gives
    // "/", and a failed read or a path without a slash gives ".".
    return slash == 0 ? "/" : slash == std::string::npos ? "." : exe.substr(0, slash);
}

const CFCompatBundle* AsBundle(CFBundleRef bundle) {
    return compat::Checked<CFCompatBundle>(bundle, kTypeBundle);
}

} // namespace

CFTypeID CFBundleGetTypeID(void) {
    return kTypeBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    CFStringRef path = CFURLCopyFileSystemPath(bundleURL, kCFURLPOSIXPathStyle);
    const std::string folder = compat::Utf8Of(path);
    if (path) CFRelease(path);
    // The URL is turned into a POSIX path first, and only an existing folder is opened.
    if (!IsFolder(folder)) return nullptr;
    Bundles& bundles = TheBundles();
    std::lock_guard<std::mutex> lock(bundles.mutex);
    return OpenFolder(bundles, folder);
}

CFBundleRef CFBundleGetMainBundle(void) {
    Bundles& bundles = TheBundles();
    std::lock_guard<std::mutex> lock(bundles.mutex);
    // The executable's folder is opened on the first call; if that fails, main stays null and the
    // next call tries again.
    if (!bundles.main) bundles.main = OpenFolder(bundles, ExecutableFolder());
    return bundles.main;
}

void CFCompatSetMainBundle(CFBundleRef bundle) {
    Bundles& bundles = TheBundles();
    std::lock_guard<std::mutex> lock(bundles.mutex);
    // Only a value that passes the bundle check replaces the main bundle; anything else is
    // ignored.
    if (AsBundle(bundle)) bundles.main = bundle;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
    if (!identifier) return nullptr;
    Bundles& bundles = TheBundles();
    std::lock_guard<std::mutex> lock(bundles.mutex);
    // Searches only bundles already opened and returns the first, in opening order, whose info
    // dictionary holds an equal identifier; nothing is opened to find one.
    for (CFCompatBundle* bundle : bundles.open) {
        const void* own = CFDictionaryGetValue(bundle->mInfo, CFSTR("CFBundleIdentifier"));
        if (own && CFEqual(own, identifier)) return bundle;
    }
    return nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    const CFCompatBundle* object = AsBundle(bundle);
    return object ? object->mInfo : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    const CFCompatBundle* object = AsBundle(bundle);
    return object && key ? CFDictionaryGetValue(object->mInfo, key) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleIdentifier"));
    // An identifier value that is not a string yields null.
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value)
                                                              : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    const CFCompatBundle* object = AsBundle(bundle);
    if (!object) return nullptr;
    CFStringRef path = compat::MakeString(object->mPath);
    // true marks the URL as a folder; the resource URL below passes false.
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    return url;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
    const CFCompatBundle* object = AsBundle(bundle);
    const std::string name = compat::Utf8Of(resourceName);
    if (!object || name.empty()) return nullptr;
    // The file is Resources/[subDir/]name[.type]: name "icon" with type "png" and no subDir gives
    // <folder>/Resources/icon.png.
    std::string file = object->mPath + "/Resources/";
    const std::string subDir = compat::Utf8Of(subDirName);
    if (!subDir.empty()) file += subDir + "/";
    file += name;
    const std::string type = compat::Utf8Of(resourceType);
    if (!type.empty()) file += "." + type;
    // Only an existing regular file yields a URL.
    if (!IsFile(file)) return nullptr;
    CFStringRef path = compat::MakeString(file);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    return url;
}
