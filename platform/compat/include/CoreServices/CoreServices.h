#pragma once
// Our CoreServices stand-in, included under the framework's usual name.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Gestalt.h>
