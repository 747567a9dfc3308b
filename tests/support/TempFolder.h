#pragma once
// A fresh folder for a test, benchmark or fuzz target, removed with all it
// holds when the object goes. Only a folder this object made is ever
// removed, only what lies inside it, without following links (a link is
// removed, never what it points to), and never through a shell.
//
// When the folder cannot be made, the failure is reported through the
// process's reporter (test programs: a GoogleTest failure of the running
// test; elsewhere: a message on standard error), Ok() is false and every
// path it gives is "", so that nothing is written in its stead.
#include <string>

namespace testsupport {

class TempFolder {
public:
    // Makes <parent>/<prefix>-XXXXXX; parent "" is $TMPDIR, or /tmp when that
    // is unset or empty. The parent is never made, and never replaced by
    // another place when it cannot be used.
    explicit TempFolder(const std::string& prefix = "stemvolta", const std::string& parent = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !mPath.empty(); }
    // The folder; "" when it could not be made.
    const std::string& Path() const { return mPath; }
    // Path() + "/" + name; "" when the folder could not be made.
    std::string Path(const std::string& name) const;
    // Why the folder could not be made; "" when it was.
    const std::string& Error() const { return mError; }

    // Removes the folder and everything in it now (later calls and the
    // destructor then do nothing). False when something could not be removed.
    bool Remove();

    // Called with Error() when a folder cannot be made; nullptr restores the
    // default (standard error). Test programs install one that fails the test.
    using Reporter = void (*)(const std::string& error);
    static void SetReporter(Reporter reporter);

private:
    std::string mPath;
    std::string mError;
};

} // namespace testsupport
