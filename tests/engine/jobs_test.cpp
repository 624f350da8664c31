// The jobs: every started tool watched from start to end, its progress and report matched to it,
// and a tool that dies without a report written into the history so that nobody waits for it.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "engine/batch.h"
#include "engine/jobs.h"
#include "platform/report.h"
#include "tests/engine/enginefixture.h"

namespace {

using qv::Job;
using qv::JobState;

class Recorder : public qv::JobsObserver {
public:
    void JobAdded(std::size_t index) override {
        events.push_back("added " + std::to_string(index));
    }
    void JobChanged(std::size_t) override { ++changes; }
    void JobSettled(std::size_t index) override {
        events.push_back("settled " + std::to_string(index));
    }
    std::vector<std::string> events;
    int changes = 0;
};

class JobsTest : public qvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The fake tool answers to the compressor's name in the program directory.
        ASSERT_EQ(
            symlink((testsupport::binDir() + "/qvfaketool").c_str(), c.file("PROG/QuarvC").c_str()),
            0);
        ASSERT_TRUE(server.Listen());
        // What the main window does with a report and a progress record.
        handle = server.RegisterWindow([this](const plat::ReportRecord& record) {
            reports.push_back(record.text);
            engine.jobs.TakeReport(record);
            return 1;
        });
        server.SetIdentifierHandler(plat::kToolProgressIdentifier,
                                    [this](const plat::ReportRecord& record) {
                                        return engine.jobs.TakeProgress(record) != qv::Jobs::npos;
                                    });
        engine.NotifyWindow = handle;
        engine.jobs.SetReportServer(&server);
        engine.jobs.AddObserver(&recorder);
    }
    void TearDown() override {
        engine.jobs.RemoveObserver(&recorder);
        engine.jobs.SetReportServer(nullptr);
        EngineTest::TearDown();
    }

    // Serves the report channel and the jobs, as the window's event loop does, until `done`.
    bool pumpUntil(const std::function<bool()>& done, int limitMs = 15000) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            pollfd fds[2] = {{server.fd(), POLLIN, 0}, {engine.jobs.fd(), POLLIN, 0}};
            poll(fds, 2, 10);
            server.ProcessPending();
            engine.jobs.ProcessPending();
        }
        return true;
    }
    const Job& row(std::size_t index) { return engine.jobs.Rows().at(index); }
    bool settled(std::size_t index) {
        return engine.jobs.Count() > index && engine.jobs.Rows()[index].settled;
    }
    std::string flag() const { return c.file("go"); }
    void release() const { c.write("go", ""); }
    std::string hold() const { return "hold:" + flag(); }
    bool historyHas(const std::string& line) {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }

    plat::ReportServer server;
    plat::WindowHandle handle = 0;
    std::vector<std::string> reports;
    Recorder recorder;
};

TEST_F(JobsTest, ProgressThenReportFillsTheRow) {
    ASSERT_TRUE(Run("quarvc clip.avi clip.qrv /N5 progress:40:frame_2_of_5 " + hold() +
                    " report:Done_2_files"));
    ASSERT_EQ(engine.jobs.Count(), 1u);
    EXPECT_EQ(row(0).tool, "QuarvC");
    EXPECT_EQ(row(0).files,
              "clip.avi clip.qrv progress:40:frame_2_of_5 " + hold() + " report:Done_2_files");
    EXPECT_EQ(row(0).directory, "C:\\");
    EXPECT_EQ(row(0).handle, handle);
    EXPECT_GT(row(0).pid, 0);
    EXPECT_EQ(Lines()[row(0).historyLine - engine.history.LinesGone()].rfind("C:\\> quarvc", 0),
              0u);

    ASSERT_TRUE(pumpUntil([&] { return row(0).percent >= 0; }));
    EXPECT_EQ(row(0).percent, 40);
    EXPECT_EQ(row(0).progressText, "frame 2 of 5");
    EXPECT_EQ(row(0).state, JobState::Running);
    EXPECT_TRUE(reports.empty()) << "a progress record is no report";
    EXPECT_TRUE(engine.jobs.AwaitingReport(handle));

    release();
    ASSERT_TRUE(pumpUntil([&] { return settled(0); }));
    EXPECT_EQ(row(0).state, JobState::Finished);
    EXPECT_EQ(row(0).report, "Done 2 files");
    EXPECT_EQ(row(0).exitStatus, 0);
    EXPECT_FALSE(engine.jobs.AwaitingReport(handle));
    EXPECT_EQ(reports, (std::vector<std::string>{"Done 2 files"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"added 0", "settled 0"}));
}

TEST_F(JobsTest, HowAToolEnds) {
    struct Case {
        std::string steps;
        JobState state;
        int exitStatus;
        std::string report;
        std::string historyLine; // empty: none added by the jobs
    } cases[] = {
        {"report:Done", JobState::Finished, 0, "Done", ""},
        {"report:Error,_cannot_read_x.avi exit:1", JobState::Failed, 1, "Error, cannot read x.avi",
         ""},
        // A report that reads well but an exit status that says otherwise.
        {"report:Done exit:3", JobState::Failed, 3, "Done", ""},
        {"die:11", JobState::NoReport, 139, "",
         "  QuarvC ended without a report (exit status 139)."},
        {"exit:0", JobState::NoReport, 0, "", "  QuarvC ended without a report (exit status 0)."},
        {"die:9", JobState::NoReport, 137, "",
         "  QuarvC ended without a report (exit status 137)."},
        // Sent without waiting for the answer, and gone at once: the report still counts.
        {"fling:Done_quickly", JobState::Finished, 0, "Done quickly", ""},
    };
    for (const Case& k : cases) {
        const std::size_t index = engine.jobs.Count();
        const std::size_t before = Lines().size();
        ASSERT_TRUE(Run("quarvc in.avi " + k.steps)) << k.steps;
        ASSERT_TRUE(pumpUntil([&] { return settled(index) && row(index).ended; })) << k.steps;
        EXPECT_EQ(row(index).state, k.state) << k.steps;
        EXPECT_EQ(row(index).exitStatus, k.exitStatus) << k.steps;
        EXPECT_EQ(row(index).report, k.report) << k.steps;
        if (!k.historyLine.empty()) {
            // After the tool's own line, followed by a fresh prompt.
            ASSERT_GE(Lines().size(), 2u);
            EXPECT_EQ(Lines()[Lines().size() - 2], k.historyLine) << k.steps;
            EXPECT_EQ(Lines().back(), "C:\\> ");
        } else {
            for (const std::string& line : LinesFrom(before))
                EXPECT_EQ(line.find("without a report"), std::string::npos) << k.steps;
        }
        EXPECT_FALSE(engine.jobs.AwaitingReport(handle)) << k.steps;
    }
}

TEST_F(JobsTest, AToolThatNeverTellsItsProgressRunsThenFinishes) {
    ASSERT_TRUE(Run("quarvc in.avi " + hold() + " report:Done"));
    // Long enough for a tool that sends progress to have sent it.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(row(0).state, JobState::Running);
    EXPECT_EQ(row(0).percent, -1);
    EXPECT_FALSE(row(0).settled);
    release();
    ASSERT_TRUE(pumpUntil([&] { return settled(0); }));
    EXPECT_EQ(row(0).state, JobState::Finished);
    EXPECT_EQ(row(0).percent, -1);
}

TEST_F(JobsTest, AToolThatCannotStartIsOverAtOnce) {
    // Nothing under that name in the program directory.
    ASSERT_EQ(unlink(c.file("PROG/QuarvC").c_str()), 0);
    EXPECT_TRUE(Run("quarvc in.avi")) << "the line is still a tool line";
    EXPECT_EQ(LinesFrom(Lines().size() - 2),
              (std::vector<std::string>{"  Command not found.", "C:\\> "}));
    ASSERT_EQ(engine.jobs.Count(), 1u);
    EXPECT_EQ(row(0).state, JobState::NoReport);
    EXPECT_EQ(row(0).exitStatus, 127);
    EXPECT_EQ(row(0).pid, 0);
    EXPECT_TRUE(row(0).settled);
    EXPECT_FALSE(engine.jobs.AwaitingReport(handle)) << "no batch may wait for it";
}

TEST_F(JobsTest, StopEndsARunningToolAndNothingWaitsForIt) {
    ASSERT_TRUE(Run("quarvc in.avi " + hold() + " report:Done"));
    EXPECT_FALSE(engine.jobs.Stop(5)) << "no such row";
    ASSERT_TRUE(engine.jobs.Stop(0));
    ASSERT_TRUE(pumpUntil([&] { return settled(0); }));
    EXPECT_EQ(row(0).state, JobState::NoReport);
    EXPECT_EQ(row(0).exitStatus, 128 + SIGTERM);
    EXPECT_TRUE(historyHas("  QuarvC ended without a report (exit status 143)."));
    EXPECT_FALSE(engine.jobs.AwaitingReport(handle));
    EXPECT_FALSE(engine.jobs.Stop(0)) << "it has ended";
}

TEST_F(JobsTest, ARecordFromAnotherProcessGoesToTheOldestRowOfItsHandle) {
    // Two tools on two handles, as a batch runner's and the main window's; the reports come from
    // this process (a wrapper that reported for its tool), so only the handle tells.
    plat::WindowHandle runner = server.RegisterWindow([this](const plat::ReportRecord& record) {
        engine.jobs.TakeReport(record);
        return 1;
    });
    ASSERT_TRUE(Run("quarvc first.avi " + hold()));
    engine.NotifyWindow = runner;
    ASSERT_TRUE(Run("quarvc second.avi " + hold()));
    engine.NotifyWindow = handle;
    ASSERT_TRUE(Run("quarvc third.avi " + hold()));

    auto send = [&](plat::WindowHandle to, uint32_t identifier, const std::string& text) {
        std::atomic<int> answer{-2};
        std::thread sender([&] {
            plat::ReportRecord record;
            record.identifier = identifier;
            record.text = text;
            answer = plat::SendReport(to, record);
        });
        pumpUntil([&] { return answer != -2; });
        sender.join();
        return answer.load();
    };
    EXPECT_EQ(send(runner, plat::kToolProgressIdentifier, "70\tnearly"), 1);
    EXPECT_EQ(row(1).percent, 70);
    EXPECT_EQ(row(0).percent, -1);
    EXPECT_EQ(send(runner, plat::kToolProgressIdentifier, "no number"), 0);
    EXPECT_EQ(send(runner, plat::kToolReportIdentifier, "Second done"), 1);
    EXPECT_EQ(row(1).report, "Second done");
    EXPECT_TRUE(engine.jobs.AwaitingReport(handle));
    EXPECT_FALSE(engine.jobs.AwaitingReport(runner));
    EXPECT_EQ(send(handle, plat::kToolReportIdentifier, "First done"), 1);
    EXPECT_EQ(row(0).report, "First done");
    EXPECT_FALSE(row(2).reported);

    release();
    ASSERT_TRUE(pumpUntil([&] { return settled(0) && settled(1) && settled(2); }));
    EXPECT_EQ(row(0).state, JobState::Finished);
    EXPECT_EQ(row(2).state, JobState::NoReport);
    server.UnregisterWindow(runner);
    // Every tool has ended: nothing is left to wake the window code (a watcher of a later tool
    // once kept an earlier one's descriptor readable for ever).
    engine.jobs.ProcessPending();
    pollfd quiet{engine.jobs.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&quiet, 1, 0), 0);
}

TEST_F(JobsTest, BatchRunGoesOnWhenItsToolDied) {
    plat::WindowHandle runner = server.RegisterWindow([](const plat::ReportRecord&) { return 1; });
    c.write("job.qbt", "quarvc in.avi die:6\r\n");
    qv::BatchRun run(engine, "C:\\job.qbt", "");
    ASSERT_TRUE(run.Load());
    ASSERT_TRUE(run.RunLine(0, runner));
    EXPECT_TRUE(run.ToolStillWorking(runner));
    ASSERT_TRUE(pumpUntil([&] { return !run.ToolStillWorking(runner); }));
    EXPECT_TRUE(historyHas("  QuarvC ended without a report (exit status 134)."));
    server.UnregisterWindow(runner);
}

TEST(JobFiles, SwitchesAreLeftOut) {
    struct Case {
        const char* line;
        const char* files;
    } cases[] = {
        {"quarvc clip.avi clip.qrv /N5", "clip.avi clip.qrv"},
        {"quarvc /N5/K20 a.avi", "a.avi"},
        {"quarvc \"my clip.avi\"  out.qrv", "my clip.avi out.qrv"},
        {"quarvc /T\"a b\" x.avi", "x.avi"},
        {"quarvc", ""},
        {"tosnd @list.lst /O\"c:\\my out\\s.wav\"", "@list.lst"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(qv::JobFiles(k.line), k.files) << k.line;
}

} // namespace
