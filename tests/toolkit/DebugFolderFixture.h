/*
 * SetUp creates Documents and the debug folder inside a temporary folder before pointing HOME at
 * it. TearDown puts HOME back, or unsets it if it was unset. The path helpers then let a test read
 * or look for files that the code under test writes there.
 */
#pragma once
// Points HOME at a fresh temporary folder holding the debug dump folder for
// the duration of one test, and removes it afterwards.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class DebugFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HOME");
        // Kept apart from the saved value so that an unset HOME is unset again rather than set to
        // empty.
        mHadHome = old != nullptr;
        mOldHome = old ? old : "";
        ASSERT_TRUE(mFolder.Ok());
        mHome = mFolder.Path();
        // mkdir fails on an existing folder, and the debug folder needs Documents to exist first.
        ASSERT_EQ(mkdir((mHome + "/Documents").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
        setenv("HOME", mHome.c_str(), 1);
    }

    void TearDown() override {
        if (mHadHome)
            setenv("HOME", mOldHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    std::string Folder() const { return mHome + "/Documents/CorvenaAudio-Debug"; }

    std::string Path(const std::string& name) const { return Folder() + "/" + name; }

    std::string Contents(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        // Reads the whole file; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    bool Exists(const std::string& name) const {
        struct stat st;
        return stat(Path(name).c_str(), &st) == 0;
    }

    std::string mHome;

private:
    testsupport::TempFolder mFolder{"kitdebug"};
    std::string mOldHome;
    bool mHadHome = false;
};
