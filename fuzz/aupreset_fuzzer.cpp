// The ".aupreset" reader on any file a user may hand over. It must refuse
// what it cannot take with a message naming the file, without reading
// outside the input or releasing a null object; what it takes must write
// back and read again as an equal dictionary, and writing that gives the
// same file again.
#include "fuzz/FuzzSupport.h"
#include "platform/compat/CFRuntime.h"
#include "tools/host/AUPresetFile.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <unistd.h>

namespace {

std::string PathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The whole content of a memory file.
std::string Content(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, n);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long nullReleases = compat::NullReleaseCount();
    const int input = fuzzsupport::MemoryFile(data, size);
    const int first = fuzzsupport::MemoryFile(nullptr, 0);
    const int second = fuzzsupport::MemoryFile(nullptr, 0);
    if (input < 0 || first < 0 || second < 0) {
        for (int fd : {input, first, second})
            if (fd >= 0) close(fd);
        return 0;
    }
    std::string error;
    CFDictionaryRef read = AUPresetFile::Read(PathOf(input), &error);
    if (!read) {
        fuzzsupport::Check(error.rfind(PathOf(input) + ": ", 0) == 0);
    } else {
        fuzzsupport::Check(AUPresetFile::Write(read, PathOf(first), &error));
        CFDictionaryRef again = AUPresetFile::Read(PathOf(first), &error);
        fuzzsupport::Check(again != nullptr);
        fuzzsupport::Check(CFEqual(read, again));
        fuzzsupport::Check(AUPresetFile::Write(again, PathOf(second), &error));
        fuzzsupport::Check(Content(first) == Content(second));
        CFRelease(again);
        CFRelease(read);
    }
    fuzzsupport::Check(compat::NullReleaseCount() == nullReleases);
    close(input);
    close(first);
    close(second);
    return 0;
}
