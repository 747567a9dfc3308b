// A variable set for a scope comes back as it was: with its old value, even
// an empty one, or absent.
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ScopedEnvTest, PutsBackTheOldValueOrTheAbsence) {
    constexpr const char* kName = "STEMVOLTA_SCOPED_ENV_TEST";
    unsetenv(kName);
    {
        const testsupport::ScopedEnv empty(kName, "");
        ASSERT_NE(nullptr, std::getenv(kName));
        EXPECT_STREQ("", std::getenv(kName));
        {
            const testsupport::ScopedEnv inner(kName, "inner");
            EXPECT_STREQ("inner", std::getenv(kName));
        }
        ASSERT_NE(nullptr, std::getenv(kName));
        EXPECT_STREQ("", std::getenv(kName));
    }
    EXPECT_EQ(nullptr, std::getenv(kName));
}

} // namespace
