#pragma once
// The tools the program started in this run, one row each: what runs where, how far it is, and
// how it ended. The launcher starts every tool through Jobs::Start, which keeps a watcher on the
// tool's process; reports and progress records are matched to their row here.
//
// A row is settled once its outcome is final: the tool reported and its process ended, its
// process ended without a report, or it reported and its process still runs a second later (a
// player that stays open). Observers hear of every change and, once, of the settling.
//
// Matching a record to its row: the process that sent it (its peer credentials) names the row
// when it is one of ours; otherwise the record's window handle does, oldest row first, so that a
// report that reaches a batch runner's handle belongs to the tool that runner waits for.
//
// The window code watches fd() and calls ProcessPending() when it is readable.
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/report.h"

namespace qv {

class Engine;

enum class JobState {
    Running,
    Finished,
    Failed,   // the report's first line begins with "Error", or the exit status is not 0
    NoReport, // the process ended (or never started) without a report
};

struct Job {
    int id = 0;            // 1, 2, ... in the order started
    std::string tool;      // the executable, as "QuarvC"
    std::string files;     // the line's arguments that are not switches, blank-separated
    std::string directory; // the command directory it was started in
    std::time_t started = 0;
    plat::WindowHandle handle = 0; // where it reports to
    long pid = 0;                  // 0 when it never started
    std::size_t historyLine = 0;   // number of its prompt line in the history (LinesGone-based)

    JobState state = JobState::Running;
    int percent = -1; // -1 before any progress record
    std::string progressText;
    bool reported = false;
    std::string report;
    bool ended = false;  // the process has ended (or never started)
    int exitStatus = -1; // once ended: 0 to 255, 128 + signal, or -1 when unknown
    bool settled = false;
    bool stopRequested = false;

    std::chrono::steady_clock::time_point startedAt;
    std::chrono::steady_clock::time_point doneAt; // report or end, whichever came first
    std::chrono::steady_clock::time_point stopAt;

    // The report's first line.
    std::string FirstReportLine() const;
    // Time taken so far, or until the report or end.
    std::chrono::steady_clock::duration Taken(std::chrono::steady_clock::time_point now) const;
    // "  " + tool + " ended without a report (exit status N)."
    std::string NoReportLine() const;
};

// The display text of a state, as the jobs window shows it.
const char* JobStateText(JobState state);

class JobsObserver {
public:
    virtual ~JobsObserver() = default;
    virtual void JobAdded(std::size_t index) = 0;
    virtual void JobChanged(std::size_t index) = 0;
    // The outcome of the row is final (called once per row, after JobChanged).
    virtual void JobSettled(std::size_t /*index*/) {}
};

class Jobs {
public:
    explicit Jobs(Engine& engine);
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    const std::vector<Job>& Rows() const { return rows_; }
    std::size_t Count() const { return rows_.size(); }

    // Starts a tool command line (as ResolveToolName made it) in the command directory and adds
    // its row. `writtenLine` is the line as the user or tab wrote it (for the files). Returns the
    // row; its `pid` is 0 when the tool could not be started.
    std::size_t Start(const std::string& toolLine, const std::string& writtenLine);

    // A tool's report (identifier 4660) as it reached the program. Returns the row, or npos when
    // no row is waiting for it.
    std::size_t TakeReport(const plat::ReportRecord& record);
    // A progress record ("percent<TAB>text"); returns the row or npos.
    std::size_t TakeProgress(const plat::ReportRecord& record);

    // Some row that reports to this handle still runs without having reported: a batch runner
    // with this handle goes on waiting.
    bool AwaitingReport(plat::WindowHandle handle) const;

    // Ends a running row's process (the whole process group): SIGTERM now, SIGKILL three seconds
    // later if it is still there. False when the row is not running.
    bool Stop(std::size_t index);

    // Readable whenever ProcessPending has something to do.
    int fd() const { return epollFd_; }
    void ProcessPending();
    // Records already sent are taken from this server before a tool's end is judged, so that a
    // tool that reported and went at once is never counted as ended without a report.
    void SetReportServer(plat::ReportServer* server) { server_ = server; }

    void AddObserver(JobsObserver* observer);
    void RemoveObserver(JobsObserver* observer);

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // How long a row that reported waits for its process to end before it is settled anyway.
    static constexpr std::chrono::milliseconds kSettleWait{1000};
    static constexpr std::chrono::milliseconds kStopGrace{3000};

private:
    std::size_t Match(const plat::ReportRecord& record) const;
    void Ended(std::size_t index, int exitStatus);
    void Settle(std::size_t index);
    void Changed(std::size_t index);
    void Tell(const std::function<void(JobsObserver&)>& call);
    void UpdateTimer();

    Engine& engine_;
    std::vector<Job> rows_;
    std::vector<plat::ProcessWatch> watches_; // by row
    std::vector<JobsObserver*> observers_;
    plat::ReportServer* server_ = nullptr;
    int epollFd_ = -1;
    int timerFd_ = -1;
    bool timerArmed_ = false;
};

// The words of a command line's arguments that are not switches, quotes taken off, joined by
// blanks: "clip.avi clip.qrv" for "QuarvC clip.avi clip.qrv /N5".
std::string JobFiles(const std::string& line);

} // namespace qv
