// The program's command line: options beginning with "--", every other argument a parameter as
// before.
#include "engine/cmdline.h"

#include <gtest/gtest.h>

using qv::OpenKind;
using qv::ProgramArguments;
using Action = ProgramArguments::Action;
using Args = std::vector<std::string>;

TEST(CommandLineTest, OptionsAndParameters) {
    const struct {
        Args args;
        Action action;
        std::string openFile;
        Args parameters;
    } cases[] = {
        // Parameters keep their order and meaning; nothing is an option that lacks "--".
        {{}, Action::Run, "", {}},
        {{"job.qbt", "mine", "later.qbt"}, Action::Run, "", {"job.qbt", "mine", "later.qbt"}},
        {{"-x", "/tmp/a b.qbt"}, Action::Run, "", {"-x", "/tmp/a b.qbt"}},
        {{"--version"}, Action::Version, "", {}},
        {{"job.qbt", "--help"}, Action::Help, "", {"job.qbt"}},
        // The first of --version and --help wins, even next to an unknown option.
        {{"--help", "--version"}, Action::Help, "", {}},
        {{"--bogus", "--version"}, Action::Version, "", {}},
        {{"--open", "C:\\clip.qrv"}, Action::Run, "C:\\clip.qrv", {}},
        {{"--open=/tmp/x.lst", "mine"}, Action::Run, "/tmp/x.lst", {"mine"}},
        {{"--open", "a.qs", "--open", "b.qbt"}, Action::Run, "b.qbt", {}},
        // The file after --open is taken as it is, even when it looks like an option.
        {{"--open", "--odd.qrv"}, Action::Run, "--odd.qrv", {}},
        // After "--" nothing is an option.
        {{"--", "--settings", "--help"}, Action::Run, "", {"--settings", "--help"}},
        // A launcher's "--open %f" without a file is a plain start.
        {{"--open"}, Action::Run, "", {}},
        {{"--open=", "job.qbt"}, Action::Run, "", {"job.qbt"}},
        {{"--bogus", "x.qbt"}, Action::Invalid, "", {"x.qbt"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const ProgramArguments parsed = qv::ParseProgramArguments(c.args);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.openFile, c.openFile);
        EXPECT_EQ(parsed.parameters, c.parameters);
        // Printing the version or the help goes on whatever else the line holds.
        if (c.action == Action::Run || c.action == Action::Invalid) {
            EXPECT_EQ(parsed.error.empty(), c.action == Action::Run);
        }
    }
    EXPECT_EQ(qv::ParseProgramArguments({"--bogus"}).error, "unknown option --bogus");
}

TEST(CommandLineTest, OpenKindByExtension) {
    const struct {
        const char* name;
        OpenKind kind;
    } cases[] = {
        {"C:\\work\\JOB.QBT", OpenKind::Batch}, {"clip.qrv", OpenKind::Video},
        {"files.Lst", OpenKind::List},          {"/tmp/intro.qs", OpenKind::Script},
        {"readme.txt", OpenKind::Unknown},      {"qrv", OpenKind::Unknown},
        {"dir.qrv\\noext", OpenKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::OpenKindOf(c.name), c.kind);
    }
}
