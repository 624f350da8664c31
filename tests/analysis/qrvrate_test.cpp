// The qrvrate program, run as a user runs it.
#include "platform/paths.h"
#include "qrvfixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

using qrvfixture::QrvBytes;
using testsupport::TempDir;

namespace {

// The outcome of one run: an exit code of -1 marks a process that did not exit normally, for
// example one ended by a signal, and out and err hold the captured streams as written.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Wraps text in single quotes so the shell takes a path with spaces as one word.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Runs the built qrvrate through the shell with the given arguments, sends standard output and
// standard error to two files in the temporary directory and reads them back once the process has
// ended, so each call overwrites the previous run's captures.
RunResult RunQrvrate(const TempDir& dir, const std::string& args) {
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const std::string command = Quote(testsupport::binDir() + "/qrvrate") + " " + args + " >" +
                                Quote(out) + " 2>" + Quote(err);
    const int status = std::system(command.c_str());
    RunResult run;
    // std::system returns a wait status, not the exit code; WEXITSTATUS extracts the code only
    // when WIFEXITED says the program returned normally.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testsupport::readFile(out);
    run.err = testsupport::readFile(err);
    return run;
}

// What follows the file name in the values text: a blank line and the tab-separated column
// heading, all with CRLF line ends.
const char kHeading[] = "\r\n\r\nFrame\tSize\tBytes per Second\r\n";

} // namespace

TEST(QrvrateTest, ValuesTextInBothUnits) {
    TempDir dir;
    const std::string host = dir.write("clip.qrv", QrvBytes(300, {6000, 3000, 9000}));
    const std::string programPath = plat::ProgramPath(host);

    // A frame rate field of 300 gives a frame time of 30000, so 6000 bytes give 6000 x 100000 /
    // 30000 = 20000 bytes per second.
    RunResult perSecond = RunQrvrate(dir, Quote(host));
    EXPECT_EQ(perSecond.exitCode, 0);
    EXPECT_EQ(perSecond.out, "Quarver file: " + programPath + kHeading +
                                 "1\t6000\t20000\r\n2\t3000\t10000\r\n3\t9000\t30000\r\n");
    EXPECT_EQ(perSecond.err, "");

    // A program path works as well and is named as given.
    RunResult perFrame = RunQrvrate(dir, "--per-frame " + Quote(programPath));
    EXPECT_EQ(perFrame.exitCode, 0);
    // The same text as per second, since the unit only changes what the series plots.
    EXPECT_EQ(perFrame.out, "Quarver file: " + programPath + kHeading +
                                "1\t6000\t20000\r\n2\t3000\t10000\r\n3\t9000\t30000\r\n");
}

TEST(QrvrateTest, SeriesWithScale) {
    TempDir dir;
    const std::string host = dir.write("clip.qrv", QrvBytes(300, {500, 30, 60, 90, 120}));

    RunResult perFrame = RunQrvrate(dir, "--per-frame --series " + Quote(host));
    EXPECT_EQ(perFrame.exitCode, 0);
    // 2x CD-ROM at a frame time of 30000 is 72000 bytes per frame: top 72000, step 14400.
    EXPECT_EQ(perFrame.out, "1\t500.000000\t0.000000\r\n"
                            "2\t30.000000\t15.000000\r\n"
                            "3\t60.000000\t30.000000\r\n"
                            "4\t90.000000\t60.000000\r\n"
                            "5\t120.000000\t90.000000\r\n"
                            "max\t500.000000\ttop\t72000.000000\tstep\t14400.000000\r\n");

    // Per second, frame 1 is 500 x 100000 / 30000 = 1666.67 and the first nonzero average of 15
    // becomes 50; the maximum stays below the 2x level of 240000, so the top is that level and the
    // step is a fifth of it.
    RunResult perSecond = RunQrvrate(dir, "--series " + Quote(host));
    EXPECT_EQ(perSecond.exitCode, 0);
    EXPECT_EQ(perSecond.out, "1\t1666.666667\t0.000000\r\n"
                             "2\t100.000000\t50.000000\r\n"
                             "3\t200.000000\t100.000000\r\n"
                             "4\t300.000000\t200.000000\r\n"
                             "5\t400.000000\t300.000000\r\n"
                             "max\t1666.666667\ttop\t240000.000000\tstep\t48000.000000\r\n");
}

TEST(QrvrateTest, FailuresGoToStandardError) {
    TempDir dir;
    // A whole file whose magic is wrong, checked alongside a path that does not exist.
    const std::string bad = dir.write("bad.qrv", QrvBytes(67, {1, 2}, {}, "RIFF"));
    for (const std::string& file : {bad, dir.file("missing.qrv")}) {
        SCOPED_TRACE(file);
        for (const char* mode : {"", "--series ", "--per-frame --series ", "--csv "}) {
            RunResult run = RunQrvrate(dir, mode + Quote(file));
            // A load failure exits with 1 in every output form and writes only the error line.
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "Error loading Quarver file.\n");
        }
    }
    // No file, and two output forms at once.
    for (const std::string& args : {std::string(), "--series --csv " + Quote(bad)}) {
        RunResult usage = RunQrvrate(dir, args);
        // Exit code 2 is for usage errors, kept apart from the load failure's 1.
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_NE(usage.err.find("Usage: qrvrate"), std::string::npos);
    }
}

TEST(QrvrateTest, CsvHasHeaderAndOneRowPerFrame) {
    TempDir dir;
    const std::string host = dir.write("clip.qrv", QrvBytes(300, {6000, 3000, 9000}));
    RunResult perSecond = RunQrvrate(dir, "--csv " + Quote(host));
    EXPECT_EQ(perSecond.exitCode, 0);
    EXPECT_EQ(perSecond.out, "Frame,Size,Bytes per Second\r\n"
                             "1,6000,20000\r\n2,3000,10000\r\n3,9000,30000\r\n");
    // The unit changes what the window plots, not the sizes and rates the rows give.
    EXPECT_EQ(RunQrvrate(dir, "--per-frame --csv " + Quote(host)).out, perSecond.out);

    // A file without frames gives the header alone.
    const std::string empty = dir.write("empty.qrv", QrvBytes(300, {}));
    // A file with no frames gives no rows, but it still loads, so the run exits 0.
    RunResult none = RunQrvrate(dir, "--csv " + Quote(empty));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "Frame,Size,Bytes per Second\r\n");
}
