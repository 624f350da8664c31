#pragma once
// Where every output file of the media tools goes: whether a name may be written, and the
// temporary file beside it that takes the name once it is complete. Failures are report lines
// ("Error, " + what failed).
#include <string>

namespace qv::media {

// Whether `name` (a program path) may be written: not a directory, and not an existing file
// unless `overwrite` (never a read-only one).
bool CheckTarget(const std::string& name, bool overwrite, std::string& error);

// A new, empty file beside `targetHost` (a host path) under a name of its own, with the
// permissions a new file gets; its descriptor, or -1 with errno set. `temporary` is its host path.
int CreateTemporaryBeside(const std::string& targetHost, std::string& temporary);

} // namespace qv::media
