/*
 * Tests bundle folders built on disk in a fresh temporary folder. The fixture creates
 * Test.component with a Resources subfolder, and Write puts files into that subfolder, so it only
 * works after SetUp has run. Open turns a POSIX path into a directory URL and creates a bundle
 * from it. The first test writes a property list and checks the bundle's identity, its
 * info-dictionary lookups, its resource URLs and registering a component from its keys. The second
 * opens a bundle with no property list and checks the empty and failing cases.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Components.h>

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Text(CFStringRef s) {
    char buffer[512] = {};
    if (!s || !CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "<none>";
    return buffer;
}

// Entry point handed to component registration; the tests only read the registered description, so
// it does nothing and reports success.
ComponentResult NoEntry(ComponentParameters*, void*) {
    return noErr;
}

// A bundle folder "Test.component" in a fresh temporary folder.
class BundleFolder : public ::testing::Test {
protected:
    // ASSERT_* in SetUp stops the test before its body runs, so the body can rely on both folders
    // existing.
    void SetUp() override {
        ASSERT_TRUE(mFolder.Ok());
        mRoot = mFolder.Path();
        mBundle = mRoot + "/Test.component";
        ASSERT_EQ(mkdir(mBundle.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((mBundle + "/Resources").c_str(), 0700), 0);
    }
    void Write(const std::string& name, const std::string& text) {
        const std::string path = mBundle + "/Resources/" + name;
        // Mode "w" creates the file or empties it, so Write with empty text leaves a zero-length
        // file.
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    CFBundleRef Open(const std::string& folder) {
        CFStringRef path =
            CFStringCreateWithCString(nullptr, folder.c_str(), kCFStringEncodingUTF8);
        // The last argument marks the URL as a directory, which is how a bundle folder must be
        // named.
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
        // The bundle is returned without a release: the caller gets the reference, and the tests
        // compare the pointers.
        CFBundleRef opened = CFBundleCreate(nullptr, url);
        CFRelease(url);
        CFRelease(path);
        return opened;
    }

    testsupport::TempFolder mFolder{"cfbundle"};
    std::string mRoot, mBundle;
};

TEST_F(BundleFolder, InfoDictionaryResourcesAndComponentIdentity) {
    // The process id goes into the identifier so that processes running this test at the same time
    // register different identifiers. The entity &amp; must come back decoded, and
    // ComponentVersion is an integer element, not a string.
    Write("Info-gnustep.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist "
          "version=\"1.0\">\n<dict>\n"
          "  <key>CFBundleIdentifier</key>\n  <string>org.example.test-" +
              std::to_string(getpid()) +
              "</string>\n"
              "  <key>Nested</key><dict><key>x</key><string>y</string></dict>\n"
              "  <key>ComponentType</key><string>aufx</string>\n"
              "  <key>ComponentSubType</key><string>pqe9</string>\n"
              "  <key>ComponentManufacturer</key><string>CrVn</string>\n"
              "  <key>ComponentVersion</key><integer>328965</integer>\n"
              "  <key>ComponentName</key><string>Maker &amp; Co: Test</string>\n"
              "  <key>Enabled</key><true/>\n"
              "</dict>\n</plist>\n");
    Write("dummy.txt", "");
    // Opened with a trailing slash so that the next line can check that the path without one gives
    // the same bundle.
    CFBundleRef opened = Open(mBundle + "/");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Open(mBundle), opened); // the same folder gives the same bundle
    const std::string identifier = "org.example.test-" + std::to_string(getpid());
    EXPECT_EQ(Text(CFBundleGetIdentifier(opened)), identifier);
    CFStringRef id = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
    // Identifier lookup is process-wide and finds the bundle opened above; an identifier nobody
    // registered gives null.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), opened);
    CFRelease(id);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.example.none")), nullptr);
    EXPECT_EQ(Text(static_cast<CFStringRef>(
                  CFBundleGetValueForInfoDictionaryKey(opened, CFSTR("ComponentName")))),
              "Maker & Co: Test");
    // The test expects the nested dictionary to read back as null, while the <true/> entry reads
    // back as a non-null value.
    EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(opened, CFSTR("Nested")), nullptr);
    EXPECT_NE(CFBundleGetValueForInfoDictionaryKey(opened, CFSTR("Enabled")), nullptr);

    CFURLRef url = CFBundleCopyBundleURL(opened);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    // The bundle URL's path is compared against mBundle, which has no trailing slash, even though
    // the bundle was opened with one.
    EXPECT_EQ(Text(path), mBundle);
    CFRelease(path);
    CFRelease(url);
    // The resource is looked up by base name and extension under the Resources folder; the result
    // is a new URL that must be released.
    CFURLRef marker = CFBundleCopyResourceURL(opened, CFSTR("dummy"), CFSTR("txt"), nullptr);
    ASSERT_NE(marker, nullptr);
    UInt8 buffer[512];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(marker, true, buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), mBundle + "/Resources/dummy.txt");
    // Four bytes cannot hold the path plus its NUL, so the conversion must report failure.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(marker, true, buffer, 4));
    CFRelease(marker);
    EXPECT_EQ(CFBundleCopyResourceURL(opened, CFSTR("missing"), CFSTR("png"), nullptr), nullptr);

    // Registration reads the type, subtype and manufacturer keys from the info dictionary; the
    // expected values are those codes as 32-bit integers.
    Component component = RegisterComponentFromBundle(opened, &NoEntry);
    ASSERT_NE(component, nullptr);
    ComponentDescription description;
    ASSERT_EQ(GetComponentInfo(component, &description, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(description.componentType, 0x61756678u);
    EXPECT_EQ(description.componentSubType, 0x70716539u);
    EXPECT_EQ(description.componentManufacturer, 0x4372566Eu);
    UnregisterComponent(component);
}

TEST_F(BundleFolder, MissingPropertiesAndFolders) {
    // Nothing has been written, so the Resources folder is empty.
    CFBundleRef bare = Open(mBundle); // no property list: an empty info dictionary
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(CFBundleGetIdentifier(bare), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bare)), 0);
    // Without the component keys there is nothing to register, so null comes back.
    EXPECT_EQ(RegisterComponentFromBundle(bare, &NoEntry), nullptr);
    // A folder that does not exist gives no bundle, and neither does a null URL.
    EXPECT_EQ(Open(mRoot + "/no such folder"), nullptr);
    EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
    // The test program's own folder is its main bundle, without an identifier.
    ASSERT_NE(CFBundleGetMainBundle(), nullptr);
    EXPECT_EQ(CFBundleGetIdentifier(CFBundleGetMainBundle()), nullptr);
}

} // namespace
