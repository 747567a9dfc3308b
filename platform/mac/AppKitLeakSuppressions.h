#pragma once
// LeakSanitizer's suppressions for a program that loads AppKit (GNUstep),
// for sanitizer builds: what the Objective-C runtime, GNUstep and the fonts
// its back end looks up allocate for the life of the process is not the
// program's to free. Include this header in exactly one source file of the
// program (the one with main); it defines the hook the sanitizer asks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libobjc.so\n"
           "leak:libgnustep-base.so\n"
           "leak:libgnustep-gui.so\n"
           "leak:libfontconfig.so\n";
}
