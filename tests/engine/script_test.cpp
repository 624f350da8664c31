// The Scriptor tab without its form: run lines and their directories, the help keyword, the page
// states, the edit page caption and the caret and line panel timer.
#include "engine/script.h"
#include "platform/files.h"
#include "tests/engine/profilefixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Script, RunLines) {
    struct Case {
        qv::ScriptRunCommand got;
        const char* directory;
        const char* line;
    } cases[] = {
        {qv::ScriptRunFromList("C:\\Scripts\\demo.qs", "C:\\Scripts"), "C:\\Scripts",
         "QuarvScr demo.qs"},
        {qv::ScriptRunFromList("C:\\My Scripts\\my demo.qs", "c:\\my scripts"), "c:\\my scripts",
         "QuarvScr \"my demo.qs\""},
        {qv::ScriptRunFromEditor("c:\\scripts\\demo.qs"), "c:\\scripts\\",
         "QuarvScr c:\\scripts\\demo.qs"},
        {qv::ScriptRunFromEditor("c:\\my scripts\\demo.qs"), "c:\\my scripts\\",
         "QuarvScr \"c:\\my scripts\\demo.qs\""},
        {qv::ScriptRunFromEditor("c:demo.qs"), "c:", "QuarvScr c:demo.qs"},
        {qv::ScriptRunFromEditor(""), "", ""}, // untitled: the form shows the error instead
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.directory, c.directory) << c.line;
        EXPECT_EQ(c.got.commandLine, c.line);
    }
    EXPECT_STREQ(qv::kScriptNotSavedError, "Error: this script hasn't been saved yet.");
}

TEST(Script, HelpKeyword) {
    struct Case {
        const char* selection;
        const char* caretLine;
        const char* keyword;
    } cases[] = {
        {"", "play intro.qrv", "QuarvScript: play"},
        {"", ":start", ""},
        {"", "   :start", ""},
        {"", "\t  play\tintro.qrv", "QuarvScript: play"},
        {"", "", ""},
        {"", "   ", ""},
        {"loop 3", "play intro.qrv", "QuarvScript: loop"},
        {"wait\r\nplay", "", "QuarvScript: wait"},
        {"", "\"odd word\" x", "QuarvScript: \"odd word\""},
        {":end", "play", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::ScriptHelpKeyword(c.selection, c.caretLine), c.keyword)
            << '"' << c.selection << "\" / \"" << c.caretLine << '"';
}

TEST(Script, PagesAndCaption) {
    struct Case {
        int page;
        bool highlighted;
        bool panel, run, saveAs, timer, focusText;
        const char* editCaption;
    } cases[] = {
        {1, false, true, true, true, true, true, "&Save"},
        {1, true, true, true, true, true, true, "&Save"},
        {0, true, false, true, false, false, false, "&Edit"},
        {0, false, false, false, false, false, false, "&Edit"},
    };
    for (const auto& c : cases) {
        qv::ScriptPageView view = qv::ScriptPageChange(c.page, c.highlighted);
        SCOPED_TRACE(std::to_string(c.page) + (c.highlighted ? " highlighted" : " none"));
        EXPECT_EQ(view.linePanelShown, c.panel);
        EXPECT_EQ(view.runEnabled, c.run);
        EXPECT_EQ(view.saveAsEnabled, c.saveAs);
        EXPECT_EQ(view.timerRunning, c.timer);
        EXPECT_EQ(view.focusTextBox, c.focusText);
        EXPECT_STREQ(view.editCaption, c.editCaption);
    }
    EXPECT_EQ(qv::ScriptEditCaption(""), "Edit - Untitled");
    EXPECT_EQ(qv::ScriptEditCaption("c:\\scripts\\demo.qs"), "Edit: demo.qs");
    EXPECT_EQ(qv::ScriptEditCaption("c:demo.qs"), "Edit: demo.qs");
}

TEST(Script, CaretAndLinePanel) {
    qv::ScriptRunState kept;
    kept.CaretPosition = 57;
    qv::ScriptCaretStep first = qv::TakeKeptCaret(kept);
    EXPECT_TRUE(first.putCaret);
    EXPECT_EQ(first.position, 57);
    EXPECT_EQ(first.interval, 250);
    EXPECT_EQ(kept.CaretPosition, 0);
    qv::ScriptCaretStep next = qv::TakeKeptCaret(kept);
    EXPECT_FALSE(next.putCaret);
    EXPECT_EQ(next.interval, 250); // a caret at the start slows the timer too

    int lastShown = 0; // as at form creation: the panel already says line 1
    EXPECT_FALSE(qv::ScriptLineChanged(lastShown, 0));
    EXPECT_TRUE(qv::ScriptLineChanged(lastShown, 1233));
    EXPECT_EQ(lastShown, 1233);
    EXPECT_FALSE(qv::ScriptLineChanged(lastShown, 1233));
    EXPECT_EQ(qv::ScriptLinePanelText(1233, ","), " Line: 1,234");
    EXPECT_EQ(qv::ScriptLinePanelText(1233, "."), " Line: 1.234");
    EXPECT_EQ(qv::ScriptLinePanelText(0, ","), " Line: 1");
}

} // namespace

namespace {

// A program ended from outside keeps an unsaved script beside the settings file, never over an
// earlier copy, and the next start names the copies made since the settings were last written.
class ScriptRecovery : public qvtest::ProfileTest {
protected:
    testsupport::TempDir dir_;
};

TEST_F(ScriptRecovery, CopiesBesideTheSettingsFile) {
    const std::string settingsFile = plat::ProgramPath(dir_.file("Quarver.INI"));
    dir_.write("Quarver.INI", "[QuarvMain]\r\n");
    qv::ScriptRunState kept;
    kept.Lines = {"play intro.qrv", "wait 5"};
    kept.FileName = "c:\\scripts\\demo.qs";

    // Nothing unsaved: nothing kept.
    EXPECT_EQ(qv::KeepUnsavedScript(kept, settingsFile), "");
    EXPECT_TRUE(qv::RecoveredScripts(settingsFile).empty());

    kept.Modified = true;
    const std::string first = qv::KeepUnsavedScript(kept, settingsFile);
    EXPECT_EQ(first, plat::ProgramPath(dir_.file("recovered.qs")));
    EXPECT_EQ(testsupport::readFile(dir_.file("recovered.qs")), "play intro.qrv\r\nwait 5\r\n");
    kept.Lines = {"play other.qrv"};
    const std::string second = qv::KeepUnsavedScript(kept, settingsFile);
    EXPECT_EQ(second, plat::ProgramPath(dir_.file("recovered2.qs")));
    EXPECT_EQ(testsupport::readFile(dir_.file("recovered.qs")), "play intro.qrv\r\nwait 5\r\n");

    EXPECT_EQ(qv::RecoveredScripts(settingsFile), (std::vector<std::string>{first, second}));
    EXPECT_EQ(qv::RecoveredScriptsNotice({first, second}),
              "Quarver was ended while a script had unsaved changes. They were kept as " + first +
                  " and " + second + ".");
    EXPECT_EQ(qv::RecoveredScriptsNotice({}), "");

    // Settings written later (a normal end since): the copies are old news.
    plat::FileTime later = *plat::GetFileTime(second);
    later.seconds += 10;
    ASSERT_TRUE(plat::SetFileTime(settingsFile, later));
    EXPECT_TRUE(qv::RecoveredScripts(settingsFile).empty());
    // A folder that cannot be written keeps nothing and says so by an empty name.
    EXPECT_EQ(
        qv::KeepUnsavedScript(kept, plat::ProgramPath(dir_.path()) + "\\missing\\Quarver.INI"), "");
}

} // namespace
