// The output name proposal, the temporary file for a tool's option file and the defaults question.
#include "engine/tabshared.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"
#include "tests/engine/fakeui.h"

namespace {

struct Row {
    const char* listDirectory;
    const char* input;
    const char* lastBefore; // nullptr: what the previous row left
    const char* output;
    const char* extension;
    int platformKind;
    const char* result;
    const char* lastAfter;
};

void RunChain(const std::vector<Row>& rows) {
    std::string last;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        if (row.lastBefore) last = row.lastBefore;
        EXPECT_EQ(qv::DeriveOutputName(row.listDirectory, row.input, last, row.output,
                                       row.extension, "New_", row.platformKind),
                  row.result);
        EXPECT_EQ(last, row.lastAfter);
    }
}

TEST(DeriveOutputName, ChainedProposalsKeepWhatTheUserTyped) {
    RunChain({
        {"C:\\V", "C:\\V\\clip.avi", "", "", "qrv", 3, "clip.qrv", "C:\\V\\clip.avi"},
        {"C:\\V", "C:\\V\\next.avi", nullptr, "D:\\Out\\clip.qrv", "qrv", 3, "D:\\Out\\next.qrv",
         "C:\\V\\next.avi"},
        // The tab dropped the extension of the last input when its output type changed.
        {"C:\\V", "C:\\V\\next.avi", "C:\\V\\next", "D:\\Out\\next.qrv", "flc", 3,
         "D:\\Out\\next.flc", "C:\\V\\next.avi"},
        {"C:\\V", "C:\\V\\clip.qrv", nullptr, "next.qrv", "qrv", 3, "New_clip.qrv",
         "C:\\V\\New_clip.qrv"},
    });
}

TEST(DeriveOutputName, ClashWithoutLongNames) {
    RunChain({
        {"C:\\V", "C:\\V\\clip.qrv", "C:\\V\\next.avi", "next.qrv", "qrv", 1, "clip1.qrv",
         "C:\\V\\clip1.qrv"},
        {"C:\\V", "C:\\V\\abcdefgh.qrv", "", "", "qrv", 0, "abcdefg1.qrv", "C:\\V\\abcdefg1.qrv"},
        {"C:\\V", "C:\\V\\abcdefg1.qrv", "", "", "qrv", 1, "abcdefg2.qrv", "C:\\V\\abcdefg2.qrv"},
        // Long names are there from the Windows 95 family on.
        {"C:\\V", "C:\\V\\abcdefgh.qrv", "", "", "qrv", 2, "New_abcdefgh.qrv",
         "C:\\V\\New_abcdefgh.qrv"},
    });
}

TEST(DeriveOutputName, DirectoriesAndExtensions) {
    RunChain({
        // A typed directory that is just the last input's is not kept; case does not count.
        {"C:\\W", "C:\\W\\b.avi", "C:\\V\\a.avi", "c:\\v\\a.qrv", "qrv", 3, "b.qrv",
         "C:\\W\\b.avi"},
        // A typed extension other than the last input's survives.
        {"C:\\W", "C:\\W\\c.avi", nullptr, "b.flc", "qrv", 3, "c.flc", "C:\\W\\c.avi"},
        // Output beside an input of another directory keeps its full name.
        {"C:\\W", "D:\\X\\d.avi", "", "", "qrv", 3, "C:\\W\\d.qrv", "D:\\X\\d.avi"},
        // A drive root as the list's directory.
        {"C:\\", "C:\\e.avi", "", "", "qrv", 3, "e.qrv", "C:\\e.avi"},
        // No extension of the tab's own: the input's stays.
        {"C:\\W", "C:\\W\\f.wav", "", "", "", 3, "New_f.wav", "C:\\W\\New_f.wav"},
    });
}

TEST(NewTempFileName, MakesPrivateEmptyFilesAndSaysWhenItCannot) {
    testsupport::TempDir tmp;
    plat::SetDriveMap({{'C', "/"}});
    {
        testsupport::ScopedEnv env("TMPDIR", tmp.path().c_str());
        const std::string a = qv::NewTempFileName();
        const std::string b = qv::NewTempFileName();
        ASSERT_FALSE(a.empty());
        EXPECT_NE(a, b);
        EXPECT_EQ(plat::ExtractFileDir(a), plat::ProgramPath(tmp.path()));
        struct stat st {};
        ASSERT_EQ(stat(plat::HostPath(a).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    {
        const std::string missing = tmp.path() + "/gone";
        testsupport::ScopedEnv env("TMPDIR", missing.c_str());
        EXPECT_EQ(qv::NewTempFileName(), "");
    }
    plat::SetDriveMap(plat::DriveMapFromEnvironment());
}

TEST(ConfirmResetDefaults, OnlyYesResets) {
    qvtest::FakeUI ui;
    ui.AnswerYes();
    ui.AnswerNo();
    ui.AnswerCancel();
    EXPECT_TRUE(qv::ConfirmResetDefaults(ui));
    EXPECT_FALSE(qv::ConfirmResetDefaults(ui));
    EXPECT_FALSE(qv::ConfirmResetDefaults(ui));
    EXPECT_EQ(ui.questions.front(), "Reset all options to their default values?");
    EXPECT_EQ(ui.log.front(), "AskYesNo: Reset all options to their default values? default 2");
}

} // namespace
