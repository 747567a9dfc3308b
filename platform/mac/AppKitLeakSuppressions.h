#pragma once
// LeakSanitizer's suppressions for a program that loads AppKit (GNUstep),
// for sanitizer builds: the Objective-C runtime, GNUstep and the libraries
// under its drawing (cairo, fontconfig, Xlib) keep their class tables,
// caches and singletons until the process ends, and allocate them in frames
// the leak checker cannot unwind through. Include this header in exactly one
// source file of the program (the one with main); it defines the hook the
// sanitizer asks. Ignored by builds without the sanitizer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libobjc.so\n"
           "leak:libgnustep-base.so\n"
           "leak:libgnustep-gui.so\n"
           "leak:libgnustep-cairo\n"
           "leak:libfontconfig.so\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n";
}
