// The Scriptor tab inside the main window: running, editing and saving scripts, the state that
// survives a change of tab, help on the command under the caret, the line panel, and the main
// window's question about an unsaved script when the program closes.
#include "dialogs/Mess.h"
#include "engine/script.h"
#include "panelcheck.h"
#include "tabs/Script.h"
#include "topwinfixture.h"
#include "widgets/Notebook.h"
#include "widgets/filepicker.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>

#include <sys/stat.h>

namespace {

using qv::DialogAnswer;
using qv::DialogKind;
using qv::DialogLayer;
using qv::Ttopwin;

constexpr int kScriptor = 4;

class ScriptTabTest : public TopwinFixture {
protected:
    void SetUp() override {
        TopwinFixture::SetUp();
        scripts_.write("demo.qs", "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\n");
        scripts_.write("other.qs", "play other.qrv\r\n");
    }

    // The main window with the Scriptor shown, its file list in the scripts folder and `file`
    // highlighted there (none when empty).
    Ttopwin& openScriptor(const std::string& file = "demo.qs", std::string directory = {}) {
        Ttopwin& w = open();
        w.settings().Script.Directory = directory.empty() ? scriptsDir() : directory;
        w.settings().Script.Filename = file;
        w.SelectTab(kScriptor);
        // Shortcuts of the text box and its line panel need it to have the real focus.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    qv::Tscriptform* form() { return qobject_cast<qv::Tscriptform*>(window().CurrentTabForm()); }
    QPlainTextEdit* memo() { return formChild<QPlainTextEdit>("scriptmemo"); }
    QPushButton* button(const char* name) { return formChild<QPushButton>(name); }
    QTabWidget* pages() { return formChild<QTabWidget>("scripttab"); }
    QLabel* linePanel() { return formChild<QLabel>("scriptline"); }
    QString editCaption() { return pages()->tabText(qv::kScriptEditPage); }
    qv::ScriptRunState& kept() { return window().settings().ScriptRun; }

    std::string scriptsDir() { return programPath(scripts_.path()); }
    std::string scriptName(const std::string& file) { return programPath(scripts_.file(file)); }

    // Opens a script of the folder on the edit page, as "&Edit" does.
    void editScript(const std::string& file) {
        ASSERT_EQ(pages()->currentIndex(), qv::kScriptHandlingPage);
        auto* list = formChild<qv::FileList>("scriptfile");
        const QList<QListWidgetItem*> found =
            list->findItems(QString::fromStdString(file), Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found[0]);
        button("scriptedit")->click();
        ASSERT_EQ(pages()->currentIndex(), qv::kScriptEditPage);
    }
    // A new last line, typed after Ctrl+End: the script's closing line end puts the end of the
    // text on a line of its own.
    void typeLine(const QString& line) {
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo(), line);
    }

    // A script runner that writes where it ran and its arguments, one to a line.
    std::string installRunner() {
        const std::string script =
            "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + tools_.file("ran") + "'\n";
        const std::string tool = tools_.write("QuarvScW", script);
        chmod(tool.c_str(), 0755);
        window().settings().ProgramDirectory = programPath(tools_.path()) + "\\";
        return tools_.file("ran");
    }
    std::vector<std::string> runnerLines(const std::string& ran) {
        if (!waitFor([&] { return testsupport::exists(ran); })) return {};
        waitFor([&] { return testsupport::readFile(ran).find('/') != std::string::npos; });
        std::vector<std::string> lines;
        std::string all = testsupport::readFile(ran);
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    testsupport::TempDir scripts_;
    testsupport::TempDir tools_;
};

TEST_F(ScriptTabTest, PagesShowTheirOwnControlsAndCaptions) {
    // A folder without scripts: nothing is highlighted.
    openScriptor("", programPath(tools_.path()));
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Scriptor"));
    EXPECT_EQ(pages()->tabText(0), QStringLiteral("Script Handling"));
    EXPECT_EQ(editCaption(), QStringLiteral("Edit - Untitled"));
    EXPECT_EQ(qv::HelpTopic(), 1080);
    // Nothing highlighted: nothing to run or edit; Save As belongs to the edit page.
    EXPECT_EQ(button("scriptedit")->text(), QStringLiteral("&Edit"));
    EXPECT_FALSE(button("scriptrun")->isEnabled());
    EXPECT_FALSE(button("scriptedit")->isEnabled());
    EXPECT_FALSE(button("saveas")->isEnabled());
    EXPECT_TRUE(button("scriptnew")->isEnabled());
    EXPECT_TRUE(linePanel()->isHidden());
    EXPECT_FALSE(form()->Timer->isActive());
    EXPECT_EQ(formChild<qv::FileList>("scriptfile")->Mask(), "*.qs");
    EXPECT_EQ(memo()->toolTip(), QStringLiteral("Right click for edit options."));

    // Highlighting a script enables both.
    auto* list = formChild<qv::FileList>("scriptfile");
    tools_.write("found.qs", "play a.qrv\r\n");
    list->reread();
    list->setCurrentRow(0);
    EXPECT_TRUE(button("scriptrun")->isEnabled());
    EXPECT_TRUE(button("scriptedit")->isEnabled());

    // The user turning to the edit page.
    pages()->setCurrentIndex(qv::kScriptEditPage);
    EXPECT_EQ(button("scriptedit")->text(), QStringLiteral("&Save"));
    EXPECT_TRUE(button("saveas")->isEnabled());
    EXPECT_TRUE(button("scriptrun")->isEnabled());
    EXPECT_FALSE(linePanel()->isHidden());
    EXPECT_EQ(linePanel()->text(), QStringLiteral(" Line: 1"));
    EXPECT_TRUE(form()->Timer->isActive());
    // And back.
    pages()->setCurrentIndex(qv::kScriptHandlingPage);
    EXPECT_EQ(button("scriptedit")->text(), QStringLiteral("&Edit"));
    EXPECT_FALSE(button("saveas")->isEnabled());
    EXPECT_FALSE(form()->Timer->isActive());
}

TEST_F(ScriptTabTest, EditedScriptSurvivesAnotherTab) {
    Ttopwin& w = openScriptor();
    editScript("demo.qs");
    EXPECT_EQ(editCaption(), QStringLiteral("Edit: demo.qs"));
    EXPECT_FALSE(memo()->document()->isModified());
    EXPECT_EQ(kept().FileName, scriptName("demo.qs"));
    EXPECT_EQ(w.settings().RecentFiles.front(), plat::ToLower(scriptName("demo.qs")));
    typeLine(QStringLiteral("goto start"));
    QTextCursor caret = memo()->textCursor();
    caret.setPosition(20);
    memo()->setTextCursor(caret);
    const QString text = memo()->toPlainText();

    w.SelectTab(1);
    EXPECT_EQ(kept().Page, qv::kScriptEditPage);
    EXPECT_TRUE(kept().Modified);
    EXPECT_EQ(kept().CaretPosition, 20);
    EXPECT_EQ(kept().Lines.back(), "goto start");

    w.SelectTab(kScriptor);
    EXPECT_EQ(pages()->currentIndex(), qv::kScriptEditPage);
    EXPECT_EQ(memo()->toPlainText(), text);
    EXPECT_TRUE(memo()->document()->isModified());
    EXPECT_EQ(editCaption(), QStringLiteral("Edit: demo.qs"));
    EXPECT_EQ(button("scriptedit")->text(), QStringLiteral("&Save"));
    EXPECT_EQ(w.focusWidget(), memo());
    // The timer puts the caret back soon after, then slows down for the line panel.
    ASSERT_TRUE(waitFor([&] { return memo()->textCursor().position() == 20; }));
    EXPECT_EQ(form()->Timer->interval(), 250);
    EXPECT_EQ(kept().CaretPosition, 0);
    // Nothing was asked on the way.
    EXPECT_TRUE(DialogLayer::shown().empty());
    // The file is as it was.
    EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\n");
}

TEST_F(ScriptTabTest, NewAndEditAskAboutUnsavedChanges) {
    openScriptor();
    editScript("demo.qs");
    typeLine(QStringLiteral("wait 1"));

    // Cancel: nothing happens.
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    button("scriptnew")->click();
    EXPECT_EQ(editCaption(), QStringLiteral("Edit: demo.qs"));
    EXPECT_TRUE(memo()->toPlainText().endsWith(QStringLiteral("\nwait 1")));
    EXPECT_TRUE(memo()->document()->isModified());

    // No: the changes are dropped and the editor is empty and untitled.
    DialogLayer::queueAnswer(DialogAnswer::Button(2));
    button("scriptnew")->click();
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[1].message, QStringLiteral("Save changes to demo.qs ?"));
    EXPECT_EQ(memo()->toPlainText(), QString());
    EXPECT_FALSE(memo()->document()->isModified());
    EXPECT_EQ(editCaption(), QStringLiteral("Edit - Untitled"));
    EXPECT_EQ(kept().FileName, "");
    EXPECT_EQ(pages()->currentIndex(), qv::kScriptEditPage);
    EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\n");

    // An untitled change answered Yes goes to Save As in the list's folder, and "&Edit" on the
    // handling page then opens the highlighted script.
    memo()->insertPlainText(QStringLiteral("play mine.qrv"));
    pages()->setCurrentIndex(qv::kScriptHandlingPage);
    DialogLayer::reset();
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    DialogLayer::queueAnswer(
        DialogAnswer::OutputFile(QString::fromStdString(scriptName("Mine.qs"))));
    editScript("other.qs");
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[0].message, QStringLiteral("Save your changes ?"));
    EXPECT_EQ(DialogLayer::shown()[1].kind, DialogKind::OutputFile);
    EXPECT_EQ(testsupport::readFile(scripts_.file("Mine.qs")), "play mine.qrv\r\n");
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("play other.qrv\n"));
    EXPECT_EQ(editCaption(), QStringLiteral("Edit: other.qs"));
}

TEST_F(ScriptTabTest, SaveAndSaveAsNameTheEditPage) {
    Ttopwin& w = openScriptor();
    editScript("demo.qs");
    // "&Save" without changes asks nothing and writes nothing.
    button("scriptedit")->click();
    EXPECT_TRUE(DialogLayer::shown().empty());

    typeLine(QStringLiteral("wait 2"));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    button("scriptedit")->click();
    EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\nwait 2\r\n");
    EXPECT_FALSE(memo()->document()->isModified());

    DialogLayer::queueAnswer(
        DialogAnswer::OutputFile(QString::fromStdString(scriptName("Copy & Paste.qs"))));
    button("saveas")->click();
    EXPECT_EQ(kept().FileName, plat::ToLower(scriptName("Copy & Paste.qs")));
    // The "&" stays a character in the page caption.
    EXPECT_EQ(editCaption(), QStringLiteral("Edit: copy && paste.qs"));
    EXPECT_TRUE(testsupport::exists(scripts_.file("Copy & Paste.qs")));
    EXPECT_EQ(w.settings().RecentFiles.front(), kept().FileName);

    // A cancelled Save As keeps the name.
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QString()));
    button("saveas")->click();
    EXPECT_EQ(kept().FileName, plat::ToLower(scriptName("Copy & Paste.qs")));
}

TEST_F(ScriptTabTest, RunFromTheEditPageSavesFirstAndRunsInTheScriptsFolder) {
    openScriptor();
    const std::string ran = installRunner();
    editScript("demo.qs");
    typeLine(QStringLiteral("wait 9"));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    button("scriptrun")->click();
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].message, QStringLiteral("Save changes to demo.qs ?"));
    EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\nwait 9\r\n");
    const std::vector<std::string> lines = runnerLines(ran);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], scripts_.path());
    EXPECT_EQ(lines[1], scriptName("demo.qs"));
    EXPECT_NE(historyText().find("QuarvScr " + scriptName("demo.qs")), std::string::npos)
        << historyText();
}

TEST_F(ScriptTabTest, RunFromTheEditPageNeedsASavedScript) {
    openScriptor();
    const std::string ran = installRunner();
    button("scriptnew")->click();

    // Untitled and unchanged: nothing to save, and nothing that can run.
    button("scriptrun")->click();
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].message,
              QStringLiteral("Error: this script hasn't been saved yet."));

    // Changed, and the save question cancelled: no run and no error either.
    memo()->insertPlainText(QStringLiteral("play x.qrv"));
    DialogLayer::reset();
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    button("scriptrun")->click();
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].message, QStringLiteral("Save your changes ?"));
    QTest::qWait(200);
    EXPECT_FALSE(testsupport::exists(ran));
}

TEST_F(ScriptTabTest, RunAndEnterOnTheListRunTheHighlightedScript) {
    scripts_.write("my show.qs", "play a.qrv\r\n");
    openScriptor("my show.qs");
    const std::string ran = installRunner();
    auto* list = formChild<qv::FileList>("scriptfile");
    ASSERT_EQ(list->highlightedFile(), scriptName("my show.qs"));
    QTest::keyClick(list, Qt::Key_Return);
    std::vector<std::string> lines = runnerLines(ran);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], scripts_.path());
    EXPECT_EQ(lines[1], "my show.qs");
    // The file was run, not shown.
    EXPECT_TRUE(DialogLayer::shown().empty());
    EXPECT_EQ(window().settings().RecentFiles.front(), plat::ToLower(scriptName("my show.qs")));
}

TEST_F(ScriptTabTest, HelpOnTheCurrentCommand) {
    openScriptor();
    button("scriptnew")->click();
    const struct {
        const char* text;
        int selectFrom, selectTo; // the selection, or the caret when both are equal
        const char* keyword;      // empty: no help
    } cases[] = {
        {"play intro.qrv", 3, 3, "QuarvScript: play"},
        {":start", 2, 2, ""},
        {"  wait 5\nplay x.qrv", 2, 14, "QuarvScript: wait"},
        {"\"my show.qs\" now", 0, 0, "QuarvScript: \"my show.qs\""},
        {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        qv::QuitHelp();
        memo()->setPlainText(QString::fromUtf8(c.text));
        QTextCursor caret = memo()->textCursor();
        caret.setPosition(c.selectFrom);
        caret.setPosition(c.selectTo, QTextCursor::KeepAnchor);
        memo()->setTextCursor(caret);
        memo()->setFocus();
        QTest::keyClick(memo(), Qt::Key_F1, Qt::ControlModifier);
        auto* help = qobject_cast<QWidget*>([] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("helpwin")) return top;
            return static_cast<QWidget*>(nullptr);
        }());
        if (*c.keyword) {
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->findChild<QLineEdit*>(QStringLiteral("helpsearch"))->text(),
                      QString::fromUtf8(c.keyword));
        } else {
            EXPECT_EQ(help, nullptr);
        }
    }
}

TEST_F(ScriptTabTest, LinePanelAndKeysOfTheTextBox) {
    Ttopwin& w = openScriptor();
    button("scriptnew")->click();
    QStringList lines;
    for (int i = 1; i <= 1300; ++i)
        lines << QStringLiteral("wait %1").arg(i);
    memo()->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor caret(memo()->document()->findBlockByNumber(1233));
    memo()->setTextCursor(caret);
    memo()->setFocus();
    ASSERT_TRUE(waitFor([&] { return linePanel()->text() == QStringLiteral(" Line: 1,234"); }))
        << linePanel()->text().toStdString();

    // Ctrl+PgDn goes to the end of the text.
    QTest::keyClick(memo(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(memo()->textCursor().atEnd());
    ASSERT_TRUE(waitFor([&] { return linePanel()->text() == QStringLiteral(" Line: 1,300"); }));

    // Esc goes back to the Main tab.
    QTest::keyClick(memo(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return w.maintab->currentIndex() == 0; }));
    EXPECT_EQ(kept().Page, qv::kScriptEditPage);
}

TEST_F(ScriptTabTest, LinePanelShowsWholeUnderTheButtons) {
    openScriptor();
    button("scriptnew")->click();
    QLabel* panel = linePanel();
    panel->setText(QStringLiteral(" Line: 1,234,567"));
    EXPECT_TRUE(form()->rect().contains(panel->geometry()));
    EXPECT_EQ(panel->geometry().left(), button("scriptrun")->geometry().left());
    EXPECT_EQ(panel->geometry().right(), button("scriptrun")->geometry().right());
    EXPECT_LE(panel->sizeHint().width(), panel->width());
    ExpectAllEdgesShow(panel);
}

TEST_F(ScriptTabTest, FindAndGotoKeepTheirTexts) {
    Ttopwin& w = openScriptor();
    editScript("demo.qs");
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QStringLiteral("WAIT")));
    QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(memo()->textCursor().selectedText(), QStringLiteral("wait"));
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QStringLiteral("2")));
    QTest::keyClick(memo(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(memo()->textCursor().blockNumber(), 1);
    EXPECT_EQ(w.settings().Script.FindText, "WAIT");
    EXPECT_EQ(w.settings().Script.GotoLine, "2");
    // The next search starts from what was typed last.
    DialogLayer::queueAnswer(DialogAnswer::KeepText(false));
    QTest::keyClick(memo(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(DialogLayer::shown().size(), 3u);
    EXPECT_EQ(DialogLayer::shown()[2].text, QStringLiteral("WAIT"));
}

// The main window's question when it closes, with the Scriptor shown and with the script kept
// while another tab is shown.
TEST_F(ScriptTabTest, ClosingAsksAboutTheUnsavedScript) {
    const std::string original = "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\n";
    const struct {
        bool shown;
        int answer; // 1 Yes, 2 No, 3 Cancel
        bool closes;
        bool written;
    } cases[] = {
        {true, 1, true, true},  {true, 2, true, false},  {true, 3, false, false},
        {false, 1, true, true}, {false, 2, true, false}, {false, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", answer " << c.answer);
        scripts_.write("demo.qs", original);
        DialogLayer::reset();
        Ttopwin& w = openScriptor();
        editScript("demo.qs");
        typeLine(QStringLiteral("wait 7"));
        if (!c.shown) w.SelectTab(0);
        DialogLayer::queueAnswer(DialogAnswer::Button(c.answer));
        EXPECT_EQ(w.close(), c.closes);
        ASSERT_EQ(DialogLayer::shown().size(), 1u);
        EXPECT_EQ(DialogLayer::shown()[0].message, QStringLiteral("Save changes to demo.qs ?"));
        EXPECT_EQ(w.isVisible(), !c.closes);
        EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
                  c.written ? original + "wait 7\r\n" : original);
        if (!c.closes) {
            // Still all there; a second close asks again.
            EXPECT_TRUE(kept().Modified || (form() && memo()->document()->isModified()));
            DialogLayer::queueAnswer(DialogAnswer::Button(2));
            EXPECT_TRUE(w.close());
        }
    }
}

TEST_F(ScriptTabTest, ClosingWithoutChangesAsksNothing) {
    Ttopwin& w = openScriptor();
    editScript("demo.qs");
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(DialogLayer::shown().empty());
}

TEST_F(ScriptTabTest, TerminationKeepsTheUnsavedScriptAndTheNextStartSaysWhere) {
    {
        Ttopwin& w = openScriptor();
        editScript("demo.qs");
        typeLine(QStringLiteral("wait 8"));
        w.SelectTab(0);
        w.RequestTermination();
        ASSERT_TRUE(waitFor([&] { return !w.isVisible(); }));
        EXPECT_TRUE(DialogLayer::shown().empty()) << "nothing asked on the way out";
    }
    const std::string copy = config_.file("quarver/recovered.qs");
    ASSERT_TRUE(testsupport::exists(copy));
    EXPECT_EQ(testsupport::readFile(copy),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\nwait 8\r\n");
    EXPECT_EQ(testsupport::readFile(scripts_.file("demo.qs")),
              "; the demo\r\nplay intro.qrv\r\n:start\r\nwait 5\r\n");

    // The next start says where the copy is, once.
    DialogLayer::reset();
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    Ttopwin& again = open();
    ASSERT_TRUE(waitFor([] { return !DialogLayer::shown().empty(); }));
    EXPECT_NE(DialogLayer::shown()[0].message.toStdString().find(programPath(copy)),
              std::string::npos)
        << DialogLayer::shown()[0].message.toStdString();
    // No changes this time: a normal end, and the start after that is quiet.
    EXPECT_TRUE(again.close());
    DialogLayer::reset();
    open();
    QTest::qWait(100);
    EXPECT_TRUE(DialogLayer::shown().empty());
    EXPECT_TRUE(testsupport::exists(copy));
}

} // namespace
