#pragma once
// The sanitizers' suppressions for a program that loads AppKit (GNUstep),
// for sanitizer builds. LeakSanitizer: the Objective-C runtime, GNUstep and
// the libraries under its drawing (cairo, fontconfig, Xlib) keep their class
// tables, caches and singletons until the process ends, and allocate them in
// frames the leak checker cannot unwind through. ThreadSanitizer: the
// runtime's and GNUstep's own locks are taken in both orders while the
// shared application starts, inside those libraries. Include this header in
// exactly one source file of the program (the one with main); it defines the
// hooks the sanitizers ask. Ignored by builds without them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libobjc.so\n"
           "leak:libgnustep-base.so\n"
           "leak:libgnustep-gui.so\n"
           "leak:libgnustep-cairo\n"
           "leak:libfontconfig.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
    return "deadlock:libobjc.so\n"
           "deadlock:libgnustep-base.so\n"
           "deadlock:libgnustep-gui.so\n";
}
