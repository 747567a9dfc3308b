#pragma once
// Helpers shared by the fuzz targets (fuzz/<name>_fuzzer.cpp): a reader that
// takes values from the front of the input, a quiet standard error for the
// engine's reports (the sanitizers write to the file descriptor, which stays
// open), and the support library's temporary folder.
#include "tests/support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace fuzzsupport {

// The bytes as a file without touching the disk: an anonymous memory file
// (open it by its /proc/self/fd path; the caller closes it). -1 when it
// cannot be made.
inline int MemoryFile(const uint8_t* data, size_t size) {
    const int fd = memfd_create("fuzz-input", 0);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return fd;
}

// A temporary folder for a fuzz target: keep it in a function-local static,
// so that it is removed, with all it holds, when the program ends normally
// (at the end of a run, libFuzzer calls exit). A finding ends the program at
// once: the folder then stays behind, as the finding's input does. One that
// cannot be made is reported on standard error; its Path() is "".
using testsupport::TempFolder;

// A broken invariant is a finding: libFuzzer reports the abort and keeps the
// input.
inline void Check(bool ok) {
    if (!ok) std::abort();
}

// Consumes the fuzzer's bytes from the front; past the end every value is 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    template <typename T> T Take() {
        T value{};
        const size_t n = sizeof(T) < Left() ? sizeof(T) : Left();
        if (n > 0) std::memcpy(&value, mData + mPos, n);
        mPos += n;
        return value;
    }
    // A value in lo .. hi (inclusive) from the next byte or two.
    int Range(int lo, int hi) {
        const unsigned span = static_cast<unsigned>(hi - lo) + 1u;
        const unsigned v = span > 256 ? Take<uint16_t>() : Take<uint8_t>();
        return lo + static_cast<int>(v % span);
    }
    size_t Left() const { return mSize - mPos; }
    const uint8_t* Here() const { return mData + mPos; }
    void Skip(size_t n) { mPos += n < Left() ? n : Left(); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Swallows whatever std::cerr is given while it lives: report texts are still
// built (and so fuzzed), but not printed for every input.
class QuietCerr {
public:
    QuietCerr() : mOld(std::cerr.rdbuf(&mNull)) {}
    ~QuietCerr() { std::cerr.rdbuf(mOld); }
    QuietCerr(const QuietCerr&) = delete;
    QuietCerr& operator=(const QuietCerr&) = delete;

private:
    class NullBuf : public std::streambuf {
    protected:
        int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    NullBuf mNull;
    std::streambuf* mOld;
};

} // namespace fuzzsupport
