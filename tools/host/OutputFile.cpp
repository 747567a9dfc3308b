#include "tools/host/OutputFile.h"

#include "tools/host/ToolSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        *error = CannotWrite(mPath, errno);
        return false;
    }
    mTemp = buffer.data();
    mHandle = ToolSignals::Register(mTemp);
    // mkstemp makes the file private; the output gets what the file it
    // replaces had, or what a new file gets under the umask.
    struct stat existing;
    mode_t mode = 0;
    if (stat(mPath.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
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
