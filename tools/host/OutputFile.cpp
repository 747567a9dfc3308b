#include "tools/host/OutputFile.h"

#include "tools/host/ToolSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Six letters or digits, different from call to call and process to
// process.
std::string RandomSuffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long counter = 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long bits = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(now.tv_sec) << 30) ^
                              (static_cast<unsigned long long>(getpid()) << 40) ^
                              (++counter * 0x9E3779B97F4A7C15ULL);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += kChars[bits % (sizeof kChars - 1)];
        bits /= sizeof kChars - 1;
    }
    return suffix;
}

} // namespace

OutputFile::OutputFile(std::string path) : mPath(std::move(path)) {}

OutputFile::~OutputFile() {
    Discard();
}

std::string OutputFile::CannotWrite(const std::string& path, int errnum) {
    return path + ": cannot be written" +
           (errnum != 0 ? std::string(" (") + std::strerror(errnum) + ")" : std::string());
}

void OutputFile::NameTarget(std::string* message) const {
    if (mTemp.empty()) return;
    for (size_t at = message->find(mTemp); at != std::string::npos;
         at = message->find(mTemp, at + mPath.size()))
        message->replace(at, mTemp.size(), mPath);
}

bool OutputFile::Open(std::string* error) {
    Discard();
    const size_t slash = mPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : mPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? mPath : mPath.substr(slash + 1);
    if (name.empty()) {
        *error = CannotWrite(mPath, EISDIR);
        return false;
    }
    // Made with open rather than mkstemp so that the kernel applies the
    // umask to a new file: reading the umask means setting it, for every
    // thread of the process at once.
    const std::string prefix = folder + "." + name + ".";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = prefix + RandomSuffix();
        fd = open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = CannotWrite(mPath, errno);
        return false;
    }
    mTemp = temp;
    mHandle = ToolSignals::Register(mTemp);
    // The output keeps the permissions of the file it replaces.
    struct stat existing;
    if (stat(mPath.c_str(), &existing) == 0) fchmod(fd, existing.st_mode & 07777);
    close(fd);
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (mTemp.empty()) {
        *error = CannotWrite(mPath, 0);
        return false;
    }
    // On the disk before the name points at it: a crash after the rename
    // leaves the whole file, not an empty one.
    int errnum = 0;
    const int fd = open(mTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) errnum = errno;
    if (fd >= 0) close(fd);
    if (errnum == 0 && rename(mTemp.c_str(), mPath.c_str()) != 0) errnum = errno;
    if (errnum != 0) {
        Discard();
        *error = CannotWrite(mPath, errnum);
        return false;
    }
    ToolSignals::Unregister(mHandle);
    mHandle = 0;
    mTemp.clear();
    return true;
}

void OutputFile::Discard() {
    if (mTemp.empty()) return;
    unlink(mTemp.c_str());
    ToolSignals::Unregister(mHandle);
    mHandle = 0;
    mTemp.clear();
}
