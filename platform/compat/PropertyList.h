#pragma once
// Reads the top-level dictionary of an XML property list file, as bundles
// keep their info dictionary: <key> entries with <string>, <integer>,
// <real>, <true/> and <false/> values. Nested dictionaries and arrays,
// values of other kinds, numbers that do not parse whole (integers are
// decimal, or hexadecimal after "0x") and keys or strings that are no UTF-8
// text are skipped; an element left open ends the reading.
#include <CoreFoundation/CFDictionary.h>

#include <string>

namespace compat {

// [any thread] A new dictionary (CF type callbacks) of what the file at path
// holds; empty when the file is missing or holds no dictionary. Null only
// when out of memory.
CFMutableDictionaryRef ReadPropertyList(const std::string& path);

} // namespace compat
