// The list file editor: the canonical rewrite on selection, the start and end fields, the order of
// the entries, Insert, and every way of closing with and without saving.
#include "dialogfixture.h"
#include "dialogs/ledit.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using qv::DialogAnswer;
using qv::DialogKind;
using qv::DialogLayer;
using qv::Tlistedit;

namespace {

class ListEditTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        plat::SetDriveMap({{'C', dir.path()}});
    }
    void TearDown() override {
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
        DialogFixture::TearDown();
    }
    // An editor on a list of these entries under c:\clips.lst, first entry highlighted.
    std::unique_ptr<Tlistedit> editorOn(const std::string& content) {
        dir.write("clips.lst", content);
        auto editor = std::make_unique<Tlistedit>();
        EXPECT_TRUE(editor->LoadFile(QStringLiteral("c:\\clips.lst")));
        return editor;
    }
    static QStringList list(std::initializer_list<const char*> entries) {
        QStringList result;
        for (const char* entry : entries)
            result << QString::fromUtf8(entry);
        return result;
    }
    testsupport::TempDir dir;
};

TEST_F(ListEditTest, SelectingAnEntryShowsItsRangeAndRewritesItWithoutModifying) {
    auto editor = editorOn("clip.avi /S5 /E9\r\nnext.avi /e9 /s5\r\n\r\nlast.avi\r\n");
    EXPECT_EQ(editor->entries(), list({"clip.avi /s5 /e9", "next.avi /e9 /s5", "", "last.avi"}));
    EXPECT_EQ(editor->lst->currentRow(), 0);
    EXPECT_EQ(editor->fstart->text(), QStringLiteral("5"));
    EXPECT_EQ(editor->fend->text(), QStringLiteral("9"));
    editor->lst->setCurrentRow(1);
    EXPECT_EQ(editor->lst->item(1)->text(), QStringLiteral("next.avi /s5 /e9"));
    editor->lst->setCurrentRow(3);
    EXPECT_EQ(editor->fstart->text(), QString());
    EXPECT_EQ(editor->fend->text(), QString());
    EXPECT_FALSE(editor->modified());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("List File Editor - clips.lst"));
}

TEST_F(ListEditTest, TypingIntoTheFields) {
    auto editor = editorOn("clip.avi /s5 /e9\r\nplain.avi\r\n");
    editor->lst->setCurrentRow(1);
    editor->fstart->clear(); // an empty field cleared again
    EXPECT_FALSE(editor->modified());
    QTest::keyClicks(editor->fstart, QStringLiteral("00012"));
    EXPECT_EQ(editor->lst->item(1)->text(), QStringLiteral("plain.avi /s00012"));
    EXPECT_TRUE(editor->modified());
    QTest::keyClicks(editor->fstart, QStringLiteral("9"));
    EXPECT_EQ(editor->fstart->text(), QStringLiteral("00012")) << "five digits at most";

    editor = editorOn("clip.avi /s5 /e9\r\n");
    editor->fstart->clear();
    EXPECT_EQ(editor->lst->item(0)->text(), QStringLiteral("clip.avi /e9"));
    EXPECT_TRUE(editor->modified());
    editor->fend->setText(QStringLiteral("250"));
    EXPECT_EQ(editor->lst->item(0)->text(), QStringLiteral("clip.avi /e250"));
    QTest::keyClicks(editor->fend, QStringLiteral("x"));
    EXPECT_EQ(editor->fend->text(), QStringLiteral("250")) << "digits only";
}

TEST_F(ListEditTest, OrderOfTheEntries) {
    struct Case {
        const char* what;
        int row;
        std::function<void(Tlistedit&)> act;
        QStringList entries;
        int highlighted;
        bool modified;
    };
    const std::vector<Case> cases = {
        {"up on the first", 0, [](Tlistedit& e) { e.mupClick(); }, list({"a", "b", "c"}), 0, false},
        {"down on the last", 2, [](Tlistedit& e) { e.mdownClick(); }, list({"a", "b", "c"}), 2,
         false},
        {"up", 1, [](Tlistedit& e) { e.mupClick(); }, list({"b", "a", "c"}), 0, true},
        {"down", 1, [](Tlistedit& e) { e.mdownClick(); }, list({"a", "c", "b"}), 2, true},
        {"remove the first", 0, [](Tlistedit& e) { e.delClick(); }, list({"b", "c"}), 0, true},
        {"remove the last", 2, [](Tlistedit& e) { e.delClick(); }, list({"a", "b"}), 1, true},
        {"insert three before the second", 1,
         [](Tlistedit& e) {
             e.insertFiles(list({"c:\\in\\x.avi", "c:\\in\\y.avi", "z.avi"}));
         },
         list({"a", "x.avi", "y.avi", "z.avi", "b", "c"}), 4, true},
        {"insert with nothing highlighted", -1,
         [](Tlistedit& e) { e.insertFiles(list({"c:\\in\\x.avi"})); },
         list({"x.avi", "a", "b", "c"}), -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = editorOn("a\r\nb\r\nc\r\n");
        editor->lst->setCurrentRow(c.row);
        c.act(*editor);
        EXPECT_EQ(editor->entries(), c.entries);
        EXPECT_EQ(editor->lst->currentRow(), c.highlighted);
        EXPECT_EQ(editor->modified(), c.modified);
    }

    auto editor = editorOn("only.avi /s3\r\n");
    editor->delClick();
    EXPECT_EQ(editor->lst->count(), 0);
    EXPECT_EQ(editor->lst->currentRow(), -1);
    EXPECT_EQ(editor->fstart->text(), QString());
    editor->delClick(); // nothing left to remove
    EXPECT_EQ(editor->lst->count(), 0);
}

TEST_F(ListEditTest, InsertAsksTheOpenDialogForFiles) {
    auto editor = editorOn("a.avi\r\n");
    dir.mkdir("in");
    dir.write("in/clip.qrv", "");
    DialogLayer::queueAnswer(DialogAnswer::OpenFile(QString()));
    editor->addClick();
    EXPECT_FALSE(editor->modified()) << "cancelled";
    DialogLayer::queueAnswer(DialogAnswer::OpenFile(QStringLiteral("c:\\in\\clip.qrv")));
    editor->addClick();
    EXPECT_EQ(editor->entries(), list({"clip.qrv", "a.avi"}));
    EXPECT_TRUE(editor->modified());
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[1].kind, DialogKind::OpenFile);
    EXPECT_EQ(DialogLayer::shown()[1].caption, QStringLiteral("Insert files:"));
}

TEST_F(ListEditTest, ClosingANewList) {
    dir.mkdir("work");
    const auto newEditor = [] {
        auto editor = std::make_unique<Tlistedit>();
        editor->StartNew(QStringLiteral("c:\\work\\untitled.lst"), list({"a.avi", "b.avi"}));
        editor->show();
        return editor;
    };
    // No: closes with no name, as nothing was written.
    auto editor = newEditor();
    EXPECT_TRUE(editor->modified());
    DialogLayer::queueAnswer(DialogAnswer::Button(2));
    editor->saveClick();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->fileName(), QString());
    EXPECT_EQ(DialogLayer::shown().back().message,
              QStringLiteral("Save file c:\\work\\untitled.lst ?"));

    // Yes goes through Save As; cancelling that, or Cancel in the question, keeps it open.
    editor = newEditor();
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QString()));
    editor->saveClick();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(DialogLayer::shown().back().caption, QStringLiteral("Save As List:"));
    DialogLayer::queueAnswer(DialogAnswer::Button(3));
    QTest::keyClick(editor->lst, Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(DialogLayer::pendingAnswers(), 0u);

    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("C:\\WORK\\Mine.lst")));
    QTest::keyClick(editor->lst, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->fileName(), QStringLiteral("c:\\work\\mine.lst"));
    EXPECT_EQ(testsupport::readFile(dir.file("work/Mine.lst")), "a.avi\r\nb.avi\r\n");
}

TEST_F(ListEditTest, AFailedSaveKeepsTheEditorOpenAndModified) {
    auto editor = editorOn("a.avi\r\n");
    editor->show();
    editor->fstart->setText(QStringLiteral("7"));
    ASSERT_TRUE(plat::SetFileAttributes("c:\\clips.lst", plat::faReadOnly));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    DialogLayer::queueAnswer(DialogAnswer::Button(1)); // the error's OK
    editor->saveClick();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->modified());
    EXPECT_EQ(DialogLayer::shown().back().message, QStringLiteral("Error saving c:\\clips.lst"));
    EXPECT_EQ(testsupport::readFile(dir.file("clips.lst")), "a.avi\r\n");

    DialogLayer::queueAnswer(DialogAnswer::OutputFile(QStringLiteral("c:\\missing\\x.lst")));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    EXPECT_FALSE(editor->saveasClick());
    EXPECT_EQ(DialogLayer::shown().back().message,
              QStringLiteral("Error saving to C:\\missing\\x.lst"));
    EXPECT_EQ(editor->fileName(), QStringLiteral("c:\\clips.lst"));
    EXPECT_TRUE(editor->modified());

    // Saving under the list's own name, once it may be written again.
    ASSERT_TRUE(plat::SetFileAttributes("c:\\clips.lst", plat::faArchive));
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    editor->saveClick();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->fileName(), QStringLiteral("c:\\clips.lst"));
    EXPECT_EQ(testsupport::readFile(dir.file("clips.lst")), "a.avi /s7\r\n");
}

TEST_F(ListEditTest, EntryPoints) {
    dir.write("My Lists/Two.LST", "x.avi /e4\r\n");
    qv::HelpTopic() = 1083;
    QRect geometry;
    QPoint position;
    QString caption;
    int topic = 0;
    inspect([&](QDialog* dialog) {
        if (dialog->objectName() != QLatin1String("Tlistedit")) return;
        geometry = dialog->geometry();
        position = dialog->pos();
        caption = dialog->windowTitle();
        topic = qv::HelpTopic();
        EXPECT_EQ(child(dialog, "save")->text(), QStringLiteral("&Close"));
        EXPECT_TRUE(child<QPushButton>(dialog, "save")->isDefault());
        EXPECT_EQ(child<QListWidget>(dialog, "lst")->currentRow(), 0);
        child(dialog, "save")->click();
    });
    EXPECT_EQ(qv::EditListFile(QStringLiteral("\"c:\\my lists\\two.lst\"")),
              QStringLiteral("c:\\my lists\\two.lst"));
    EXPECT_EQ(caption, QStringLiteral("List File Editor - two.lst"));
    EXPECT_EQ(geometry.size(), QSize(454, 244));
    EXPECT_EQ(topic, 1110);
    EXPECT_EQ(qv::HelpTopic(), 1083);
    EXPECT_EQ(position, QPoint(ownerFrame().left() + 44, ownerFrame().top() + 25));
    EXPECT_EQ(DialogLayer::shown().size(), 1u);

    // A list that cannot be read is not shown.
    DialogLayer::reset();
    DialogLayer::queueAnswer(DialogAnswer::Button(1));
    EXPECT_EQ(qv::EditListFile(QStringLiteral("c:\\none.lst")), QString());
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].message, QStringLiteral("Error loading c:\\none.lst"));

    // A new list from highlighted files, not saved.
    DialogLayer::reset();
    QStringList entries;
    inspect([&](QDialog* dialog) {
        if (dialog->objectName() != QLatin1String("Tlistedit")) return;
        caption = dialog->windowTitle();
        entries = static_cast<Tlistedit*>(dialog)->entries();
        DialogLayer::queueAnswer(DialogAnswer::Button(2));
        QTest::keyClick(child<QListWidget>(dialog, "lst"), Qt::Key_Escape);
    });
    EXPECT_EQ(qv::NewListFile(QStringLiteral("c:\\my lists"), list({"b.avi", "a.avi"})), QString());
    EXPECT_EQ(caption, QStringLiteral("List File Editor - untitled.lst"));
    EXPECT_EQ(entries, list({"b.avi", "a.avi"}));
}

} // namespace
