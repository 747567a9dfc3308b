#pragma once
// An environment variable set for a scope: the value it had, or its absence,
// is put back when the object goes.
//
// [main thread] the environment is the process's; no other thread may read
// or change it meanwhile.
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHad;
};

} // namespace testsupport
