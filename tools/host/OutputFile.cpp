#include "tools/host/OutputFile.h"

#include "tools/host/ToolSignals.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Links followed before a chain counts as a loop (as the kernel counts).
constexpr int kMaxLinks = 40;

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

// The folder part of path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// What path names once every symbolic link at its end is followed; a link
// relative to the folder it is in. False, with errno set (ELOOP for a
// chain that does not end), when a link cannot be read.
bool FollowLinks(const std::string& path, std::string* resolved) {
    std::string at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *resolved = at;
            return true;
        }
        // A stream behind the link is opened through it: a link of /proc
        // such as /dev/stdout's names a pipe or socket by no path.
        struct stat named;
        if (stat(at.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
            *resolved = at;
            return true;
        }
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(target.data(), static_cast<size_t>(n));
        at = next[0] == '/' ? next : FolderOf(at) + next;
    }
    errno = ELOOP;
    return false;
}

// A new or regular file (or a folder's name, which the rename refuses), or
// a stream (see OutputFile.h).
enum class Kind { kFile, kStream };

// Follows the target's links and says what it is, and whether it can seek
// as far as its kind tells (a FIFO or a socket cannot); false with errno
// set.
bool Examine(const std::string& path, std::string* resolved, Kind* kind, bool* seekable) {
    if (!FollowLinks(path, resolved)) return false;
    if (resolved->empty() || resolved->back() == '/') {
        errno = resolved->empty() ? ENOENT : EISDIR;
        return false;
    }
    // Through a link left to the kernel (see FollowLinks).
    struct stat st;
    const bool exists = stat(resolved->c_str(), &st) == 0;
    *kind = exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) ? Kind::kStream : Kind::kFile;
    *seekable = !exists || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    return true;
}

} // namespace

OutputFile::OutputFile(std::string path, bool mustSeek)
    : mPath(std::move(path)), mMustSeek(mustSeek) {}

OutputFile::~OutputFile() {
    Discard();
}

std::string OutputFile::CannotWrite(const std::string& path, int errnum) {
    return path + ": cannot be written" +
           (errnum != 0 ? std::string(" (") + std::strerror(errnum) + ")" : std::string());
}

bool OutputFile::FlushResults(std::FILE* out, std::string* error) {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    *error = CannotWrite("standard output", errno);
    return false;
}

void OutputFile::NameTarget(std::string* message) const {
    if (mTemp.empty() || mTemp == mPath) return;
    for (size_t at = message->find(mTemp); at != std::string::npos;
         at = message->find(mTemp, at + mPath.size()))
        message->replace(at, mTemp.size(), mPath);
}

bool OutputFile::Check(std::string* error) {
    std::string resolved;
    Kind kind;
    if (!Examine(mPath, &resolved, &kind, &mSeekable)) {
        *error = CannotWrite(mPath, errno);
        return false;
    }
    struct stat st;
    if (stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = CannotWrite(mPath, EISDIR);
        return false;
    }
    const std::string folder = FolderOf(resolved);
    const bool writable = kind == Kind::kStream
                              ? access(resolved.c_str(), W_OK) == 0
                              : access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
    if (!writable) {
        *error = CannotWrite(mPath, errno);
        return false;
    }
    return !mMustSeek || CanSeek(error);
}

bool OutputFile::Open(std::string* error) {
    Discard();
    std::string resolved;
    Kind kind;
    if (!Examine(mPath, &resolved, &kind, &mSeekable)) {
        *error = CannotWrite(mPath, errno);
        return false;
    }
    // A FIFO is refused before it is waited on.
    if (mMustSeek && !CanSeek(error)) return false;
    if (kind == Kind::kStream) {
        // Held open until Commit: a FIFO's reader sees its end only after
        // the writer's own opening has closed too.
        mStream = open(resolved.c_str(), O_WRONLY | O_CLOEXEC);
        if (mStream < 0) {
            *error = CannotWrite(mPath, errno);
            return false;
        }
        mSeekable = mSeekable && lseek(mStream, 0, SEEK_CUR) >= 0;
        mTemp = resolved;
        if (mMustSeek && !CanSeek(error)) {
            Discard();
            return false;
        }
        return true;
    }
    // Made with open rather than mkstemp so that the kernel applies the
    // umask to a new file: reading the umask means setting it, for every
    // thread of the process at once.
    const std::string prefix = FolderOf(resolved) + ".stemvolta-";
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
    mResolved = resolved;
    mHandle = ToolSignals::Register(mTemp);
    // The output keeps the permissions of the file it replaces.
    struct stat existing;
    if (stat(mResolved.c_str(), &existing) == 0) fchmod(fd, existing.st_mode & 07777);
    close(fd);
    return true;
}

bool OutputFile::CanSeek(std::string* error) const {
    if (mSeekable) return true;
    *error = mPath +
             ": cannot be written: a WAV or AIFF file is finished by seeking back to its "
             "header, which this stream (a pipe or terminal) does not allow; name a regular "
             "file, or a .flac";
    return false;
}

bool OutputFile::Commit(std::string* error) {
    if (mTemp.empty()) {
        *error = CannotWrite(mPath, 0);
        return false;
    }
    if (mStream >= 0) {
        const int status = close(mStream);
        const int errnum = errno;
        mStream = -1;
        mTemp.clear();
        if (status != 0) {
            *error = CannotWrite(mPath, errnum);
            return false;
        }
        return true;
    }
    // On the disk before the name points at it: a crash after the rename
    // leaves the whole file, not an empty one.
    int errnum = 0;
    const int fd = open(mTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) errnum = errno;
    if (fd >= 0) close(fd);
    if (errnum == 0 && rename(mTemp.c_str(), mResolved.c_str()) != 0) errnum = errno;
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
    if (mStream >= 0) {
        close(mStream);
        mStream = -1;
        mTemp.clear();
        return;
    }
    if (mTemp.empty()) return;
    unlink(mTemp.c_str());
    ToolSignals::Unregister(mHandle);
    mHandle = 0;
    mTemp.clear();
}
