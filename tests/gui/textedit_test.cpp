// The text editor and the helpers it shares: loading and saving 8-bit CR LF text, the questions
// before changes are lost, Find, Goto, the line panel and the ways into the editor.
#include "dialogfixture.h"
#include "dialogs/Edit.h"
#include "panelcheck.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using qv::DialogAnswer;
using qv::DialogKind;
using qv::DialogLayer;
using qv::Teditform;

namespace {

class TextEditTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        plat::SetDriveMap({{'C', dir.path()}});
        plat::SetCurrentDir("c:\\");
    }
    void TearDown() override {
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
        DialogFixture::TearDown();
    }
    // Runs `act` on the editor once EditFile or EditText has put it up.
    static void onEditor(std::function<void(Teditform*)> act) {
        inspect([act = std::move(act)](QDialog* dialog) {
            if (auto* editor = qobject_cast<Teditform*>(dialog)) act(editor);
        });
    }
    static QString messageAt(size_t index) {
        return index < DialogLayer::shown().size() ? DialogLayer::shown()[index].message
                                                   : QStringLiteral("<none>");
    }
    testsupport::TempDir dir;
};

TEST_F(TextEditTest, EditFileNamesAndLoads) {
    dir.write("Job.qbt", "echo one\r\necho two\r\n");
    dir.write("lf.txt", "a\nb");
    dir.write("my dir/x.qs", "play x\r\n");
    struct Case {
        const char* argument;
        const char* caption;
        const char* text;
    } cases[] = {
        {"job", "Quarver Text Editor: job.qbt", "echo one\necho two\n"},
        {"C:\\JOB.QBT", "Quarver Text Editor: job.qbt", "echo one\necho two\n"},
        {"lf.txt", "Quarver Text Editor: lf.txt", "a\nb"},
        {"\"c:\\my dir\\x.qs\"", "Quarver Text Editor: x.qs", "play x\n"},
        {"", "Quarver Text Editor: Untitled", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        DialogLayer::reset();
        QString caption, text, line;
        bool modified = true;
        onEditor([&](Teditform* editor) {
            caption = editor->windowTitle();
            text = editor->text->toPlainText();
            modified = editor->text->document()->isModified();
            line = editor->line->text();
            editor->cancel->click();
        });
        qv::EditFile(QString::fromUtf8(c.argument));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_FALSE(modified);
        EXPECT_EQ(line, QStringLiteral(" Line: 1"));
        EXPECT_EQ(DialogLayer::shown().size(), 1u) << "closed at once, without a question";
    }

    DialogLayer::reset();
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    qv::EditFile(QStringLiteral("Missing"));
    ASSERT_EQ(DialogLayer::shown().size(), 1u) << "the editor is not shown";
    EXPECT_EQ(messageAt(0), QStringLiteral("Error, cannot open file: c:\\missing.qbt"));
}

TEST_F(TextEditTest, WindowPlacesItselfAndKeepsTheHelpTopic) {
    qv::HelpTopic() = 1083;
    onEditor([&](Teditform* editor) {
        EXPECT_EQ(editor->size(), QSize(572, 277));
        EXPECT_EQ(editor->pos(), QPoint(ownerFrame().left() + 44, ownerFrame().top() + 25));
        EXPECT_EQ(qv::HelpTopic(), 1104);
        EXPECT_EQ(editor->text->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_TRUE(editor->text->font().fixedPitch());
        const QStringList captions = {"&Close", "&New", "&Open", "&Save", "Save &As", "&Help"};
        QStringList shown;
        for (QPushButton* button : {editor->cancel, editor->newButton, editor->save,
                                    editor->Button1, editor->saveas, editor->help})
            shown << button->text();
        EXPECT_EQ(shown, captions);
        EXPECT_EQ(editor->findChild<QObject*>(QStringLiteral("new")), editor->newButton);
        QTest::keyClick(editor->text, Qt::Key_Escape);
    });
    qv::EditFile(QString());
    EXPECT_EQ(qv::HelpTopic(), 1083);
}

TEST_F(TextEditTest, SaveOnAnUntitledTextAsksThenOffersSaveAs) {
    dir.mkdir("out");
    QString returned;
    onEditor([&](Teditform* editor) {
        EXPECT_TRUE(editor->text->document()->isModified());
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Quarver Text Editor: Untitled"));
        DialogLayer::queueAnswer(DialogAnswer::Button(1));
        DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("C:\\Out\\Clips.QBT")));
        editor->Button1->click();
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Quarver Text Editor: clips.qbt"));
        EXPECT_FALSE(editor->text->document()->isModified());
        editor->cancel->click();
    });
    returned =
        qv::EditText(QStringLiteral("quarvc a.avi\nquarvc b.avi"), QStringLiteral("c:\\out"));
    EXPECT_EQ(returned, QStringLiteral("c:\\out\\clips.qbt"));
    ASSERT_GE(DialogLayer::shown().size(), 3u);
    EXPECT_EQ(messageAt(1), QStringLiteral("Save your changes ?"));
    EXPECT_EQ(DialogLayer::shown()[2].kind, DialogKind::OutputFile);
    EXPECT_EQ(DialogLayer::shown()[2].caption, QStringLiteral("Save As Filename:"));
    EXPECT_EQ(testsupport::readFile(dir.file("out/Clips.QBT")), "quarvc a.avi\r\nquarvc b.avi\r\n");

    // Not saved: EditText hands back no name.
    DialogLayer::reset();
    onEditor([](Teditform* editor) {
        DialogLayer::queueAnswer(DialogAnswer::Button(2));
        editor->cancel->click();
    });
    EXPECT_EQ(qv::EditText(QStringLiteral("x"), QString()), QString());
}

TEST_F(TextEditTest, QuestionsBeforeChangesAreLost) {
    dir.write("job.qbt", "one\r\n");
    Teditform editor;
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\job.qbt")));
    editor.show();
    editor.text->moveCursor(QTextCursor::End);
    editor.text->insertPlainText(QStringLiteral("two"));

    // "&New" answered with Cancel keeps the text and its name.
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    editor.newButton->click();
    EXPECT_EQ(messageAt(0), QStringLiteral("Save changes to job.qbt ?"));
    EXPECT_EQ(editor.text->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(editor.fileName(), QStringLiteral("c:\\job.qbt"));

    // Close with Cancel, and with a cancelled Save As, stays open.
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    editor.cancel->click();
    EXPECT_TRUE(editor.isVisible());
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QString()));
    editor.saveas->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.fileName(), QStringLiteral("c:\\job.qbt"));
    EXPECT_TRUE(editor.text->document()->isModified());

    // A read-only file refuses the save: the text stays, modified, under its name.
    ASSERT_TRUE(plat::SetFileAttributes("c:\\job.qbt", plat::faReadOnly));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    editor.Button1->click();
    EXPECT_EQ(DialogLayer::shown().back().message, QStringLiteral("Error, could not save file."));
    EXPECT_TRUE(editor.text->document()->isModified());
    EXPECT_EQ(testsupport::readFile(dir.file("job.qbt")), "one\r\n");
    // A Save As that fails keeps the old name.
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("c:\\nowhere\\job.qbt")));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    editor.saveas->click();
    EXPECT_EQ(editor.fileName(), QStringLiteral("c:\\job.qbt"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Quarver Text Editor: job.qbt"));

    // "&New" answered with No empties the text and makes it untitled.
    DialogLayer::queueAnswer(DialogAnswer::Button(2));
    editor.newButton->click();
    EXPECT_EQ(editor.text->toPlainText(), QString());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Quarver Text Editor: Untitled"));
    EXPECT_TRUE(editor.isVisible());
    // Nothing to save: Save asks nothing, Close closes.
    const size_t asked = DialogLayer::shown().size();
    editor.Button1->click();
    QTest::keyClick(editor.text, Qt::Key_Escape);
    EXPECT_EQ(DialogLayer::shown().size(), asked);
    EXPECT_FALSE(editor.isVisible());
    ASSERT_TRUE(plat::SetFileAttributes("c:\\job.qbt", plat::faArchive));
}

TEST_F(TextEditTest, OpenLoadsAnotherFileOrKeepsTheText) {
    dir.write("b.qbt", "bee\r\n");
    Teditform editor;
    editor.show();
    editor.text->setPlainText(QStringLiteral("kept"));
    DialogLayer::queueAnswer(DialogAnswer::OpenFile(QString()));
    editor.save->click();
    EXPECT_EQ(DialogLayer::shown().back().kind, DialogKind::OpenFile);
    EXPECT_EQ(editor.text->toPlainText(), QStringLiteral("kept"));
    DialogLayer::queueAnswer(DialogAnswer::OpenFile(QStringLiteral("C:\\B.QBT")));
    editor.save->click();
    EXPECT_EQ(editor.text->toPlainText(), QStringLiteral("bee\n"));
    EXPECT_EQ(editor.fileName(), QStringLiteral("c:\\b.qbt"));
    EXPECT_FALSE(editor.text->document()->isModified());
}

TEST_F(TextEditTest, EightBitTextComesBackByteForByte) {
    static const char bytes[] = "caf\xE9 \xFF\xFE\r\nnul here\r\n\r\nend\r\n";
    const std::string content(bytes, sizeof bytes - 1);
    dir.write("odd.txt", content);
    Teditform editor;
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\odd.txt")));
    EXPECT_EQ(editor.text->document()->blockCount(), 5) << "the empty line after the last";
    bool modified = true;
    QString name = editor.fileName();
    qv::SaveChangesOptions options;
    options.forceSaveAs = true;
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("c:\\copy.txt")));
    EXPECT_TRUE(qv::SaveChanges(
        name, [&] { return editor.text->toPlainText(); }, modified, options));
    EXPECT_FALSE(modified);
    EXPECT_EQ(name, QStringLiteral("c:\\copy.txt"));
    EXPECT_EQ(testsupport::readFile(dir.file("copy.txt")), content);
}

TEST_F(TextEditTest, ALargeFileArrivesInPartsWhileTheWindowIsUp) {
    std::string content;
    const int lines = 60000; // about 3 MB: several parts
    for (int i = 0; i < lines; ++i)
        content += "quarvc clip" + std::to_string(i) + ".avi out.qrv /n5 /k12 /q3 /v1\r\n";
    dir.write("big.qbt", content);
    Teditform editor;
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\big.qbt")));
    editor.show();
    ASSERT_TRUE(editor.loading());
    EXPECT_LT(editor.text->document()->blockCount(), lines);
    EXPECT_TRUE(editor.text->isReadOnly());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.loading(); }, 30000));
    EXPECT_EQ(editor.text->document()->blockCount(), lines + 1) << "and the empty one below";
    EXPECT_FALSE(editor.text->isReadOnly());
    EXPECT_FALSE(editor.text->document()->isModified());
    EXPECT_FALSE(editor.text->document()->isUndoAvailable()) << "loading is not an edit";

    // Goto while the text is still arriving waits for all of it.
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\big.qbt")));
    ASSERT_TRUE(editor.loading());
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QString::number(lines)));
    editor.scriptmenugotoClick();
    EXPECT_FALSE(editor.loading());
    EXPECT_EQ(editor.text->textCursor().blockNumber(), lines - 1);

    // Saving writes every line, not only those that had arrived.
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\big.qbt")));
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("c:\\copy.qbt")));
    editor.saveas->click();
    EXPECT_EQ(testsupport::readFile(dir.file("copy.qbt")), content);
}

TEST_F(TextEditTest, DataThatIsNotTextIsShownInPiecesReadOnlyAndSavedWhole) {
    std::string content(3 * Teditform::kPieceLength + 10, 'b');
    content[5] = '\0';
    content += "\r\nshort\r\n";
    dir.write("data.bin", content);
    Teditform editor;
    editor.show();
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\data.bin")));
    EXPECT_EQ(editor.text->document()->blockCount(), 6);
    EXPECT_TRUE(editor.text->isReadOnly()) << "the pieces are not the file's lines";
    EXPECT_TRUE(editor.notText->isVisible()) << "the window says why it is read-only";
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("c:\\copy.bin")));
    editor.saveas->click();
    EXPECT_EQ(testsupport::readFile(dir.file("copy.bin")), content);
    EXPECT_EQ(editor.fileName(), QStringLiteral("c:\\copy.bin"));

    // A new text is an ordinary one again.
    editor.newButton->click();
    EXPECT_FALSE(editor.text->isReadOnly());
    EXPECT_FALSE(editor.notText->isVisible());
}

TEST_F(TextEditTest, LongLinesAreEditableLines) {
    const std::string longLine(3 * Teditform::kPieceLength + 10, 'x');
    dir.write("long.qbt", "rem " + longLine + "\r\necho end\r\n");
    Teditform editor;
    editor.show();
    ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\long.qbt")));
    EXPECT_FALSE(editor.text->isReadOnly());
    EXPECT_FALSE(editor.notText->isVisible());
    EXPECT_EQ(editor.text->document()->blockCount(), 3) << "two lines and the empty one below";
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QStringLiteral("2")));
    editor.scriptmenugotoClick();
    EXPECT_EQ(editor.text->textCursor().block().text(), QStringLiteral("echo end"));
    editor.text->moveCursor(QTextCursor::Start);
    editor.text->insertPlainText(QStringLiteral("@"));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    editor.Button1->click();
    EXPECT_EQ(testsupport::readFile(dir.file("long.qbt")), "@rem " + longLine + "\r\necho end\r\n");
}

TEST_F(TextEditTest, TheClosingLineEndStays) {
    dir.write("a.qbt", "echo one\r\n");
    dir.write("open.qbt", "a\r\nb");
    Teditform editor;
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

    // Unchanged, a file saves to the bytes it had.
    for (const char* name : {"a.qbt", "open.qbt"}) {
        SCOPED_TRACE(name);
        const std::string content = testsupport::readFile(dir.file(name));
        ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\") + QLatin1String(name)));
        DialogLayer::queueAnswer(
            DialogAnswer::OutputFile(QStringLiteral("c:\\copy of ") + QLatin1String(name)));
        editor.saveas->click();
        // A last line without its line end gets one, as every line is written.
        EXPECT_EQ(testsupport::readFile(dir.file(std::string("copy of ") + name)),
                  content.back() == '\n' ? content : content + "\r\n");
    }

    // The end of the text is on the empty line below the last one, for Ctrl+End and Ctrl+PgDn.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageDown}) {
        ASSERT_TRUE(editor.LoadFile(QStringLiteral("c:\\a.qbt")));
        editor.text->setFocus();
        QTest::keyClick(editor.text, key, Qt::ControlModifier);
        EXPECT_EQ(editor.text->textCursor().blockNumber(), 1);
        QTest::keyClicks(editor.text, QStringLiteral("echo two"));
        DialogLayer::queueAnswer(DialogAnswer::Button(1));
        editor.Button1->click();
        EXPECT_EQ(testsupport::readFile(dir.file("a.qbt")), "echo one\r\necho two\r\n");
        dir.write("a.qbt", "echo one\r\n");
    }
}

TEST_F(TextEditTest, FindStepsThroughTheMatchesAndWraps) {
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("rem Echo\necho x\nother"));
    QString findText;
    const auto find = [&](const QString& typed) {
        DialogLayer::queueAnswer(DialogAnswer::Text(true, typed));
        qv::FindInText(findText, &box);
        return std::make_pair(box.textCursor().selectionStart(), box.textCursor().selectedText());
    };
    // From the caret at the top: the first match after it, the second, then back to the first.
    EXPECT_EQ(find(QStringLiteral("ECHO")), std::make_pair(4, QStringLiteral("Echo")));
    EXPECT_EQ(find(QStringLiteral("ECHO")), std::make_pair(9, QStringLiteral("echo")));
    EXPECT_EQ(find(QStringLiteral("ECHO")), std::make_pair(4, QStringLiteral("Echo")));
    EXPECT_EQ(findText, QStringLiteral("ECHO"));
    EXPECT_EQ(DialogLayer::shown()[0].caption, QStringLiteral("Find Text:"));
    EXPECT_EQ(DialogLayer::shown()[0].helpTopic, 1098);
    EXPECT_EQ(DialogLayer::shown()[1].text, QStringLiteral("ECHO")) << "the last text is offered";

    // Not found, and an empty text, which is never found: the selection shrinks to the caret.
    for (const QString& typed : {QStringLiteral("absent"), QString()}) {
        DialogLayer::reset();
        box.moveCursor(QTextCursor::Start);
        box.moveCursor(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        DialogLayer::queueAnswer(DialogAnswer::Text(true, typed));
        DialogLayer::queueAnswer(DialogAnswer::Button(1));
        qv::FindInText(findText, &box);
        EXPECT_EQ(messageAt(1), QStringLiteral("Find text was not found."));
        EXPECT_FALSE(box.textCursor().hasSelection());
        EXPECT_EQ(box.textCursor().position(), 3);
    }

    // Cancel searches nothing but keeps what was typed; non-ASCII letters match only as typed.
    DialogLayer::reset();
    box.setPlainText(QStringLiteral("\u00C9t\u00E9 \u00E9t\u00E9"));
    EXPECT_EQ(find(QStringLiteral("\u00E9T\u00E9")),
              std::make_pair(4, QStringLiteral("\u00E9t\u00E9")));
    DialogLayer::queueAnswer(DialogAnswer::Text(false, QStringLiteral("typed")));
    qv::FindInText(findText, &box);
    EXPECT_EQ(findText, QStringLiteral("typed"));
    EXPECT_EQ(box.textCursor().selectionStart(), 4);
}

TEST_F(TextEditTest, GotoTakesOnlyALineThatExists) {
    Teditform editor;
    editor.show();
    editor.text->setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor start(editor.text->document()->findBlockByNumber(1));
    const struct {
        const char* typed;
        int position; // -1: where it was (start of line 2)
    } cases[] = {{"3", 13},  {"1", 3},  {" 2 ", 7},
                 {"0", -1},  {"4", -1}, {"abc", -1},
                 {"2x", -1}, {"", -1},  {"99999999999999999999", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        editor.text->setTextCursor(start);
        editor.cancel->setFocus();
        DialogLayer::queueAnswer(DialogAnswer::Text(true, QString::fromUtf8(c.typed)));
        editor.scriptmenugotoClick();
        EXPECT_EQ(editor.text->textCursor().position(), c.position < 0 ? 4 : c.position);
        EXPECT_FALSE(editor.text->textCursor().hasSelection());
        EXPECT_EQ(editor.focusWidget(), editor.text);
        EXPECT_EQ(editor.gotoText(), QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(DialogLayer::shown()[0].caption, QStringLiteral("Goto Line Number:"));
    EXPECT_EQ(DialogLayer::shown()[0].helpTopic, 1097);
}

TEST_F(TextEditTest, LinePanelFollowsTheCaretOnlyWhileTheTextHasTheFocus) {
    Teditform editor;
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QStringList lines;
    for (int i = 1; i <= 1300; ++i)
        lines << QString::number(i);
    editor.text->setPlainText(lines.join(QLatin1Char('\n')));
    editor.text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.text->hasFocus(); }));
    editor.text->setTextCursor(QTextCursor(editor.text->document()->findBlockByNumber(1233)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.line->text() == " Line: 1,234"; }, 1000));

    editor.Button1->setFocus();
    editor.text->setTextCursor(QTextCursor(editor.text->document()->findBlockByNumber(2)));
    editor.TimerTimer();
    EXPECT_EQ(editor.line->text(), QStringLiteral(" Line: 1,234"));
    editor.text->setFocus();
    editor.TimerTimer();
    EXPECT_EQ(editor.line->text(), QStringLiteral(" Line: 3"));
    EXPECT_EQ(editor.Timer->interval(), 250);
}

TEST_F(TextEditTest, LinePanelShowsWholeUnderTheButtons) {
    Teditform editor;
    editor.show();
    editor.line->setText(QStringLiteral(" Line: 999,999"));
    const QRect panel = editor.line->geometry();
    EXPECT_TRUE(editor.rect().contains(panel));
    EXPECT_EQ(panel.right(), editor.help->geometry().right());
    EXPECT_LE(editor.line->sizeHint().width(), panel.width());
    ExpectAllEdgesShow(editor.line);
}

TEST_F(TextEditTest, KeysOfTheTextBox) {
    Teditform editor;
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.text->setPlainText(QStringLiteral("alpha\nbeta\ngamma"));
    editor.text->setFocus();
    QTest::keyClick(editor.text, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(editor.text->textCursor().position(), 16) << "Ctrl+PgDn goes to the end";

    // Ctrl+F and Ctrl+G ask through the shared helpers; the menu holds all seven items.
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QStringLiteral("BETA")));
    QTest::keyClick(editor.text, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(editor.text->textCursor().selectedText(), QStringLiteral("beta"));
    DialogLayer::queueAnswer(DialogAnswer::Text(true, QStringLiteral("1")));
    QTest::keyClick(editor.text, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(editor.text->textCursor().position(), 5);
    QStringList items;
    for (QAction* action : editor.popup->actions())
        items << action->objectName() + QLatin1Char('=') + action->text() + QLatin1Char(' ') +
                     action->shortcut().toString();
    EXPECT_EQ(items, QStringList({"scriptmenuundo=&Undo Ctrl+Z", "scriptmenucut=Cu&t Ctrl+X",
                                  "scriptmenucopy=&Copy Ctrl+C", "scriptmenupaste=&Paste Ctrl+V",
                                  "scriptmenusep= ", "scriptmenufind=&Find Text Ctrl+F",
                                  "scriptmenugoto=&Goto Line Ctrl+G"}));

    // Undo takes back typing; Esc with changes asks first.
    QTest::keyClicks(editor.text, QStringLiteral("xyz"));
    QTest::keyClick(editor.text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.text->toPlainText(), QStringLiteral("alpha\nbeta\ngamma"));
    QTest::keyClicks(editor.text, QStringLiteral("!"));
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    QTest::keyClick(editor.text, Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(DialogLayer::shown().back().message, QStringLiteral("Save your changes ?"));
}

} // namespace
