#pragma once
// An output file made whole or not at all: everything is written to a
// temporary in the target's folder (".NAME.XXXXXX"), which Commit renames to
// the target once complete. Until then an existing file of the target's name
// is untouched; a failure, an exception or a signal (ToolSignals) removes
// the temporary, so nothing new is left.
//
// [main thread] file I/O.
#include <string>

class OutputFile {
public:
    // path: the file to make. Nothing happens on disk until Open.
    explicit OutputFile(std::string path);
    // Removes the temporary unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the empty temporary, with the permissions of the existing
    // target or those a new file gets. False, with *error "PATH: cannot be
    // written (reason)", when the folder takes no new file.
    bool Open(std::string* error);
    // The temporary's path, for the writer; "" before Open.
    const std::string& TempPath() const { return mTemp; }
    const std::string& Path() const { return mPath; }

    // Flushes the temporary to the disk and renames it to the target. False,
    // the temporary removed, with *error set as by Open.
    bool Commit(std::string* error);
    // Removes the temporary now.
    void Discard();

    // Puts the target's path in place of the temporary's in message (a
    // writer's report about the file it was given).
    void NameTarget(std::string* message) const;

    // *error for a failure to write path, with errno's reason when there is
    // one.
    static std::string CannotWrite(const std::string& path, int errnum);

private:
    std::string mPath;
    std::string mTemp;
    int mHandle = 0; // the temporary's ToolSignals registration
};
