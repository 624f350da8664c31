#pragma once
// What every fuzz target shares: a private scratch folder for the files a reader must open, and a
// check that stops the run with a message (libFuzzer then keeps the input as a crash).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

// A fresh folder under the temporary folder, removed when the process ends. Settings
// that live in the configuration folder go there too, so a run never touches a user's own.
inline const std::string& Scratch() {
    static const std::string folder = [] {
        // Memory-backed where there is such a folder: the readers' writers sync every file.
        const char* base = std::getenv("TMPDIR");
        if (!base || base[0] != '/') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/qvfuzz.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        unsetenv("QUARVER_DRIVES"); // drive C: is the host root, as ProgramPath() assumes
        static std::string removeCommand = "rm -rf '" + pattern + "'";
        std::atexit([] {
            if (std::system(removeCommand.c_str()) != 0) {
            }
        });
        return pattern;
    }();
    return folder;
}

// Writes the bytes to a file of the scratch folder and returns its host path.
inline std::string PutFile(const std::string& name, std::string_view bytes) {
    const std::string path = Scratch() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return path;
}

// The program's name for a host path: drive C: is the host root.
inline std::string ProgramPath(const std::string& hostPath) {
    std::string path = "C:" + hostPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition)) fuzz::Fail(#condition, detail);                                          \
    } while (0)

namespace fuzz {

// A decoded picture agrees with its header read on its own, and is not empty. Gives the picture's
// size and depth for the messages of further checks.
template <class Info, class Picture>
std::string CheckAgainstHeader(const std::optional<Info>& info, const Picture& p) {
    FUZZ_CHECK(info.has_value(), "a picture without a header");
    const std::string detail = std::to_string(p.width) + "x" + std::to_string(p.height) + "x" +
                               std::to_string(p.bitsPerPixel);
    FUZZ_CHECK(p.width == info->width && p.height == info->height &&
                   p.bitsPerPixel == info->bitsPerPixel,
               detail);
    FUZZ_CHECK(p.width > 0 && p.height > 0, detail);
    return detail;
}

} // namespace fuzz
