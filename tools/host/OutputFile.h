#pragma once
// An output file made whole or not at all: everything is written to a
// temporary in the target's folder (".stemvolta-XXXXXX", short so that a
// target's name of up to the file system's limit still fits), which Commit
// renames to the target once complete. Until then an existing file of the
// target's name is untouched; a failure, an exception or a signal
// (ToolSignals) removes the temporary, so nothing new is left.
//
// A target that is a symbolic link (or a chain of them, relative or not)
// is followed: the file it names is replaced, beside which the temporary is
// made, and the link stays a link; a dangling link makes the file it names.
// A link to a stream (/dev/stdout, a link of /proc to a pipe) is opened
// through the link.
// A target that exists and is neither a regular file nor a folder (a
// character or block device, a FIFO) is a stream: it is written directly,
// never replaced or removed, and what was written to it cannot be taken
// back on a failure. A socket cannot be opened as a file: it is refused.
//
// [main thread] file I/O.
#include <cstdio>
#include <string>

class OutputFile {
public:
    // path: the file to make. Nothing happens on disk until Open. mustSeek:
    // the writer seeks back (a WAV or AIFF header), so Check and Open refuse
    // a stream that cannot seek, with CanSeek's message.
    explicit OutputFile(std::string path, bool mustSeek = false);
    // Removes the temporary unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Finds out, without making or opening anything, whether Open would
    // fail: a work that takes long checks first. False, with *error set as
    // by Open (a terminal that cannot seek is found out only by Open).
    bool Check(std::string* error);
    // Creates the empty temporary, with the permissions of the existing
    // target or those a new file gets; for a stream, opens it (a FIFO waits
    // for its reader). False, with *error "PATH: cannot be written
    // (reason)", when the folder takes no new file or the stream does not
    // open.
    bool Open(std::string* error);
    // The path the writer writes to: the temporary's, or a stream's own;
    // "" before Open.
    const std::string& TempPath() const { return mTemp; }
    const std::string& Path() const { return mPath; }
    // After Open: true when the target is a stream (see above).
    bool IsStream() const { return mStream >= 0; }
    // False for a stream that cannot seek, where a format that finishes its
    // header by seeking back (WAV, AIFF) cannot be written; *error then
    // says so, naming the target. After Check a FIFO is known; after Open
    // also a device that cannot seek (a terminal).
    bool CanSeek(std::string* error) const;

    // Flushes the temporary to the disk and renames it to the target (for
    // a stream: closes it). False, the temporary removed, with *error set
    // as by Open.
    bool Commit(std::string* error);
    // Removes the temporary now (a stream is only closed).
    void Discard();

    // Puts the target's path in place of the temporary's in message (a
    // writer's report about the file it was given).
    void NameTarget(std::string* message) const;

    // *error for a failure to write path, with errno's reason when there is
    // one.
    static std::string CannotWrite(const std::string& path, int errnum);

    // Flushes a tool's results on out (standard output) and reports a
    // failed write there, as to a full disk or a closed pipe: false, with
    // *error set ("standard output: cannot be written (reason)").
    static bool FlushResults(std::FILE* out, std::string* error);

private:
    std::string mPath;
    std::string mTemp;
    std::string mResolved; // the file the temporary replaces: mPath, its links followed
    int mHandle = 0;       // the temporary's ToolSignals registration
    int mStream = -1;      // the stream's descriptor, held open until Commit
    bool mSeekable = true;
    bool mMustSeek = false;
};
