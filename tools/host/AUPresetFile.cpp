#include "tools/host/AUPresetFile.h"

#include "framework/Base64.h"
#include "tools/host/CFText.h"

#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";
const char kFooter[] = "</dict>\n</plist>\n";

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        static const std::pair<const char*, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (const auto& e : entities) {
            const std::string name = e.first;
            if (text.compare(i, name.size(), name) == 0) {
                out += e.second;
                i += name.size() - 1;
                known = true;
                break;
            }
        }
        if (!known) out += '&';
    }
    return out;
}

// One value's element, or "" with *error set.
std::string ValueElement(CFTypeRef value, const std::string& key, std::string* error) {
    const CFTypeID type = value ? CFGetTypeID(value) : 0;
    if (type == CFStringGetTypeID()) return "<string>" + Escape(cftext::Utf8(value)) + "</string>";
    if (type == CFNumberGetTypeID()) {
        CFNumberRef number = static_cast<CFNumberRef>(value);
        std::ostringstream text;
        if (CFNumberIsFloatType(number)) {
            double real = 0.0;
            CFNumberGetValue(number, kCFNumberDoubleType, &real);
            text.precision(17);
            text << "<real>" << real << "</real>";
        } else {
            long long integer = 0;
            CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
            text << "<integer>" << integer << "</integer>";
        }
        return text.str();
    }
    if (type == CFDataGetTypeID()) {
        CFDataRef data = static_cast<CFDataRef>(value);
        const int size = static_cast<int>(CFDataGetLength(data));
        std::vector<char> text(static_cast<size_t>(Base64EncodedLength(size)) + 1);
        if (Base64Encode(CFDataGetBytePtr(data), size, text.data(), static_cast<int>(text.size())) <
            0) {
            *error = "the value of \"" + key + "\" cannot be encoded";
            return "";
        }
        return std::string("<data>") + text.data() + "</data>";
    }
    *error = "the value of \"" + key + "\" is of a kind preset files do not hold";
    return "";
}

// The plain XML reader of the flat dictionary: the text between tags and
// the tags in order.
struct Token {
    bool tag;
    std::string text; // tag name (with a leading "/" for a closing tag, a
                      // trailing "/" for an empty one) or character data
};

bool Tokenize(const std::string& xml, std::vector<Token>* tokens) {
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            const size_t next = xml.find('<', i);
            const std::string text = xml.substr(i, next - i);
            if (text.find_first_not_of(" \t\r\n") != std::string::npos)
                tokens->push_back({false, Unescape(text)});
            i = next == std::string::npos ? xml.size() : next;
            continue;
        }
        const size_t end = xml.find('>', i);
        if (end == std::string::npos) return false;
        std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty()) return false;
        if (tag[0] == '?' || tag[0] == '!') continue; // declaration, doctype, comment
        const size_t space = tag.find_first_of(" \t\r\n");
        const bool empty = tag.back() == '/';
        if (space != std::string::npos) tag.resize(space);
        if (empty && tag.back() != '/') tag += '/';
        tokens->push_back({true, tag});
    }
    return true;
}

CFTypeRef MakeValue(const std::string& kind, const std::string& text, std::string* error) {
    if (kind == "string")
        return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (kind == "integer") {
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (errno != 0 || end == text.c_str() || *end != '\0') {
            *error = "\"" + text + "\" is no integer";
            return nullptr;
        }
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }
    if (kind == "real") {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
            *error = "\"" + text + "\" is no finite number";
            return nullptr;
        }
        return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
    }
    if (kind == "data") {
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
        std::vector<uint8_t> bytes(compact.size() / 4 * 3 + 3);
        const int size = Base64Decode(compact.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        if (size < 0) {
            *error = "a <data> value is no Base64";
            return nullptr;
        }
        return CFDataCreate(nullptr, bytes.data(), size);
    }
    *error = "<" + kind + "> values are not preset values";
    return nullptr;
}

} // namespace

bool AUPresetFile::Write(CFDictionaryRef state, const std::string& path, std::string* error) {
    const CFIndex count = state ? CFDictionaryGetCount(state) : 0;
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    if (count > 0) CFDictionaryGetKeysAndValues(state, keys.data(), values.data());
    std::vector<std::pair<std::string, std::string>> entries;
    for (CFIndex i = 0; i < count; ++i) {
        const std::string key = cftext::Utf8(keys[i]);
        const std::string element = ValueElement(values[i], key, error);
        if (element.empty()) return false;
        entries.emplace_back(key, element);
    }
    std::sort(entries.begin(), entries.end());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        *error = path + ": cannot be written";
        return false;
    }
    file << kHeader;
    for (const auto& entry : entries)
        file << "\t<key>" << Escape(entry.first) << "</key>\n\t" << entry.second << "\n";
    file << kFooter;
    file.close();
    if (!file) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}

CFDictionaryRef AUPresetFile::Read(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return nullptr;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::vector<Token> tokens;
    const auto malformed = [&](const std::string& why) {
        *error = path + ": " + why;
        return nullptr;
    };
    if (!Tokenize(content.str(), &tokens)) return malformed("is no XML property list");
    // plist, dict, then (key, value) pairs, /dict, /plist.
    size_t i = 0;
    auto isTag = [&](size_t at, const char* name) {
        return at < tokens.size() && tokens[at].tag && tokens[at].text == name;
    };
    if (!isTag(0, "plist") || !isTag(1, "dict")) return malformed("holds no dictionary");
    i = 2;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict) return malformed("cannot be held in memory");
    std::string why;
    while (!isTag(i, "/dict")) {
        if (!isTag(i, "key") || i + 2 >= tokens.size() || tokens[i + 1].tag ||
            !isTag(i + 2, "/key")) {
            why = "a dictionary entry has no <key>";
            break;
        }
        const std::string key = tokens[i + 1].text;
        i += 3;
        if (i >= tokens.size() || !tokens[i].tag) {
            why = "\"" + key + "\" has no value";
            break;
        }
        const std::string kind = tokens[i].text;
        CFTypeRef value = nullptr;
        if (kind.back() == '/') {
            // <string/> and <data/>: empty values.
            value = MakeValue(kind.substr(0, kind.size() - 1), "", &why);
            i += 1;
        } else {
            const bool hasText = i + 1 < tokens.size() && !tokens[i + 1].tag;
            const size_t close = i + (hasText ? 2 : 1);
            if (!isTag(close, ("/" + kind).c_str())) {
                why = "the value of \"" + key + "\" is not a plain value";
                break;
            }
            value = MakeValue(kind, hasText ? tokens[i + 1].text : "", &why);
            i = close + 1;
        }
        if (!value) {
            if (why.empty()) why = "out of memory";
            why = "\"" + key + "\": " + why;
            break;
        }
        CFStringRef cfKey = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
        CFDictionarySetValue(dict, cfKey, value);
        CFRelease(cfKey);
        CFRelease(value);
    }
    if (why.empty() && !isTag(i + 1, "/plist")) why = "does not end its dictionary";
    if (!why.empty()) {
        CFRelease(dict);
        return malformed(why);
    }
    return dict;
}
