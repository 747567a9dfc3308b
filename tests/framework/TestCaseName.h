#pragma once
// A GoogleTest parameter name made of a case's description: every character
// that is not a letter or digit becomes '_'.
#include <cctype>
#include <string>

inline std::string TestCaseName(const char* what) {
    std::string name = what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}
