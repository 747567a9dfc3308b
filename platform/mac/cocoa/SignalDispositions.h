#pragma once
// The host's signal dispositions kept across a call that starts Foundation
// or AppKit (GNUstep): every disposition is read when the object is made,
// and when it goes (or on Restore) the changes that the start made are put
// back as they were. A change counts as the start's when the handler now
// installed lies in GNUstep's or the Objective-C runtime's shared objects,
// or when a signal the start is known to set (SIGPIPE, which Foundation
// ignores) now has that setting. Every other change is the host's own (one
// of its threads may install a handler meanwhile) and stays.
//
// [any thread] Dispositions belong to the whole process: keep the span
// short. No allocation.
#include <array>
#include <csignal>

class SignalDispositions {
public:
    // Reads every disposition of signals 1 to NSIG - 1 that can be read.
    SignalDispositions();
    // Restore.
    ~SignalDispositions();
    SignalDispositions(const SignalDispositions&) = delete;
    SignalDispositions& operator=(const SignalDispositions&) = delete;

    // Puts back every disposition that differs from the one read at
    // construction and that the start made (above). Returns how many were
    // put back.
    int Restore();

    // Whether the code at address lies in a shared object of GNUstep
    // (libgnustep-*, its back-end bundles included) or of the Objective-C
    // runtime (libobjc).
    static bool InStartLibraries(const void* address);

private:
    std::array<struct sigaction, NSIG> mSaved;
    std::array<bool, NSIG> mRead;
};
