// QuarvFR: changes the frame rate of a Quarver file for good. Only the header's frame rate field
// changes; every other byte of the file stays as it was.
//
// Why one write into the file rather than a new copy renamed over it: the field is four bytes at
// offset 16, inside the file's first sector, and a disk writes a sector whole or not at all, so
// after a crash the file holds either the old rate or the new one and is whole either way. The
// write overwrites bytes that are already stored, so a full disk cannot make it fail half way
// (and where a file system must find room even for that, the write fails before anything changes
// and the old field stays). A copy would need as much free room as the file itself, take as long
// as the file is large, and replace the file's identity: its links, owner and permissions.
#include "media/container/qrvfile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/common/inputs.h"
#include "tools/common/toolmain.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::tools {
namespace {

namespace qrv = media::qrv;

constexpr off_t kRateOffset = 16;

// An open file descriptor, closed on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

Outcome ChangeRate(const ToolArgs& args) {
    if (args.files.empty()) return Failed("Error, no Quarver file was named.");
    const std::string& name = args.files[0];
    std::optional<std::string> rate = args.Value('F');
    if (!rate || Trim(*rate).empty()) return Failed("Error, no frame rate was given (/F).");
    std::string error;
    std::optional<int32_t> field;
    if (!RateSwitch(args, 'F', field, error)) return Failed(error);
    const std::string doing = "Error, cannot change the frame rate of " + name + ": ";

    const std::string host = plat::HostPath(name);
    if (host.empty() || !plat::FileExists(name)) return Failed("Error, cannot find " + name + ".");
    const int attributes = plat::GetFileAttributes(name);
    if (attributes >= 0 && (attributes & plat::faReadOnly))
        return Failed(doing + "the file is read-only.");
    Fd file;
    file.fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC);
    if (file.fd < 0) return Failed(doing + std::strerror(errno) + ".");

    // The whole file is checked first (header, frame table, every frame inside the file), so
    // that a damaged file is never made worse. A rate field of 0 is what this program mends, so
    // only that is let through.
    qrv::Reader reader;
    std::string why;
    if (!reader.Open(name, why, qrv::ZeroRate::Allowed)) return Failed(doing + why + ".");
    // The file open for writing is the one just checked, not one put in its place meanwhile.
    struct stat st {};
    uint8_t head[qrv::kHeaderSize];
    qrv::Header check;
    if (::fstat(file.fd, &st) != 0 || uint64_t(st.st_size) != reader.FileSize() ||
        ::pread(file.fd, head, sizeof head, 0) != ssize_t(sizeof head) ||
        !qrv::ParseHeader(head, sizeof head, reader.FileSize(), check, why,
                          qrv::ZeroRate::Allowed) ||
        check.rateField != reader.header().rateField)
        return Failed(doing + "it changed while it was being checked.");

    const int32_t old = check.rateField;
    if (old == *field)
        return Succeeded({"QuarvFR: " + name + " already plays at " + DescribeRate(old) +
                          "; nothing was changed."});
    const uint8_t value[4] = {uint8_t(uint32_t(*field)), uint8_t(uint32_t(*field) >> 8),
                              uint8_t(uint32_t(*field) >> 16), uint8_t(uint32_t(*field) >> 24)};
    ssize_t written;
    do
        written = ::pwrite(file.fd, value, sizeof value, kRateOffset);
    while (written < 0 && errno == EINTR);
    if (written >= 0 && written != ssize_t(sizeof value))
        return Failed(doing + "the write was cut short.");
    if (written < 0 || ::fsync(file.fd) != 0) return Failed(doing + std::strerror(errno) + ".");
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return Failed(doing + std::strerror(errno) + ".");
    const std::string was = FrameTime(old) == 0 ? "it had none" : "it was " + DescribeRate(old);
    return Succeeded(
        {"QuarvFR: " + name + " now plays at " + DescribeRate(*field) + " (" + was + ").",
         "Frame rate field " + std::to_string(*field) + " (it was " + std::to_string(old) +
             "); nothing else in the file was changed."});
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{"QuarvFR",
                  {"QuarvFR file.qrv /Frate: changes the frame rate of a Quarver file for good.",
                   "rate: frames per second (fractions allowed), or a negative number that is "
                   "the frame time in 10-microsecond units."}};
    return RunTool(info, argc, argv, ChangeRate);
}
