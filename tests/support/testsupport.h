#pragma once
// Helpers every test suite shares: a temporary directory tree and small file utilities.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; } // host path, no trailing '/'
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

    // Creates parent directories as needed; returns the host path.
    std::string write(const std::string& relative, const std::string& content) const;
    std::string mkdir(const std::string& relative) const;

private:
    std::string path_;
};

// Sets an environment variable (nullptr unsets it) until the object goes away.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

std::string readFile(const std::string& hostPath);
bool exists(const std::string& hostPath);

// A program run to its end in `cwd` with exactly the environment `env` ("NAME=value" entries);
// `output` holds what it wrote to its standard output and standard error.
struct ProcessRun {
    int exitCode = -1; // -1 when it did not end normally
    std::string output;
};
ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env);

// Makes a test medium with the ffmpeg command: `inputs` are its arguments before the output (for
// example "-f lavfi -i testsrc2=size=64x48:rate=10:duration=0.3"), `hostOut` the file it writes.
// False when ffmpeg failed.
bool makeMedia(const std::string& inputs, const std::string& hostOut);

// Where the built executables (quarver and the tool stand-ins) lie.
std::string binDir();

} // namespace testsupport
