// File URLs of the CoreFoundation stand-in.
#include "platform/compat/CFRuntime.h"

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

#include <cstring>
#include <new>

namespace {
// Type ids of the bundle and URL types, clear of the core's list.
constexpr CFTypeID kTypeURL = 0x100;
} // namespace

// A file URL kept as a path plus a directory flag. Equal compares both, but Hash reads only the
// path, so "/a" as a file and "/a" as a directory hash alike and still compare unequal.
struct CFCompatURL : compat::CFObject {
    CFCompatURL(std::string p, bool isDirectory)
        : CFObject(kTypeURL, false), mPath(std::move(p)), mDirectory(isDirectory) {}
    bool Equal(const CFObject& other) const override {
        // The downcast relies on other being a CFCompatURL.
        const auto& url = static_cast<const CFCompatURL&>(other);
        return mPath == url.mPath && mDirectory == url.mDirectory;
    }
    CFHashCode Hash() const override { return compat::HashBytes(mPath.data(), mPath.size()); }
    std::string Describe() const override { return "file://" + mPath + (mDirectory ? "/" : ""); }

    // The slash stripping in CFURLCreateWithFileSystemPath keeps this form, so "/a//" is stored as
    // "/a" and "/" stays "/".
    std::string mPath; // without a trailing "/" but for the root
    bool mDirectory;
};

CFTypeID CFURLGetTypeID(void) {
    return kTypeURL;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle,
                                       Boolean isDirectory) {
    std::string text = compat::Utf8Of(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // A path that converts to empty text gives no URL. The path style is ignored.
    if (text.empty()) return nullptr;
    // With nothrow, a failed allocation returns null rather than throwing.
    return new (std::nothrow) CFCompatURL(std::move(text), isDirectory != 0);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) {
    const CFCompatURL* object = compat::Checked<CFCompatURL>(url, kTypeURL);
    // The returned string never ends in "/" except for the root, whatever the directory flag.
    return object ? compat::MakeString(object->mPath) : nullptr;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    const CFCompatURL* object = compat::Checked<CFCompatURL>(url, kTypeURL);
    // The buffer must hold the path plus its terminating NUL, so "/tmp" needs a maxBufLen of at
    // least 5. The resolve flag is ignored.
    if (!object || !buffer || maxBufLen <= static_cast<CFIndex>(object->mPath.size())) return false;
    std::memcpy(buffer, object->mPath.c_str(), object->mPath.size() + 1);
    return true;
}
