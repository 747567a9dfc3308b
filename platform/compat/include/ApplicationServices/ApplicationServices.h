#pragma once
// Our ApplicationServices stand-in: CoreGraphics, CoreText and ColorSync.
#include <ColorSync/ColorSync.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CoreText.h>
