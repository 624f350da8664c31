// Files opened from the desktop: "--open FILE" at start-up and the same file handed to the
// running program by a second start, as a restore message that carries the file.
#include "analysis/Tune.h"
#include "analysis/qrvfixture.h"
#include "shell/fileopen.h"
#include "topwinfixture.h"
#include "widgets/text8.h"

#include <QPlainTextEdit>

#include <filesystem>

using qv::Ttopwin;

namespace {

class FileOpenTest : public TopwinFixture {
protected:
    void TearDown() override {
        delete qv::AnalysisWindow;
        TopwinFixture::TearDown();
    }
    static plat::ReportRecord restoreWith(const std::string& file) {
        plat::ReportRecord record;
        record.message = plat::kRestoreMessage;
        record.identifier = 0;
        record.text = file;
        return record;
    }
    testsupport::TempDir work;
};

} // namespace

TEST_F(FileOpenTest, RunningProgramTakesAVideoFromASecondStart) {
    Ttopwin& w = open();
    w.showMinimized();
    const std::string clip =
        programPath(work.write("my clip.qrv", qrvfixture::QrvBytes(300, {6000, 3000, 9000})));
    EXPECT_EQ(sendReport(w.reportHandle(), restoreWith(clip)), 1);
    EXPECT_FALSE(w.isMinimized());
    ASSERT_TRUE(waitFor([] { return qv::AnalysisWindow != nullptr; }));
    EXPECT_TRUE(plat::SameText(qv::ToText8(qv::AnalysisWindow->fileName()), clip));
    EXPECT_NE(historyText().find("qrvtune \"" + clip + "\""), std::string::npos) << historyText();

    // Files of no kind the program opens, and a restore message without a file, are not taken.
    EXPECT_EQ(sendReport(w.reportHandle(), restoreWith(programPath(work.file("notes.txt")))), 0);
    EXPECT_EQ(sendReport(w.reportHandle(), restoreWith("")), 0);
}

TEST_F(FileOpenTest, BatchRunsAsTheStartUpBatch) {
    const std::string saved = work.file("saved.txt");
    const std::string job =
        programPath(work.write("job.qbt", "savehist " + programPath(saved) + "\r\n"));
    // At start-up: the window opens on the Command tab and the timer runs the batch.
    {
        auto window = std::make_unique<Ttopwin>(QStringList{});
        ASSERT_TRUE(qv::OpenProgramFile(*window, job));
        EXPECT_EQ(window->StartupCommand, job);
        EXPECT_EQ(window->maintab->currentIndex(), Ttopwin::kCommandTab);
    }
    // Handed to the running program: the same, within a tick.
    Ttopwin& w = open();
    EXPECT_EQ(sendReport(w.reportHandle(), restoreWith(job)), 1);
    ASSERT_TRUE(waitFor([&] { return testsupport::exists(saved); }));
    EXPECT_TRUE(w.IsCommandTabShown());
}

TEST_F(FileOpenTest, ArgumentPaths) {
    EXPECT_EQ(qv::OpenArgumentPath("C:\\work\\clip.qrv"), "C:\\work\\clip.qrv");
    EXPECT_TRUE(plat::SameText(qv::OpenArgumentPath(work.file("a/../clip.qrv")),
                               programPath(work.file("clip.qrv"))));
    // A relative name means the directory the program was started in.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    EXPECT_TRUE(
        plat::SameText(qv::OpenArgumentPath("clip.qrv"), programPath(work.file("clip.qrv"))));
    std::filesystem::current_path(here);
}

TEST_F(FileOpenTest, ScriptOpensInTheScriptorsEditor) {
    Ttopwin& w = open();
    const std::string script = programPath(work.write("intro.qs", "play intro.qrv\r\n"));
    EXPECT_EQ(sendReport(w.reportHandle(), restoreWith(script)), 1);
    ASSERT_TRUE(waitFor([&] {
        auto* memo =
            w.CurrentTabForm()
                ? w.CurrentTabForm()->findChild<QPlainTextEdit*>(QStringLiteral("scriptmemo"))
                : nullptr;
        return memo && memo->toPlainText() == QStringLiteral("play intro.qrv\n");
    }));
    EXPECT_EQ(w.maintab->currentIndex(), 4);
    EXPECT_TRUE(plat::SameText(w.engine().settings.ScriptRun.FileName, script));
}

// Files of other kinds go to the desktop's opener; when it is missing or gives up on the file,
// a box says so instead of a line on a terminal nobody sees.
TEST_F(FileOpenTest, AnOpenerThatFailsOrIsMissingIsReported) {
    Ttopwin& w = open();
    const std::string notes = programPath(work.write("notes.txt", "x"));
    const std::string opened = work.file("opened");
    const std::string bin = work.mkdir("bin");
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* opener; // the script, or null for none at all
        bool reported;
    } cases[] = {
        {"echo \"$1\" > '%s'; exit 0", false},
        {"echo \"$1\" > '%s'; echo 'x-terminal-emulator: not found' >&2; exit 3", true},
        {nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener ? c.opener : "missing");
        qv::DialogLayer::reset();
        std::filesystem::remove(opened);
        std::filesystem::remove(bin + "/xdg-open");
        if (c.opener) {
            std::string script = c.opener;
            script.replace(script.find("%s"), 2, opened);
            work.write("bin/xdg-open", "#!/bin/sh\n" + script + "\n");
            std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        }
        qputenv("PATH", QByteArray::fromStdString(bin));
        EXPECT_EQ(w.engine().ui().OpenWithDesktop(notes, programPath(work.path())),
                  c.opener != nullptr);
        qputenv("PATH", path);
        if (c.opener) {
            ASSERT_TRUE(waitFor([&] { return testsupport::exists(opened); }));
            EXPECT_EQ(testsupport::readFile(opened), work.file("notes.txt") + "\n");
        }
        if (c.reported) {
            ASSERT_TRUE(waitFor([] { return !qv::DialogLayer::shown().empty(); }));
            EXPECT_EQ(qv::DialogLayer::shown()[0].message,
                      QString::fromStdString("Error, cannot open file: " + notes));
        } else {
            QTest::qWait(100);
            EXPECT_TRUE(qv::DialogLayer::shown().empty());
        }
    }
}
