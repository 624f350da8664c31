#include "media/container/target.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <cstdlib>
#include <sys/stat.h>

namespace qv::media {

bool CheckTarget(const std::string& name, bool overwrite, std::string& error) {
    if (plat::DirectoryExists(name)) {
        error = "Error, cannot write " + name + ": it is a directory.";
        return false;
    }
    if (!plat::FileExists(name)) return true;
    if (!overwrite) {
        error = "Error, " + name + " already exists and was left alone (use /O to overwrite it).";
        return false;
    }
    int attr = plat::GetFileAttributes(name);
    if (attr >= 0 && (attr & plat::faReadOnly) != 0) {
        error = "Error, cannot overwrite " + name + ": the file is read-only.";
        return false;
    }
    return true;
}

int CreateTemporaryBeside(const std::string& targetHost, std::string& temporary) {
    const std::string dir = targetHost.substr(0, targetHost.find_last_of('/') + 1);
    temporary = (dir.empty() ? std::string("./") : dir) + ".quarver-out-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return -1;
    // mkstemp makes the file private; the finished file gets what any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

} // namespace qv::media
