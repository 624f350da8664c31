#include "engine/jobs.h"

#include <algorithm>
#include <cstdlib>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "engine/engine.h"
#include "engine/textutil.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kTimerKey = ~uint64_t(0);
constexpr long kTimerIntervalNs = 100 * 1000 * 1000;

// The executable of a tool command line: its first word without quotes and directory.
std::string ToolOfLine(const std::string& toolLine) {
    std::string word = StripQuotes(SplitFirstWord(toolLine).word);
    const std::size_t cut = word.find_last_of("\\/:");
    return cut == std::string::npos ? word : word.substr(cut + 1);
}

bool BeginsWithError(const std::string& line) {
    return line.compare(0, 5, "Error") == 0;
}

} // namespace

std::string JobFiles(const std::string& line) {
    const std::string rest = SplitFirstWord(line).rest;
    std::string files;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    auto finish = [&] {
        if (inWord && !word.empty() && word[0] != '/') files += (files.empty() ? "" : " ") + word;
        word.clear();
        inWord = false;
    };
    for (char c : rest) {
        if (c == '"') {
            // A switch keeps its quotes so that it is still known as one when it ends.
            if (inWord && !word.empty() && word[0] == '/') word += c;
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            finish();
            continue;
        }
        word += c;
        inWord = true;
    }
    finish();
    return files;
}

const char* JobStateText(JobState state) {
    switch (state) {
    case JobState::Running:
        return "running";
    case JobState::Finished:
        return "finished";
    case JobState::Failed:
        return "failed";
    case JobState::NoReport:
        return "ended without a report";
    }
    return "";
}

std::string Job::FirstReportLine() const {
    const std::size_t end = report.find_first_of("\r\n");
    return end == std::string::npos ? report : report.substr(0, end);
}

Clock::duration Job::Taken(Clock::time_point now) const {
    if (reported || ended) return doneAt - startedAt;
    return now - startedAt;
}

std::string Job::NoReportLine() const {
    return "  " + tool + " ended without a report (exit status " + std::to_string(exitStatus) +
           ").";
}

Jobs::Jobs(Engine& engine) : engine_(engine) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epollFd_ >= 0 && timerFd_ >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kTimerKey;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &event);
    }
}

Jobs::~Jobs() {
    // The tools go on by themselves; their watchers end with them and are reaped by init.
    for (plat::ProcessWatch& watch : watches_)
        if (watch.fd >= 0) close(watch.fd);
    if (timerFd_ >= 0) close(timerFd_);
    if (epollFd_ >= 0) close(epollFd_);
}

std::size_t Jobs::Start(const std::string& toolLine, const std::string& writtenLine) {
    Job job;
    job.id = static_cast<int>(rows_.size()) + 1;
    job.tool = ToolOfLine(toolLine);
    job.files = JobFiles(writtenLine);
    job.directory = engine_.settings.CommandDirectory;
    job.started = std::time(nullptr);
    job.handle = engine_.NotifyWindow;
    // The line the command was echoed on: the last one now.
    const CommandHistory& history = engine_.history;
    job.historyLine = history.LinesGone() + (history.Empty() ? 0 : history.Count() - 1);
    job.startedAt = Clock::now();

    plat::ProcessWatch watch;
    int startStatus = 127;
    if (plat::StartWatchedProcess(toolLine, engine_.settings.CommandDirectory, watch,
                                  startStatus)) {
        job.pid = watch.pid;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = rows_.size();
        if (epollFd_ >= 0) epoll_ctl(epollFd_, EPOLL_CTL_ADD, watch.fd, &event);
    } else {
        // Nothing will ever report: the row is over before it began, and a batch runner does
        // not wait for it.
        job.ended = true;
        job.exitStatus = startStatus;
        job.state = JobState::NoReport;
        job.doneAt = job.startedAt;
    }
    rows_.push_back(std::move(job));
    watches_.push_back(watch);
    const std::size_t index = rows_.size() - 1;
    Tell([index](JobsObserver& observer) { observer.JobAdded(index); });
    if (rows_[index].ended) Settle(index);
    return index;
}

std::size_t Jobs::Match(const plat::ReportRecord& record) const {
    if (record.senderPid > 0) {
        for (std::size_t i = rows_.size(); i-- > 0;)
            if (rows_[i].pid == record.senderPid && !rows_[i].reported) return i;
    }
    // A tool that had its report sent by another process of its own (a wrapper, a helper):
    // the oldest row still waiting on that handle.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Job& job = rows_[i];
        if (job.handle == record.handle && job.pid != 0 && !job.reported && !job.ended) return i;
    }
    return npos;
}

std::size_t Jobs::TakeReport(const plat::ReportRecord& record) {
    const std::size_t index = Match(record);
    if (index == npos) return npos;
    Job& job = rows_[index];
    job.reported = true;
    job.report = record.text;
    if (!job.ended) job.doneAt = Clock::now();
    const bool failed =
        BeginsWithError(job.FirstReportLine()) || (job.ended && job.exitStatus != 0);
    job.state = failed ? JobState::Failed : JobState::Finished;
    Changed(index);
    if (job.ended)
        Settle(index); // a late report of a row that had ended without one: settled already
    else
        UpdateTimer();
    return index;
}

std::size_t Jobs::TakeProgress(const plat::ReportRecord& record) {
    const std::size_t index = Match(record);
    if (index == npos) return npos;
    Job& job = rows_[index];
    const std::size_t tab = record.text.find('\t');
    const std::string number = record.text.substr(0, tab);
    char* end = nullptr;
    const long percent = std::strtol(number.c_str(), &end, 10);
    // A record that is no progress at all changes nothing.
    if (number.empty() || end != number.c_str() + number.size()) return npos;
    job.percent = static_cast<int>(std::clamp(percent, 0L, 100L));
    job.progressText = tab == std::string::npos ? std::string() : record.text.substr(tab + 1);
    const std::size_t lineEnd = job.progressText.find_first_of("\r\n");
    if (lineEnd != std::string::npos) job.progressText.resize(lineEnd);
    Changed(index);
    return index;
}

bool Jobs::AwaitingReport(plat::WindowHandle handle) const {
    return std::any_of(rows_.begin(), rows_.end(), [handle](const Job& job) {
        return job.handle == handle && job.pid != 0 && !job.reported && !job.ended;
    });
}

bool Jobs::Stop(std::size_t index) {
    if (index >= rows_.size()) return false;
    Job& job = rows_[index];
    if (job.ended || job.reported || job.pid == 0) return false;
    plat::StopProcess(job.pid, false);
    job.stopRequested = true;
    job.stopAt = Clock::now() + kStopGrace;
    UpdateTimer();
    return true;
}

void Jobs::ProcessPending() {
    if (epollFd_ < 0) return;
    epoll_event events[32];
    const int count = epoll_wait(epollFd_, events, 32, 0);
    std::vector<std::size_t> ending;
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kTimerKey) {
            uint64_t expirations;
            ssize_t ignored = read(timerFd_, &expirations, sizeof expirations);
            (void)ignored;
        } else {
            ending.push_back(static_cast<std::size_t>(events[i].data.u64));
        }
    }
    // A report already on its way is taken first (see SetReportServer).
    if (!ending.empty() && server_) server_->ProcessPending();
    for (std::size_t index : ending) {
        if (index >= watches_.size() || watches_[index].fd < 0) continue;
        // Out of the set before the descriptor closes, or a copy of it elsewhere would keep it
        // there, readable for ever.
        const int fd = watches_[index].fd;
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
        int status = -1;
        if (plat::TakeProcessEnd(watches_[index], status)) {
            Ended(index, status);
        } else {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = index;
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        }
    }
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Job& job = rows_[i];
        if (job.reported && !job.ended && !job.settled && now - job.doneAt >= kSettleWait)
            Settle(i);
        if (job.stopRequested && !job.ended && now >= job.stopAt) {
            plat::StopProcess(job.pid, true);
            job.stopAt = Clock::time_point::max();
        }
    }
    UpdateTimer();
}

void Jobs::Ended(std::size_t index, int exitStatus) {
    Job& job = rows_[index];
    job.ended = true;
    job.exitStatus = exitStatus;
    if (!job.reported) {
        job.doneAt = Clock::now();
        job.state = JobState::NoReport;
        engine_.AddLine(job.NoReportLine());
        engine_.ShowPrompt();
    } else if (exitStatus != 0) {
        job.state = JobState::Failed;
    }
    Changed(index);
    Settle(index);
}

void Jobs::Settle(std::size_t index) {
    if (rows_[index].settled) return;
    rows_[index].settled = true;
    Tell([index](JobsObserver& observer) { observer.JobSettled(index); });
}

void Jobs::Changed(std::size_t index) {
    Tell([index](JobsObserver& observer) { observer.JobChanged(index); });
}

void Jobs::Tell(const std::function<void(JobsObserver&)>& call) {
    // An observer may go while another one is told (a window closed from a nested loop).
    for (JobsObserver* observer : std::vector<JobsObserver*>(observers_))
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            call(*observer);
}

void Jobs::UpdateTimer() {
    const bool wanted = std::any_of(rows_.begin(), rows_.end(), [](const Job& job) {
        return !job.ended && ((job.reported && !job.settled) || job.stopRequested);
    });
    if (wanted == timerArmed_ || timerFd_ < 0) return;
    itimerspec interval{};
    if (wanted) {
        interval.it_value.tv_nsec = kTimerIntervalNs;
        interval.it_interval.tv_nsec = kTimerIntervalNs;
    }
    timerfd_settime(timerFd_, 0, &interval, nullptr);
    timerArmed_ = wanted;
}

void Jobs::AddObserver(JobsObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Jobs::RemoveObserver(JobsObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

} // namespace qv
