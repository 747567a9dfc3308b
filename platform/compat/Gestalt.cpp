#include <CoreServices/Gestalt.h>

extern "C" OSErr Gestalt(OSType selector, SInt32* response)
{
    if (selector != gestaltSystemVersion || response == nullptr)
        return gestaltUndefSelectorErr;
    *response = 0x1099;
    return 0;
}
