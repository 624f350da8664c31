#include "platform/process.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {

namespace {

bool IsArgumentBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsExecutableFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(hostPath.c_str(), X_OK) == 0 && (st.st_mode & 0111) != 0;
}

bool EndsWithExe(const std::string& name) {
    return name.size() > 4 && SameText(name.substr(name.size() - 4), ".exe");
}

// The names a command word may have on disk: as written and, for "x.exe", "x".
std::vector<std::string> CandidateNames(const std::string& word) {
    std::vector<std::string> names{word};
    if (EndsWithExe(word)) names.push_back(word.substr(0, word.size() - 4));
    return names;
}

// An executable entry of a host directory named like one of the candidates; the exact spelling
// wins over another case.
std::string FindInDirectory(const std::string& directory, const std::vector<std::string>& names) {
    if (directory.empty()) return {};
    std::string base = directory.back() == '/' ? directory : directory + "/";
    for (const std::string& name : names)
        if (IsExecutableFile(base + name)) return base + name;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return {};
    std::string found;
    for (const std::string& name : names) {
        rewinddir(dir);
        while (dirent* entry = readdir(dir)) {
            if (SameText(entry->d_name, name) && IsExecutableFile(base + entry->d_name)) {
                found = base + entry->d_name;
                break;
            }
        }
        if (!found.empty()) break;
    }
    closedir(dir);
    return found;
}

std::string AddSeparator(const std::string& programPath) {
    if (programPath.empty() || programPath.back() == '\\' || programPath.back() == ':')
        return programPath;
    return programPath + "\\";
}

// The working directory as a full program path; empty means the process's own.
std::string WorkingProgramDir(const std::string& workingDirectory) {
    return workingDirectory.empty() ? GetCurrentDir() : FullPath(workingDirectory);
}

// A word with a directory part, as a program path relative to the working directory.
std::string ProgramPathOfWord(const std::string& word, const std::string& workingDir) {
    if (word.size() >= 2 && word[1] == ':') return word;
    if (word[0] == '\\' || word[0] == '/')
        return workingDir.size() >= 2 ? workingDir.substr(0, 2) + word : word;
    return AddSeparator(workingDir) + word;
}

// Every byte the child needs is prepared before fork: between fork and exec only
// async-signal-safe calls are allowed, and the program has other threads.
struct ExecPlan {
    std::string program;
    std::string directory;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void ReportErrno(int fd, int code) {
    ssize_t ignored = write(fd, &code, sizeof code);
    (void)ignored;
}

void CloseInheritedFiles(int keep) {
#ifdef SYS_close_range
    // Marking them close-on-exec keeps the error pipe usable until exec.
    if (syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536) limit = 65536;
    for (int fd = 3; fd < limit; ++fd)
        if (fd != keep) close(fd);
}

// Closes every descriptor from 3 on but the two given (a < b).
void CloseAllBut(int a, int b) {
    const unsigned ranges[3][2] = {{3u, static_cast<unsigned>(a) - 1},
                                   {static_cast<unsigned>(a) + 1, static_cast<unsigned>(b) - 1},
                                   {static_cast<unsigned>(b) + 1, ~0u}};
    for (const auto& range : ranges) {
        if (range[0] > range[1]) continue;
#ifdef SYS_close_range
        if (syscall(SYS_close_range, range[0], range[1], 0u) == 0) continue;
#endif
        long limit = sysconf(_SC_OPEN_MAX);
        if (limit < 0 || limit > 65536) limit = 65536;
        for (long fd = range[0]; fd <= static_cast<long>(range[1]) && fd < limit; ++fd)
            close(static_cast<int>(fd));
    }
}

[[noreturn]] void RunGrandchild(const ExecPlan& plan, int errorFd) {
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    // Dispositions the program changed (ignored SIGPIPE and the like) are not the tool's.
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    if (chdir(plan.directory.c_str()) != 0) {
        ReportErrno(errorFd, errno);
        _exit(127);
    }
    CloseInheritedFiles(errorFd);
    execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
    ReportErrno(errorFd, errno);
    _exit(127);
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n && IsArgumentBlank(commandLine[i]))
        ++i;
    if (i >= n) return words;

    // The program word follows simpler rules, as on the platform: quotes group, backslashes are
    // plain characters (so "C:\Tools\" is a directory, not an escaped quote).
    std::string program;
    bool quoted = false;
    for (; i < n; ++i) {
        char c = commandLine[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsArgumentBlank(c)) break;
        program += c;
    }
    words.push_back(std::move(program));

    for (;;) {
        while (i < n && IsArgumentBlank(commandLine[i]))
            ++i;
        if (i >= n) break;
        std::string word;
        quoted = false;
        while (i < n) {
            char c = commandLine[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                    // An even count leaves the quote to group, below.
                } else {
                    word.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, "" is one literal quote and the group goes on (the rule of
                // current platform versions; older ones ended the group there).
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    word += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && IsArgumentBlank(c)) break;
            word += c;
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "/";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

std::string FindProgram(const std::string& word, const std::string& workingDirectory) {
    if (word.empty()) return {};
    std::string workingDir = WorkingProgramDir(workingDirectory);
    std::vector<std::string> names = CandidateNames(word);

    if (word.find_first_of("\\/:") != std::string::npos) {
        for (const std::string& name : names) {
            std::string host = HostPath(ProgramPathOfWord(name, workingDir));
            if (!host.empty() && IsExecutableFile(host)) return host;
        }
        return {};
    }

    std::vector<std::string> directories;
    if (!workingDir.empty()) directories.push_back(HostPath(workingDir));
    directories.push_back(ExecutableDirectory());
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string entry = list.substr(start, end - start);
            // Relative entries would search wherever the process happens to be.
            if (!entry.empty() && entry[0] == '/') directories.push_back(entry);
            start = end + 1;
        }
    }
    for (const std::string& directory : directories) {
        std::string found = FindInDirectory(directory, names);
        if (!found.empty()) return found;
    }
    return {};
}

namespace {

// Everything the child needs, or false with LastError set.
bool MakePlan(const std::string& commandLine, const std::string& workingDirectory, ExecPlan& plan) {
    if (commandLine.size() > kMaxCommandLineLength) {
        SetLastError(E2BIG, "Command line too long");
        return false;
    }
    plan.arguments = SplitCommandLine(commandLine);
    if (plan.arguments.empty() || plan.arguments[0].empty()) {
        SetLastError(ENOENT, "No program named");
        return false;
    }
    plan.program = FindProgram(plan.arguments[0], workingDirectory);
    if (plan.program.empty()) {
        SetLastError(ENOENT, "Program not found: " + plan.arguments[0]);
        return false;
    }
    plan.directory = HostPath(WorkingProgramDir(workingDirectory));
    struct stat st;
    if (plan.directory.empty() || stat(plan.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ENOENT, "Working directory not found: " + workingDirectory);
        return false;
    }
    plan.arguments[0] = plan.program;

    const std::string drivesPrefix = "QUARVER_DRIVES=";
    for (char** env = environ; env && *env; ++env)
        if (std::strncmp(*env, drivesPrefix.c_str(), drivesPrefix.size()) != 0)
            plan.environment.emplace_back(*env);
    plan.environment.push_back(drivesPrefix + DriveMapText());
    for (std::string& argument : plan.arguments)
        plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    for (std::string& variable : plan.environment)
        plan.envp.push_back(variable.data());
    plan.envp.push_back(nullptr);
    return true;
}

// Reads exactly `size` bytes unless the other end closes first; false then.
bool ReadFully(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The exec error the grandchild reported, or 0 when the pipe closed on exec.
int ReadStartError(int fd) {
    int code = 0;
    return ReadFully(fd, &code, sizeof code) ? code : 0;
}

void WaitForChild(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

int ShellStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

} // namespace

bool StartProcess(const std::string& commandLine, const std::string& workingDirectory) {
    ExecPlan plan;
    if (!MakePlan(commandLine, workingDirectory, plan)) return false;

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        SetLastError(errno);
        return false;
    }
    // Double fork: the middle child exits at once and is reaped here, so the program never owns
    // the tool and no SIGCHLD handling is needed; the tool is reaped by init.
    pid_t child = fork();
    if (child < 0) {
        SetLastError(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        close(pipeFds[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0) ReportErrno(pipeFds[1], errno);
        if (grandchild == 0) RunGrandchild(plan, pipeFds[1]);
        _exit(0);
    }
    close(pipeFds[1]);
    WaitForChild(child);
    // The write end closes on exec: end of file means the tool is running.
    const int code = ReadStartError(pipeFds[0]);
    close(pipeFds[0]);
    if (code != 0) {
        SetLastError(code);
        return false;
    }
    ClearLastError();
    return true;
}

bool StartWatchedProcess(const std::string& commandLine, const std::string& workingDirectory,
                         ProcessWatch& watch, int& startStatus) {
    watch = ProcessWatch{};
    startStatus = 127;
    ExecPlan plan;
    if (!MakePlan(commandLine, workingDirectory, plan)) return false;

    int errorFds[2];
    int statusFds[2];
    if (pipe2(errorFds, O_CLOEXEC) != 0) {
        SetLastError(errno);
        return false;
    }
    if (pipe2(statusFds, O_CLOEXEC) != 0) {
        SetLastError(errno);
        close(errorFds[0]);
        close(errorFds[1]);
        return false;
    }
    // The middle child is the watcher: it starts the program, says its process id, waits for it
    // and writes its wait status. Between fork and exit it makes only async-signal-safe calls.
    pid_t watcher = fork();
    if (watcher < 0) {
        SetLastError(errno);
        for (int fd : {errorFds[0], errorFds[1], statusFds[0], statusFds[1]})
            close(fd);
        return false;
    }
    if (watcher == 0) {
        // The watcher lives as long as the tool: it must not hold the program's descriptors (the
        // read ends of other tools' watchers among them, whose end of file would never come).
        CloseAllBut(std::min(errorFds[1], statusFds[1]), std::max(errorFds[1], statusFds[1]));
        // None of the program's own signal handling belongs in the watcher (a SIGTERM must not
        // run the program's end-of-run code in this copy of it).
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
        signal(SIGPIPE, SIG_IGN); // the program may be gone when the tool ends
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        setsid();
        pid_t program = fork();
        if (program < 0) {
            ReportErrno(errorFds[1], errno);
            _exit(127);
        }
        if (program == 0) {
            close(statusFds[1]);
            // A group of its own, so that stopping it reaches whatever it started, not us.
            setpgid(0, 0);
            RunGrandchild(plan, errorFds[1]);
        }
        close(errorFds[1]);
        int32_t id = static_cast<int32_t>(program);
        ssize_t ignored = write(statusFds[1], &id, sizeof id);
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        int32_t value = status;
        ignored = write(statusFds[1], &value, sizeof value);
        (void)ignored;
        _exit(0);
    }
    close(errorFds[1]);
    close(statusFds[1]);
    const int code = ReadStartError(errorFds[0]);
    close(errorFds[0]);
    int32_t id = 0;
    const bool gotId = ReadFully(statusFds[0], &id, sizeof id);
    if (code != 0 || !gotId) {
        // The program never ran: the watcher ends at once; take it back here.
        close(statusFds[0]);
        WaitForChild(watcher);
        startStatus = code == EACCES || code == EPERM ? 126 : 127;
        SetLastError(code != 0 ? code : ECHILD);
        return false;
    }
    fcntl(statusFds[0], F_SETFL, fcntl(statusFds[0], F_GETFL) | O_NONBLOCK);
    watch.pid = id;
    watch.fd = statusFds[0];
    watch.watcherPid = watcher;
    startStatus = 0;
    ClearLastError();
    return true;
}

bool TakeProcessEnd(ProcessWatch& watch, int& exitStatus) {
    if (watch.fd < 0) return false;
    int32_t status = 0;
    ssize_t n;
    do {
        n = read(watch.fd, &status, sizeof status);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // A short read cannot happen for four bytes written at once; an end of file means the
    // watcher was killed before it could say anything.
    exitStatus = n == static_cast<ssize_t>(sizeof status) ? ShellStatus(status) : -1;
    close(watch.fd);
    watch.fd = -1;
    if (watch.watcherPid > 0) WaitForChild(static_cast<pid_t>(watch.watcherPid));
    watch.watcherPid = 0;
    return true;
}

bool StopProcess(long pid, bool force) {
    if (pid <= 0) return false;
    const int sig = force ? SIGKILL : SIGTERM;
    if (kill(static_cast<pid_t>(-pid), sig) == 0) return true;
    return kill(static_cast<pid_t>(pid), sig) == 0;
}

} // namespace plat
