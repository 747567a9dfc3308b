#include "framework/IHelpButtonControl.h"

#include "framework/Trace.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<IHelpButtonControl::Launcher> gLauncher{nullptr};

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
    char opener[] = "xdg-open";
    char* const argv[] = {opener, const_cast<char*>(path), nullptr};
    // Two forks: the middle process exits at once and is reaped here, so the
    // opener (which may run as long as the viewer) never blocks the GUI and
    // never stays behind as a zombie.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const pid_t openerPid = fork();
        if (openerPid == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(openerPid < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
