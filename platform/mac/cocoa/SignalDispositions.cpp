#include "platform/mac/cocoa/SignalDispositions.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// The flags a program sets (the C library adds flags of its own).
constexpr int kProgramFlags =
    SA_NOCLDSTOP | SA_NOCLDWAIT | SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;

// The shared objects whose handlers are the start's, by the start of their
// file's base name.
constexpr const char* kStartLibraries[] = {"libobjc.", "libgnustep-"};

// The settings the start makes without a handler of its own.
struct KnownSetting {
    int sig;
    void (*handler)(int);
};
const KnownSetting kKnownSettings[] = {{SIGPIPE, SIG_IGN}};

// The disposition of sig. False for a signal whose disposition cannot be
// read (the C library keeps a few for itself).
bool Read(int sig, struct sigaction* out) {
    std::memset(out, 0, sizeof *out);
    return sigaction(sig, nullptr, out) == 0;
}

// Whether two dispositions differ in handler, flags or blocked signals.
// Only the signals of the blocked set are compared: the bytes past them
// are whatever the C library left there.
bool Differ(const struct sigaction& a, const struct sigaction& b) {
    // sa_handler and sa_sigaction share their storage; the flags tell which.
    if (a.sa_handler != b.sa_handler ||
        (a.sa_flags & kProgramFlags) != (b.sa_flags & kProgramFlags))
        return true;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&a.sa_mask, sig) != sigismember(&b.sa_mask, sig)) return true;
    return false;
}

// Whether the disposition now installed for sig is the start's.
bool MadeByStart(int sig, const struct sigaction& now) {
    if (now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN)
        return SignalDispositions::InStartLibraries(reinterpret_cast<const void*>(now.sa_handler));
    for (const KnownSetting& known : kKnownSettings)
        if (known.sig == sig && known.handler == now.sa_handler) return true;
    return false;
}

} // namespace

SignalDispositions::SignalDispositions() {
    mRead[0] = false;
    for (int sig = 1; sig < NSIG; ++sig) mRead[sig] = Read(sig, &mSaved[sig]);
}

SignalDispositions::~SignalDispositions() {
    Restore();
}

int SignalDispositions::Restore() {
    int restored = 0;
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now;
        if (!mRead[sig] || !Read(sig, &now) || !Differ(now, mSaved[sig]) || !MadeByStart(sig, now))
            continue;
        if (sigaction(sig, &mSaved[sig], nullptr) == 0) ++restored;
    }
    return restored;
}

bool SignalDispositions::InStartLibraries(const void* address) {
    Dl_info info;
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* base = slash ? slash + 1 : info.dli_fname;
    for (const char* prefix : kStartLibraries)
        if (std::strncmp(base, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}
