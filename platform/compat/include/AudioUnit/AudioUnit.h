#pragma once
// Our Audio Unit stand-in, included under the framework's usual name.
#include <AudioUnit/AUComponent.h>
