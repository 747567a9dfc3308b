/*
 * Copies files and folder trees with plain POSIX calls. CopyFolder checks each entry's type with
 * lstat and sends folders back to itself, links to CopyLink and regular files to CopyFile. Any
 * other kind of entry ends the copy with false.
 */
#include "tests/support/CopyFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Writes all of data[0, size) to fd.
bool WriteAll(int fd, const char* data, size_t size) {
    // write() may write less than asked, so the loop advances and writes the rest.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyLink(const std::string& from, const std::string& to) {
    std::vector<char> text(4096);
    const ssize_t n = readlink(from.c_str(), text.data(), text.size());
    // A result that fills all 4096 bytes may be cut short, so it is refused rather than copied
    // wrong.
    if (n < 0 || static_cast<size_t>(n) == text.size()) return false;
    return symlink(std::string(text.data(), static_cast<size_t>(n)).c_str(), to.c_str()) == 0;
}

} // namespace

bool CopyFile(const std::string& from, const std::string& to) {
    // O_NONBLOCK: a FIFO named as the source is refused instead of waited on.
    const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info;
    // fstat on the open descriptor checks the very file that will be read, not a path that could
    // change in between.
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return false;
    }
    const int out =
        open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 is end of file and means success; a negative read means failure.
            ok = n == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    // Closing the output can report a write error, so it decides the result too.
    return close(out) == 0 && ok;
}

bool CopyFolder(const std::string& from, const std::string& to) {
    struct stat info;
    if (lstat(from.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // The owner bits are added so files can be written into a copy of a read-only folder. mkdir
    // fails when to already exists.
    if (mkdir(to.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) return false;
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    bool ok = true;
    while (ok) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        // Skipping these two entries keeps the copy from recursing into the folder itself or its
        // parent.
        if (name == "." || name == "..") continue;
        const std::string source = from + "/" + name, target = to + "/" + name;
        if (lstat(source.c_str(), &info) != 0) {
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            ok = CopyFolder(source, target);
        } else if (S_ISLNK(info.st_mode)) {
            ok = CopyLink(source, target);
        } else {
            ok = S_ISREG(info.st_mode) && CopyFile(source, target);
        }
    }
    closedir(dir);
    return ok;
}

} // namespace testsupport
