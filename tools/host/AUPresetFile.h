#pragma once
// ".aupreset" files: a component's class-info state as an XML property list,
// the file hosts save presets in. The top-level dictionary's values are
// strings, integers, reals and data (Base64); nothing nested.
//
// [main thread] file I/O.
#include <CoreFoundation/CFDictionary.h>

#include <string>

class AUPresetFile {
public:
    // Writes state at path, keys in sorted order. False, with *error set,
    // when a value has another type or the file cannot be written.
    static bool Write(CFDictionaryRef state, const std::string& path, std::string* error);
    // A new dictionary (the caller releases it) of the file's values; null,
    // with *error set, when the file cannot be read, is no property list
    // holding one dictionary, or holds a value of another kind or malformed
    // Base64 or number.
    static CFDictionaryRef Read(const std::string& path, std::string* error);
};
