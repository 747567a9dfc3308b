#pragma once
// Our CoreText stand-in, included under the framework's usual name.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreText/CTFont.h>
#include <CoreText/CTFrame.h>
#include <CoreText/CTFramesetter.h>
#include <CoreText/CTLine.h>
#include <CoreText/CTStringAttributes.h>
