// The output file, open file and attributes dialogs, and the file manager menus on real pickers.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "dialogfixture.h"
#include "dialogs/Attr.h"
#include "dialogs/Open.h"
#include "dialogs/Out.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/filemenus.h"
#include "support/testsupport.h"
#include "widgets/filepicker.h"
#include "widgets/help.h"

namespace {

using qv::DialogAnswer;
using qv::DialogKind;
using qv::DialogLayer;

class FileDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        c.write("work/a.txt", "a");
        c.write("work/b.txt", "b");
        c.write("work/locked.txt", "l");
        c.write("work/.secret.txt", "s");
        c.mkdir("work/sub");
        plat::SetDriveMap({{'C', c.path()}});
        ASSERT_TRUE(plat::SetFileAttributes("C:\\work\\locked.txt", plat::faReadOnly));
        menus = std::make_unique<qv::FileMenus>(engine, nullptr);
    }
    void TearDown() override {
        menus.reset();
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
        DialogFixture::TearDown();
    }
    static qv::OutputFileRequest SaveText(bool acceptExisting = false) {
        qv::OutputFileRequest request;
        request.caption = "Save As Filename:";
        request.groupCaption = " Save your file as: ";
        request.okCaption = "&Save";
        request.filterList = "Batch files (*.qbt)|*.qbt|All files (*.*)|*.*";
        request.filterIndex = 1;
        request.acceptExisting = acceptExisting;
        request.helpTopic = 1090;
        request.suggestion = "C:\\work\\untitled.qbt";
        return request;
    }

    testsupport::TempDir c;
    qv::Engine engine;
    std::unique_ptr<qv::FileMenus> menus;
};

TEST_F(FileDialogTest, OutputDialogLooksAsItShould) {
    int topic = 0;
    inspect([&](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "Toutwin");
        EXPECT_EQ(dialog->size(), QSize(351, 239));
        EXPECT_EQ(dialog->windowTitle(), "Save As Filename:");
        EXPECT_EQ(child<QGroupBox>(dialog, "outprompt")->title(), " Save your file as: ");
        EXPECT_EQ(child<QPushButton>(dialog, "outok")->text(), "&Save");
        EXPECT_TRUE(child<QPushButton>(dialog, "outok")->isDefault());
        EXPECT_EQ(child<QPushButton>(dialog, "outcancel")->text(), "&Cancel");
        EXPECT_EQ(child<QPushButton>(dialog, "outhelp")->text(), "&Help");
        auto* text = child<QLineEdit>(dialog, "outtext");
        EXPECT_EQ(text->text(), "untitled.qbt");
        EXPECT_EQ(text->selectedText(), "untitled.qbt");
        auto* files = child<qv::FileList>(dialog, "outfile");
        EXPECT_EQ(files->Directory(), "C:\\work");
        // Every file, hidden ones too, with the selected filter's mask.
        EXPECT_EQ(files->Count(), 4);
        EXPECT_EQ(child<qv::FilterBox>(dialog, "outfilter")->currentText(), "All files (*.*)");
        EXPECT_EQ(child<qv::DirectoryList>(dialog, "outdir")->Directory(), "C:\\work");
        EXPECT_EQ(child<qv::DriveBox>(dialog, "outdrive")->Drive(), 'C');
        // The menus act on the dialog's own picker while it is open.
        EXPECT_EQ(menus->manager().CurrentPicker().fileList, static_cast<qv::FileListView*>(files));
        const QRect main = ownerFrame();
        EXPECT_EQ(dialog->frameGeometry().left(), main.left() + main.width() - 233 - 89);
        EXPECT_EQ(dialog->frameGeometry().top(),
                  main.top() + main.height() + 25 - dialog->frameGeometry().height());
        topic = qv::HelpTopic();

        // Highlighting a file copies its name into the edit line; a directory without a
        // highlight brings the suggestion back.
        const QRect second = files->visualItemRect(files->item(1));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(text->text(), "a.txt");
        auto* dirs = child<qv::DirectoryList>(dialog, "outdir");
        dirs->setCurrentRow(2);
        QTest::keyClick(dirs, Qt::Key_Return);
        EXPECT_EQ(files->Directory(), "C:\\work\\sub");
        EXPECT_EQ(text->text(), "untitled.qbt");
        dialog->reject();
    });
    const qv::FilePicker before = menus->manager().CurrentPicker();
    EXPECT_EQ(qv::ChooseOutputFile(SaveText()), "");
    EXPECT_EQ(topic, 1090);
    EXPECT_EQ(menus->manager().CurrentPicker().fileList, before.fileList);
}

TEST_F(FileDialogTest, OutputDialogRules) {
    struct Case {
        const char* what;
        bool acceptExisting;
        QString typed;
        int overwriteAnswer; // -1: no question expected
        QString want;
        QString error;
    };
    const Case cases[] = {
        {"bare name gets the suggestion's extension", false, "notes", -1, "C:\\work\\notes.qbt",
         ""},
        {"a directory gets the suggested name", false, "sub", -1, "C:\\work\\sub\\untitled.qbt",
         ""},
        {"a directory with a final backslash", false, "C:\\work\\sub\\", -1,
         "C:\\work\\sub\\untitled.qbt", ""},
        {"relative directory part", false, "sub\\x.txt", -1, "C:\\work\\sub\\x.txt", ""},
        {"existing normal file, Yes", false, "a.txt", qv::drFirst, "C:\\work\\a.txt", ""},
        {"existing normal file, No keeps the dialog", false, "a.txt", qv::drSecond, "", ""},
        {"read-only file refused", false, "locked.txt", -1, "",
         "Error: output filename must be a normal file (not read-only, hidden, etc)."},
        {"hidden file refused", false, ".secret.txt", -1, "",
         "Error: output filename must be a normal file (not read-only, hidden, etc)."},
        {"rename accepts an existing file", true, "locked.txt", -1, "C:\\work\\locked.txt", ""},
        {"empty answer is Cancel", false, "", -1, "", ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        DialogLayer::reset();
        DialogLayer::queueAnswer(DialogAnswer::OutputFile(t.typed));
        if (t.overwriteAnswer >= 0)
            DialogLayer::queueAnswer(DialogAnswer::Button(t.overwriteAnswer));
        EXPECT_EQ(qv::ChooseOutputFile(SaveText(t.acceptExisting)), t.want);
        const auto& shown = DialogLayer::shown();
        if (t.overwriteAnswer >= 0) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].message, "Overwrite a.txt ?");
            EXPECT_EQ(shown[1].defaultButton, qv::dbSecond);
        } else if (!t.error.isEmpty()) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].message, t.error);
        } else {
            EXPECT_EQ(shown.size(), 1u);
        }
    }
}

TEST_F(FileDialogTest, OutputDialogCloseBoxIsCancel) {
    inspect([](QDialog* dialog) {
        child<QLineEdit>(dialog, "outtext")->setText("new.txt");
        dialog->close();
    });
    EXPECT_EQ(qv::ChooseOutputFile(SaveText()), "");
}

TEST_F(FileDialogTest, OpenDialogEnablesOpenOnlyWithAHighlightedFile) {
    qv::InputFileRequest request;
    request.start = "C:\\work\\sub\\none.txt";
    request.filterList = "Text (*.txt)|*.txt";
    inspect([&](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "Topenform");
        EXPECT_EQ(dialog->size(), QSize(351, 211));
        EXPECT_EQ(dialog->windowTitle(), "Open a File:");
        auto* open = child<QPushButton>(dialog, "openok");
        auto* files = child<qv::FileList>(dialog, "openfile");
        EXPECT_EQ(files->Directory(), "C:\\work\\sub");
        EXPECT_FALSE(open->isEnabled());
        EXPECT_TRUE(files->hasFocus() || !dialog->isActiveWindow());
        // Another directory, a click on a file: "&Open" is ready.
        EXPECT_TRUE(files->SetDirectory("C:\\work"));
        EXPECT_FALSE(open->isEnabled());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->item(0)).center());
        EXPECT_TRUE(open->isEnabled());
        open->click();
    });
    const qv::InputFileChoice choice = qv::ChooseInputFile(request);
    EXPECT_EQ(choice.name, "C:\\work\\a.txt");
    EXPECT_EQ(choice.highlighted, QStringList{"C:\\work\\a.txt"});

    DialogLayer::reset();
    request.multiSelect = true;
    request.start = "C:\\work\\";
    DialogLayer::queueAnswer(DialogAnswer::OpenFile("b.txt", {"locked.txt"}));
    const qv::InputFileChoice several = qv::ChooseInputFile(request);
    EXPECT_EQ(several.name, "C:\\work\\b.txt");
    EXPECT_EQ(several.highlighted, (QStringList{"C:\\work\\b.txt", "C:\\work\\locked.txt"}));

    DialogLayer::queueAnswer(DialogAnswer::OpenFile(""));
    EXPECT_EQ(qv::ChooseInputFile(request).name, "");
}

TEST_F(FileDialogTest, OpenDialogStartsOnTheStartingFileHighlighted) {
    // As the palette chooser starts: from the tab's highlighted file. A keyboard user takes it
    // with Enter alone.
    qv::InputFileRequest request;
    request.caption = "Use the palette from:";
    request.start = "C:\\work\\b.txt";
    request.filterList = "Text (*.txt)|*.txt";
    inspect([&](QDialog* dialog) {
        auto* files = child<qv::FileList>(dialog, "openfile");
        EXPECT_EQ(files->highlightedFile(), "C:\\work\\b.txt");
        EXPECT_TRUE(child<QPushButton>(dialog, "openok")->isEnabled());
        QTest::keyClick(files, Qt::Key_Return);
    });
    EXPECT_EQ(qv::ChooseInputFile(request).name, "C:\\work\\b.txt");
}

TEST_F(FileDialogTest, FilterListsOpenWideEnoughForWholeEntries) {
    const QString filters[] = {
        "Text files (*.Txt)|*.TXT|All files (*.*)|*.*",
        "QuarvScript files (*.qs)|*.qs|Text files (*.txt)|*.txt|All files (*.*)|*.*",
        "List Files (*.lst)|*.lst|All files (*.*)|*.*",
        // More entries than the list shows at once: a scroll bar takes its room too.
        "Graphics files|*.avi|AVI files only|*.avi|Flic files only|*.flc;*.fli|Quarv files "
        "only|*.qrv|QuickTime files only|*.mov|Digital Video files only|*.dv|Photoshop files "
        "only|*.psd|TGA files only|*.tga|BMP files only|*.bmp|JPG files only|*.jpg|PCX files "
        "only|*.pcx|TIF files only|*.tif|List of graphics files only|*.lst|All files|*.*",
    };
    for (const QString& filter : filters) {
        SCOPED_TRACE(filter.toStdString());
        qv::InputFileRequest request;
        request.start = "C:\\work\\";
        request.filterList = filter;
        inspect([&](QDialog* dialog) {
            auto* box = child<qv::FilterBox>(dialog, "openfilter");
            EXPECT_EQ(box->size(), QSize(105, 24)); // the form's size stays
            box->showPopup();
            QAbstractItemView* list = box->view();
            EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
            for (int i = 0; i < box->count(); ++i) {
                const QModelIndex index = list->model()->index(i, 0);
                const int needed = list->sizeHintForIndex(index).width();
                EXPECT_LE(needed, list->viewport()->width()) << box->itemText(i).toStdString();
            }
            box->hidePopup();
            child<QPushButton>(dialog, "opencancel")->click();
        });
        qv::ChooseInputFile(request);
    }
}

TEST_F(FileDialogTest, AttributesDialogEditsTheByte) {
    inspect([](QDialog* dialog) {
        EXPECT_EQ(dialog->size(), QSize(296, 103));
        EXPECT_EQ(dialog->windowTitle(), "Change File Attributes");
        EXPECT_EQ(qv::HelpTopic(), 1106);
        EXPECT_TRUE(child<QCheckBox>(dialog, "read")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "hid")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "sys")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "arch")->isChecked());
        EXPECT_EQ(child<QPushButton>(dialog, "outok")->text(), "C&hange");
        child<QCheckBox>(dialog, "read")->setChecked(false);
        child<QCheckBox>(dialog, "sys")->setChecked(false);
        child<QPushButton>(dialog, "outok")->click();
    });
    EXPECT_EQ(qv::EditAttributes(0x25), 0x20);
    DialogLayer::reset();
    const int topic = qv::HelpTopic();
    // Only the ticked boxes count: a byte with other bits comes back without them.
    DialogLayer::queueAnswer(DialogAnswer::Attributes(0x20));
    EXPECT_EQ(qv::EditAttributes(0x27 | 0x80), 0x20);
    DialogLayer::queueAnswer(DialogAnswer::Attributes(0x01, false));
    EXPECT_EQ(qv::EditAttributes(0x27), 0x27);
    EXPECT_EQ(qv::HelpTopic(), topic);
}

// Two pickers in one form, as the mixer has them.
class TwoPickers : public QWidget {
public:
    TwoPickers() {
        for (int i = 0; i < 2; ++i) {
            drive[i] = new qv::DriveBox(this);
            dir[i] = new qv::DirectoryList(this);
            file[i] = new qv::FileList(this);
            filter[i] = new qv::FilterBox(this);
            filter[i]->setFilter("Text (*.txt)|*.txt|All files (*.*)|*.*");
            file[i]->setGeometry(8 + i * 200, 8, 150, 120);
        }
        resize(420, 200);
    }
    qv::DriveBox* drive[2];
    qv::DirectoryList* dir[2];
    qv::FileList* file[2];
    qv::FilterBox* filter[2];
};

TEST_F(FileDialogTest, MenusItemsAndShortcutsOnTheFocusedPicker) {
    const struct {
        QMenu* menu;
        const char* name;
        const char* caption;
        QKeySequence keys;
    } items[] = {
        {menus->filemenu, "filemenuplay", "&View", QKeySequence("Ctrl+V")},
        {menus->filemenu, "filemenucopy", "&Copy", QKeySequence("Ctrl+C")},
        {menus->filemenu, "filemenurename", "R&ename/Move", QKeySequence("Ctrl+E")},
        {menus->filemenu, "filemenudelete", "&Delete", QKeySequence(Qt::Key_Delete)},
        {menus->filemenu, "filemenuattr", "&Attributes", QKeySequence("Ctrl+A")},
        {menus->filemenu, "filemenuinfo", "P&roperties", QKeySequence("Ctrl+R")},
        {menus->filemenu, "filemenulist", "Create a &list file", QKeySequence("Ctrl+L")},
        {menus->filemenu, "filemenuenter", "&Switch to a specific file", QKeySequence("Ctrl+S")},
        {menus->filemenu, "findmenufind", "&Find a file", QKeySequence("Ctrl+F")},
        {menus->filemenu, "filemenulast", "Recen&t files", QKeySequence("Ctrl+T")},
        {menus->dirmenu, "dirmenumake", "&Make new...", QKeySequence("Ctrl+M")},
        {menus->dirmenu, "dirmenurename", "R&ename", QKeySequence("Ctrl+E")},
        {menus->dirmenu, "dirmenuremove", "&Delete", QKeySequence(Qt::Key_Delete)},
        {menus->dirmenu, "dirmenuinfo", "P&roperties", QKeySequence("Ctrl+R")},
        {menus->dirmenu, "dirmenuenter", "&Switch to a specific directory", QKeySequence("Ctrl+S")},
        {menus->dirmenu, "dirmenulast", "Recen&t directories", QKeySequence("Ctrl+T")},
        {menus->drivemenu, "drivemenuinfo", "P&roperties", QKeySequence("Ctrl+R")},
    };
    for (const auto& item : items) {
        auto* action = item.menu->findChild<QAction*>(QLatin1String(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), item.caption);
        EXPECT_EQ(action->shortcut(), item.keys) << item.name;
    }
    EXPECT_EQ(menus->filemenu->defaultAction()->objectName(), "filemenuplay");
    EXPECT_EQ(menus->filemenu->actions().size(), 11);
    EXPECT_EQ(menus->dirmenu->actions().size(), 7);

    // The second picker is set up last (current), the first one has the focus: Ctrl+C copies
    // the first picker's file without its menu ever being opened.
    TwoPickers form;
    for (int i = 0; i < 2; ++i)
        qv::InitFilePicker(engine, form.file[i], form.dir[i], form.drive[i], form.filter[i], 0,
                           "C:\\work", i == 0 ? "a.txt" : "b.txt");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.file[0]->setFocus();
    QTest::keyClick(form.file[0], Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(DialogLayer::shown().size(), 1u);
    EXPECT_EQ(DialogLayer::shown()[0].kind, DialogKind::OutputFile);
    EXPECT_EQ(DialogLayer::shown()[0].caption, "Copy a File");
    EXPECT_EQ(DialogLayer::shown()[0].message, " Copy a.txt to: ");
    EXPECT_EQ(DialogLayer::shown()[0].helpTopic, 1091);
    EXPECT_EQ(menus->manager().CurrentPicker().fileList,
              static_cast<qv::FileListView*>(form.file[0]));

    // Ctrl+E on the second file list: Rename/Move of its file, accepted onto a new name.
    DialogLayer::queueAnswer(DialogAnswer::OutputFile("renamed.txt"));
    form.file[1]->setFocus();
    QTest::keyClick(form.file[1], Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(DialogLayer::shown()[1].message, " Rename b.txt to: ");
    EXPECT_TRUE(plat::FileExists("C:\\work\\renamed.txt"));
    EXPECT_FALSE(plat::FileExists("C:\\work\\b.txt"));
    EXPECT_EQ(form.file[1]->highlightedFile(), "C:\\work\\renamed.txt");
}

} // namespace
