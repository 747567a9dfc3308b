#pragma once
// Text out of CoreFoundation values for the host's messages and files.
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFString.h>

#include <string>

namespace cftext {

// UTF-8 of string; "" for null or a value that is no string.
std::string Utf8(CFTypeRef string);
// The bundle's info-dictionary string under key; "" when absent.
std::string InfoString(CFBundleRef bundle, const char* key);
// A four-character code as its text, e.g. "aufx".
std::string FourCC(uint32_t code);

} // namespace cftext
