#pragma once
// GNUstep's servers of the program's own. GNUstep finds its pasteboard
// server (gpbs) and notification centre (gdnc) by name in a folder under the
// temporary folder of its environment (TMP, TEMP), and launches one there
// when none answers; by default every program of the user shares them. A
// pasteboard server that one test program launched lives on that program's
// X server and ends with it: every other program talking to it meanwhile
// meets a broken connection, and the programs see each other's clipboard.
//
// GNUstep reads the environment as the process starts, so before main the
// program splits in two: a supervisor makes a private temporary folder and
// starts the program again with TMP and TEMP naming it. The servers GNUstep
// launches come to the supervisor once their launcher lets go of them (it
// is their subreaper). When the program has ended, whichever way, the
// supervisor ends each of them by its process id, removes the folder and
// ends as the program did (its exit code, or the same signal). A process
// the program starts from its own file (a death test's) is split again.
//
// A program has this by calling Active() (which links it in).
#include <vector>

namespace testsupport {

class GNUstepSandbox {
public:
    // True in the program proper under its supervisor; false when the split
    // could not be made (the program runs on with the user's servers).
    static bool Active();
    // The private temporary folder; "" when not Active().
    static const char* Folder();
    // The process ids of this program's running servers named name (as
    // "gpbs"), for a test that takes one away; none when not Active().
    static std::vector<int> Servers(const char* name);
};

} // namespace testsupport
