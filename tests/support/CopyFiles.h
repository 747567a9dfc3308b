#pragma once
// Copies made in code, for tests that work on a changed copy of something
// built or shipped (a bundle, its models, a picture): no shell, no `cp`.
// Only what the caller names is written; a symbolic link in the source is
// copied as a link (the same text), never followed.
#include <string>

namespace testsupport {

// Copies the regular file from to to, made (or emptied) with from's
// permission bits. False when from is not a regular file or a read or write
// fails; to may then hold part of from.
bool CopyFile(const std::string& from, const std::string& to);

// Copies the folder from and all it holds to to, which must not exist yet:
// folders are made, regular files copied, links made anew. False at the
// first failure, or when from holds something else (a FIFO, a device, a
// socket); what was copied by then stays inside to.
bool CopyFolder(const std::string& from, const std::string& to);

} // namespace testsupport
