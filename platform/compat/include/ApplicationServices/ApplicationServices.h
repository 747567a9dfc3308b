#pragma once
// Our ApplicationServices stand-in: CoreGraphics, CoreText and ColorSync.
#include <CoreFoundation/CoreFoundation.h>
#include <ColorSync/ColorSync.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>
