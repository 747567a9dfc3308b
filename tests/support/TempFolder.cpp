#include "tests/support/TempFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

void PrintError(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
}

std::atomic<TempFolder::Reporter> gReporter{nullptr};

// Entries nftw could not remove in the walk running on this thread.
thread_local int tFailures = 0;

int RemoveEntry(const char* path, const struct stat*, int type, FTW*) {
    // Depth first: a folder's entries are gone before the folder is reached.
    // FTW_PHYS reports a link as a link (FTW_SL / FTW_SLN), which unlink
    // removes without touching its target.
    const int result = (type == FTW_DP) ? rmdir(path) : unlink(path);
    if (result != 0 && errno != ENOENT) ++tFailures;
    return 0; // go on with the rest
}

} // namespace

TempFolder::TempFolder(const std::string& prefix, const std::string& parent) {
    std::string base = parent;
    if (base.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        base = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    }
    const std::string name = base + "/" + prefix + "-XXXXXX";
    std::string pattern = name; // mkdtemp fills in the X's
    if (mkdtemp(&pattern[0])) {
        mPath = pattern;
        return;
    }
    mError = "cannot make a temporary folder " + name + ": " + std::strerror(errno);
    const Reporter reporter = gReporter.load();
    (reporter ? reporter : PrintError)(mError);
}

TempFolder::~TempFolder() {
    Remove();
}

std::string TempFolder::Path(const std::string& name) const {
    return mPath.empty() ? std::string() : mPath + "/" + name;
}

bool TempFolder::Remove() {
    if (mPath.empty()) return true;
    tFailures = 0;
    // FTW_MOUNT: a file system mounted inside is not entered.
    const int walked = nftw(mPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    const bool removed = walked == 0 && tFailures == 0;
    mPath.clear();
    return removed;
}

void TempFolder::SetReporter(Reporter reporter) {
    gReporter.store(reporter);
}

} // namespace testsupport
