#include "framework/IHelpButtonControl.h"

#include "framework/Trace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<IHelpButtonControl::Launcher> gLauncher{nullptr};

// Writes the path of the first executable regular file called name in PATH's
// folders (unset PATH: "/bin:/usr/bin", as the exec functions take it) into
// out, a buffer of size bytes; false when there is none. Only absolute
// folders count: an empty or relative entry would make the program depend
// on the host's working folder. No allocation.
bool FindProgram(const char* name, char* out, size_t size) {
    const char* folders = std::getenv("PATH");
    if (!folders) folders = "/bin:/usr/bin";
    const size_t nameLength = std::strlen(name);
    for (const char* folder = folders;;) {
        const char* end = std::strchr(folder, ':');
        const size_t length = end ? size_t(end - folder) : std::strlen(folder);
        if (length > 0 && folder[0] == '/' && length + 1 + nameLength < size) {
            std::memcpy(out, folder, length);
            out[length] = '/';
            std::memcpy(out + length + 1, name, nameLength + 1);
            struct stat info;
            if (stat(out, &info) == 0 && S_ISREG(info.st_mode) && access(out, X_OK) == 0)
                return true;
        }
        if (!end) return false;
        folder = end + 1;
    }
}

// fork for a process that is itself a fork of a multithreaded one: glibc's
// _Fork runs no fork handlers and takes no locks (async-signal-safe); where
// it is missing, fork, which POSIX lists as async-signal-safe.
pid_t ForkInChild() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return _Fork();
#else
    return fork();
#endif
}

} // namespace

IHelpButtonControl::IHelpButtonControl(IEffectBase* plug, int x, int y, const IBitmap* bitmap,
                                       const char* path)
    : IBitmapControl(plug, x, y, -1, bitmap) {
    FW_TRACE();
    mPath[0] = '\0';
    if (path && std::strlen(path) < static_cast<size_t>(kPathSize)) std::strcpy(mPath, path);
}

void IHelpButtonControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mPath[0]) {
        const Launcher launcher = gLauncher.load();
        (launcher ? launcher : OpenWithDesktop)(mPath);
    }
    IControl::OnMouseDown(x, y, mod);
}

void IHelpButtonControl::SetLauncher(Launcher launcher) {
    FW_TRACE();
    gLauncher.store(launcher);
}

bool IHelpButtonControl::OpenWithDesktop(const char* path) {
    FW_TRACE();
    if (!path) return false;
    // Resolved here, before forking: execvp's search may allocate, and a
    // child of this multithreaded process (GUI, timer, host threads) may
    // only make async-signal-safe calls until the exec.
    char opener[PATH_MAX];
    if (!FindProgram("xdg-open", opener, sizeof opener)) return false;
    char* const argv[] = {opener, const_cast<char*>(path), nullptr};
    // Two forks: the middle process exits at once and is reaped here, so the
    // opener (which may run as long as the viewer) never blocks the GUI and
    // never stays behind as a zombie.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t openerPid = ForkInChild();
        if (openerPid == 0) {
            execve(opener, argv, environ);
            _exit(127);
        }
        _exit(openerPid < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
