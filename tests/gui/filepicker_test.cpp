// The picker controls in a small test form, placed by geometry as a Designer form places them.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/paths.h"
#include "shell/filemenus.h"
#include "support/testsupport.h"
#include "widgets/filepicker.h"

namespace {

class PickerForm : public QWidget {
public:
    PickerForm() {
        quarvdrive = new qv::DriveBox(this);
        quarvdrive->setGeometry(8, 8, 145, 22);
        quarvdir = new qv::DirectoryList(this);
        quarvdir->setGeometry(8, 34, 145, 120);
        quarvfile = new qv::FileList(this);
        quarvfile->setGeometry(160, 8, 145, 146);
        quarvfilter = new qv::FilterBox(this);
        quarvfilter->setGeometry(160, 158, 145, 22);
        quarvfilter->setFilter("Videos (*.avi)|*.avi|All files (*.*)|*.*");
        setGeometry(50, 50, 320, 190);
    }
    qv::DriveBox* quarvdrive;
    qv::DirectoryList* quarvdir;
    qv::FileList* quarvfile;
    qv::FilterBox* quarvfilter;
};

class FilePickerTest : public testing::Test {
protected:
    void SetUp() override {
        c.write("work/a.avi", "a");
        c.write("work/b.avi", "b");
        c.write("work/bb.avi", "bb");
        c.write("work/c.avi", "c");
        c.write("work/notes.txt", "n");
        c.mkdir("work/sub");
        c.mkdir("PROG");
        d.write("disc/x.avi", "x");
        plat::SetDriveMap({{'C', c.path()}, {'D', d.path()}});
        engine.settings.ProgramDirectory = "C:\\PROG\\";
        menus = std::make_unique<qv::FileMenus>(engine, nullptr);
        form = std::make_unique<PickerForm>();
        form->show();
    }
    void TearDown() override {
        form.reset();
        menus.reset();
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
    }
    void init(int filter, const std::string& dir, const std::string& file) {
        qv::InitFilePicker(engine, form->quarvfile, form->quarvdir, form->quarvdrive,
                           form->quarvfilter, filter, dir, file);
    }
    QStringList fileTexts() const {
        QStringList out;
        for (int i = 0; i < form->quarvfile->count(); ++i)
            out << form->quarvfile->item(i)->text();
        return out;
    }

    testsupport::TempDir c;
    testsupport::TempDir d;
    qv::Engine engine;
    std::unique_ptr<qv::FileMenus> menus;
    std::unique_ptr<PickerForm> form;
};

TEST_F(FilePickerTest, InitLinksTheControlsAndHighlightsTheSavedFile) {
    QSignalSpy changes(form->quarvfile, &qv::FileList::changed);
    init(0, "C:\\work", "b.avi");
    qv::FileList* files = form->quarvfile;
    EXPECT_EQ(files->Directory(), "C:\\work");
    EXPECT_EQ(fileTexts(), (QStringList{"a.avi", "b.avi", "bb.avi", "c.avi"}));
    EXPECT_EQ(files->highlightedFile(), "C:\\work\\b.avi");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(form->quarvdrive->Drive(), 'C');
    EXPECT_EQ(form->quarvdrive->currentText(), "c:");
    EXPECT_EQ(form->quarvdrive->count(), 2);
    // The directory list: the path from the root down, then the subdirectories.
    qv::DirectoryList* dirs = form->quarvdir;
    ASSERT_EQ(dirs->count(), 3);
    EXPECT_EQ(dirs->EntryPath(0), "C:\\");
    EXPECT_EQ(dirs->EntryPath(1), "C:\\work");
    EXPECT_EQ(dirs->EntryPath(2), "C:\\work\\sub");
    EXPECT_EQ(dirs->HighlightedDirectory(), "C:\\work");
    // The menus act on this picker now, and each control has its hint.
    const qv::FilePicker& current = menus->manager().CurrentPicker();
    EXPECT_EQ(current.fileList, static_cast<qv::FileListView*>(files));
    EXPECT_EQ(current.directoryList, static_cast<qv::DirectoryListView*>(dirs));
    EXPECT_EQ(files->toolTip(), "Right click for file managment options.");
    EXPECT_EQ(dirs->toolTip(), "Right click for directory managment options.");
    EXPECT_EQ(form->quarvdrive->toolTip(), "Right click for drive managment options.");

    std::string dir, file;
    qv::SaveFilePicker(files, dir, file);
    EXPECT_EQ(dir, "C:\\work");
    EXPECT_EQ(file, "b.avi");
}

TEST_F(FilePickerTest, DriveDirectoryAndFilterDriveTheFileList) {
    init(0, "C:\\work", "");
    qv::FileList* files = form->quarvfile;
    QSignalSpy changes(files, &qv::FileList::changed);

    // Enter on a subdirectory opens it.
    form->quarvdir->setFocus();
    form->quarvdir->setCurrentRow(2);
    QTest::keyClick(form->quarvdir, Qt::Key_Return);
    EXPECT_EQ(files->Directory(), "C:\\work\\sub");
    EXPECT_EQ(files->Count(), 0);
    EXPECT_EQ(changes.count(), 1);
    // Enter on the root goes all the way up.
    form->quarvdir->setCurrentRow(0);
    QTest::keyClick(form->quarvdir, Qt::Key_Return);
    EXPECT_EQ(form->quarvdir->Directory(), "C:\\");

    // Another drive: its current directory, the file list follows.
    EXPECT_TRUE(form->quarvdrive->SetDrive('d'));
    EXPECT_EQ(form->quarvdir->Directory(), "D:\\");
    EXPECT_EQ(files->Directory(), "D:\\");
    EXPECT_FALSE(form->quarvdrive->SetDrive('Q'));
    EXPECT_EQ(files->Directory(), "D:\\");

    // A directory that cannot be opened leaves everything where it was.
    EXPECT_FALSE(files->SetDirectory("C:\\gone"));
    EXPECT_EQ(files->Directory(), "D:\\");
    EXPECT_TRUE(files->SetDirectory("c:\\WORK"));
    EXPECT_EQ(form->quarvdrive->Drive(), 'C');

    // The filter box's second entry shows every file.
    changes.clear();
    form->quarvfilter->setCurrentIndex(1);
    emit form->quarvfilter->activated(1);
    EXPECT_EQ(files->Mask(), "*.*");
    EXPECT_EQ(fileTexts(), (QStringList{"a.avi", "b.avi", "bb.avi", "c.avi", "notes.txt"}));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(FilePickerTest, ClicksLettersAndEnter) {
    init(0, "C:\\work", "a.avi");
    qv::FileList* files = form->quarvfile;
    files->setFocus();
    QSignalSpy changes(files, &qv::FileList::changed);
    QSignalSpy opened(files, &qv::FileList::opened);

    // A click highlights one file and runs the change handling once.
    const QRect third = files->visualItemRect(files->item(2));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(files->highlightedFile(), "C:\\work\\bb.avi");
    EXPECT_EQ(changes.count(), 1);

    // A letter jumps to the next name starting with it, wrapping round.
    const struct {
        char key;
        const char* want;
    } jumps[] = {{'b', "b.avi"}, {'b', "bb.avi"}, {'b', "b.avi"},
                 {'c', "c.avi"}, {'z', "c.avi"},  {'A', "a.avi"}};
    for (const auto& j : jumps) {
        QTest::keyClick(files, j.key);
        EXPECT_EQ(files->highlightedFile(), std::string("C:\\work\\") + j.want) << j.key;
    }

    QTest::keyClick(files, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<std::string>(), "C:\\work\\a.avi");
}

TEST_F(FilePickerTest, MultiSelectKeepsHighlightsWhenProgramCodeMakesAnEntryCurrent) {
    qv::FileList* files = form->quarvfile;
    files->setMultiSelect(true);
    init(1, "C:\\work", "a.avi");
    files->setFocus();
    const QRect third = files->visualItemRect(files->item(2));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_EQ(files->highlightedFiles(),
              (std::vector<std::string>{"C:\\work\\a.avi", "C:\\work\\bb.avi"}));
    files->SetItemIndex(3);
    EXPECT_EQ(files->highlightedFiles(),
              (std::vector<std::string>{"C:\\work\\a.avi", "C:\\work\\bb.avi", "C:\\work\\c.avi"}));
    // A refresh after another program added a file keeps all of them.
    c.write("work/b2.avi", "new");
    qv::RefreshFileList(engine, *files, "");
    EXPECT_EQ(fileTexts(),
              (QStringList{"a.avi", "b.avi", "b2.avi", "bb.avi", "c.avi", "notes.txt"}));
    EXPECT_EQ(files->highlightedFiles(),
              (std::vector<std::string>{"C:\\work\\a.avi", "C:\\work\\bb.avi", "C:\\work\\c.avi"}));
    EXPECT_EQ(files->ItemIndex(), 4);
}

TEST_F(FilePickerTest, OutputListShowsHiddenFiles) {
    c.write("work/.hidden.avi", "h");
    init(0, "C:\\work", "");
    EXPECT_FALSE(fileTexts().contains(".hidden.avi"));
    form->quarvfile->setListsHiddenFiles(true);
    EXPECT_TRUE(fileTexts().contains(".hidden.avi"));
}

} // namespace
