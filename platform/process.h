#pragma once
// Starting programs from one command-line text, without a shell.
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

// Splits a command line by the platform's rules: blanks separate arguments; double quotes group
// (and are removed); 2n backslashes before a quote give n backslashes and a quote that groups,
// 2n+1 give n backslashes and a literal quote; other backslashes are literal. Inside quotes, ""
// is one literal quote and the quoted run goes on (as current platform versions read it). The
// first word, the program, takes backslashes literally: only quotes group there.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Finds the program of a command word: in the working directory first, then in the program's own
// directory (ExecutableDirectory() below), then on PATH. Names resolve without regard to case, and
// a name ending in ".exe" (any case) also finds the same name without it. A word with a directory
// part is a program path, relative to the working directory when it is not absolute. Only
// executable regular files count. Returns a host path, or empty.
std::string FindProgram(const std::string& word, const std::string& workingDirectory);

// The directory of the running executable, as a host path with a trailing "/".
std::string ExecutableDirectory();

// The longest command line a program is started with: the limit of the platform the tools are
// made for, and well inside this host's own argument limits, so that a line that passes it is
// never cut or refused further down.
constexpr std::size_t kMaxCommandLineLength = 32767;

// Starts the program of a command line, detached, in a working directory (a program path; empty
// means the current working directory). Started programs see QUARVER_DRIVES of the current drive
// map. True when the process started ("start result of 32 or more"): the program was found and
// exec succeeded. No shell is involved; argv[0] is the program's host path, the other arguments
// are passed as split. Children are reaped (the tool runs detached, in its own session); no
// SIGCHLD handler is installed. A line longer than kMaxCommandLineLength is refused (E2BIG).
bool StartProcess(const std::string& commandLine, const std::string& workingDirectory = {});

// A program started with a watcher: a small process of ours stays with it, in its own session,
// waits for it and tells how it ended, so that the program learns of a tool that dies without a
// word. The program itself is in a process group of its own.
struct ProcessWatch {
    long pid = 0;        // the started program's process id and process group
    int fd = -1;         // readable once the program has ended (or its watcher went)
    long watcherPid = 0; // reaped by TakeProcessEnd
};

// Starts as StartProcess does and watches the program. On failure (false, LastError set) nothing
// is left running and `startStatus` is the exit status a shell would give: 127 when the program
// could not be found or run, 126 when it may not be run.
bool StartWatchedProcess(const std::string& commandLine, const std::string& workingDirectory,
                         ProcessWatch& watch, int& startStatus);

// Once watch.fd is readable: closes it, reaps the watcher and returns how the program ended: its
// exit status 0 to 255, 128 + the signal number when a signal ended it, -1 when that cannot be
// known (the watcher itself was killed). Returns false, changing nothing, while nothing is there.
bool TakeProcessEnd(ProcessWatch& watch, int& exitStatus);

// Asks a watched program (its whole process group) to end: SIGTERM, or SIGKILL when `force`.
bool StopProcess(long pid, bool force);

} // namespace plat
