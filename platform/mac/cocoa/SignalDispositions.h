#pragma once
// The process's signal dispositions kept across a call into a library that
// installs handlers of its own: every disposition is read when the object
// is made, and every one that differs when it goes (or on Restore) is put
// back as it was. Dispositions nobody changed meanwhile are not written.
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

    // Puts back every disposition whose handler, flags (those a program
    // sets) or blocked signals no longer match the ones read at
    // construction. Returns how many were put back.
    int Restore();

private:
    std::array<struct sigaction, NSIG> mSaved;
    std::array<bool, NSIG> mRead;
};
