// In every test program: a temporary folder that cannot be made fails the
// running test (see TempFolder::SetReporter).
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

void FailTest(const std::string& error) {
    ADD_FAILURE() << error;
}

const bool kInstalled = (testsupport::TempFolder::SetReporter(FailTest), true);

} // namespace
