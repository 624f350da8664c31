// The pickers' set-up from the settings, the in-place refresh and the view action, on fake
// controls over real temporary drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filemanager.h"
#include "tests/engine/enginefixture.h"
#include "tests/engine/fakepicker.h"

namespace qvtest {
namespace {

class PickerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        c.write("work/b.avi", "b");
        c.write("work/a.avi", "a");
        c.write("work/c.avi", "c");
        c.write("work/notes.txt", "n");
        c.write("PROG/quarver.avi", "p");
        manager.SetHost(&host);
    }
    qv::FilePicker Picker() { return {&files, &dirs, &drive, &filter}; }

    FakePickerHost host;
    qv::FileManager manager{engine};
    FakeFileList files{engine};
    FakeDirectoryList dirs{&files};
    FakeDriveBox drive;
    FakeFilterBox filter;
};

TEST_F(PickerTest, InitFilePickerRestoresTheSavedPlace) {
    struct Case {
        const char* what;
        int filterIndex;
        std::string directory;
        std::string file;
        std::string wantDirectory;
        std::string wantFocused;
        std::string wantMask;
    };
    const std::vector<Case> cases = {
        {"saved file", 0, "C:\\work", "b.avi", "C:\\work", "b.avi", "*.avi"},
        {"saved file, other spelling", 0, "c:\\WORK", "B.AVI", "C:\\WORK", "b.avi", "*.avi"},
        {"saved file gone: first file", 0, "C:\\work", "gone.avi", "C:\\work", "a.avi", "*.avi"},
        {"no saved file: first file", 1, "C:\\work", "", "C:\\work", "a.avi", "*.*"},
        {"saved file outside the mask", 0, "C:\\work", "notes.txt", "C:\\work", "a.avi", "*.avi"},
        {"filter index out of range keeps the first", 9, "C:\\work", "c.avi", "C:\\work", "c.avi",
         "*.avi"},
        {"directory gone: program directory", 0, "C:\\work\\gone", "b.avi", "C:\\PROG",
         "quarver.avi", "*.avi"},
        {"drive gone: program directory", 0, "Q:\\work", "b.avi", "C:\\PROG", "quarver.avi",
         "*.avi"},
        {"empty saved directory: the picker stays", 0, "", "", "C:\\", "", "*.avi"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        files.directory = "C:\\";
        files.Reread();
        files.changes.clear();
        host.attached.clear();
        filter.index = 0;
        qv::InitFilePicker(manager, Picker(), t.filterIndex, t.directory, t.file);
        EXPECT_EQ(files.Directory(), t.wantDirectory);
        EXPECT_EQ(files.Mask(), t.wantMask);
        EXPECT_EQ(files.FocusedName(), t.wantFocused);
        // The current entry is highlighted too, so the tab's action is ready.
        EXPECT_EQ(qv::HighlightedFile(files),
                  t.wantFocused.empty() ? "" : qv::AddBackslash(t.wantDirectory) + t.wantFocused);
        // One change handling, after FileListBusy went back to zero; menus attached once.
        EXPECT_EQ(files.changes, std::vector<int>{0});
        EXPECT_EQ(engine.FileListBusy, 0);
        ASSERT_EQ(host.attached.size(), 1u);
        EXPECT_EQ(host.attached[0].fileList, &files);
        EXPECT_EQ(manager.CurrentPicker().directoryList, &dirs);
    }
}

TEST_F(PickerTest, SaveFilePickerGivesDirectoryAndBareCurrentName) {
    qv::InitFilePicker(manager, Picker(), 1, "C:\\work", "c.avi");
    qv::SavedPicker saved = qv::SaveFilePicker(files);
    EXPECT_EQ(saved.directory, "C:\\work");
    EXPECT_EQ(saved.fileName, "c.avi");
    files.SetItemIndex(-1);
    saved = qv::SaveFilePicker(files);
    EXPECT_EQ(saved.fileName, "");
}

TEST_F(PickerTest, ForgottenControlsLeaveTheCurrentPicker) {
    manager.AttachFileMenus(Picker());
    manager.Forget(static_cast<qv::FileListView*>(&files));
    EXPECT_EQ(manager.CurrentPicker().fileList, nullptr);
    EXPECT_EQ(manager.CurrentPicker().directoryList, &dirs);
}

TEST(FilterListTest, MasksAndCounts) {
    const std::string list = "Videos (*.avi)|*.avi;*.qrv|All files (*.*)|*.*";
    EXPECT_EQ(qv::FilterCount(list), 2);
    EXPECT_EQ(qv::FilterMask(list, 0), "*.avi;*.qrv");
    EXPECT_EQ(qv::FilterMask(list, 1), "*.*");
    EXPECT_EQ(qv::FilterMask(list, 2), "");
    EXPECT_EQ(qv::FilterMask(list, -1), "");
    EXPECT_EQ(qv::FilterCount(""), 0);
    EXPECT_EQ(qv::FilterCount("name only"), 0);
}

class RefreshTest : public PickerTest {};

TEST_F(RefreshTest, AnotherProgramsNewFileJoinsInNameOrderAndTheHighlightStays) {
    files.SetDirectory("C:\\work");
    files.SetMask("*.*");
    files.Highlight({"b.avi"});
    c.write("work/B2.avi", "new");
    qv::RefreshFileList(engine, files, "");
    EXPECT_EQ(files.names,
              (std::vector<std::string>{"a.avi", "b.avi", "B2.avi", "c.avi", "notes.txt"}));
    EXPECT_EQ(files.FocusedName(), "b.avi");
    EXPECT_EQ(files.SelectedNames(), std::vector<std::string>{"b.avi"});
    EXPECT_EQ(files.changes, std::vector<int>{0});
}

TEST_F(RefreshTest, KeepsTheUsersOtherHighlightsInAMultiList) {
    FakeFileList multi(engine, true);
    multi.SetDirectory("C:\\work");
    multi.Highlight({"a.avi", "c.avi", "notes.txt"});
    c.write("work/b1.avi", "new");
    plat::DeleteFile("C:\\work\\notes.txt");
    qv::RefreshFileList(engine, multi, "C:\\work\\b1.avi");
    EXPECT_EQ(multi.FocusedName(), "b1.avi");
    // The focused entry's highlight moved to the named file; the others stayed.
    EXPECT_EQ(multi.SelectedNames(), (std::vector<std::string>{"b1.avi", "c.avi"}));
}

TEST_F(RefreshTest, DeletingTheLastAndTheOnlyFile) {
    files.SetDirectory("C:\\work");
    files.SetMask("*.avi");
    files.Highlight({"c.avi"});
    plat::DeleteFile("C:\\work\\c.avi");
    qv::RefreshFileList(engine, files, "");
    EXPECT_EQ(files.FocusedName(), "b.avi");
    EXPECT_EQ(files.SelectedNames(), std::vector<std::string>{"b.avi"});

    c.write("one/only.avi", "x");
    files.SetDirectory("C:\\one");
    files.Highlight({"only.avi"});
    plat::DeleteFile("C:\\one\\only.avi");
    qv::RefreshFileList(engine, files, "");
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(files.ItemIndex(), -1);
    EXPECT_EQ(engine.FileListBusy, 0);
}

TEST_F(RefreshTest, ANameInAnotherDirectoryKeepsTheCurrentEntry) {
    files.SetDirectory("C:\\work");
    files.Highlight({"b.avi"});
    qv::RefreshFileList(engine, files, "D:\\elsewhere\\a.avi");
    EXPECT_EQ(files.FocusedName(), "b.avi");
}

class ViewFileTest : public PickerTest {};

TEST_F(ViewFileTest, GoesByExtension) {
    c.write("work/clip.qrv", "q");
    c.write("work/my list.lst", "l");
    c.write("work/pic.bmp", "b");
    c.write("work/song.mid", "m");
    manager.AttachFileMenus(Picker());
    files.SetDirectory("C:\\work");

    manager.ViewFile("C:\\work\\my list.lst");
    EXPECT_EQ(ui.listEditorFiles.size(), 1u);
    EXPECT_EQ(engine.settings.RecentFiles.front(), "c:\\work\\my list.lst");

    manager.ViewFile("C:\\work\\clip.qrv");
    bool playerAsked = false;
    for (const std::string& line : Lines())
        if (line.find("QuarvPlW") != std::string::npos ||
            line.find("quarvplw") != std::string::npos)
            playerAsked = true;
    EXPECT_TRUE(playerAsked);

    manager.ViewFile("C:\\work\\pic.bmp");
    EXPECT_EQ(ui.viewedFiles.back(), "C:\\work\\pic.bmp");
    EXPECT_TRUE(ui.desktopFiles.empty());

    ui.viewerReads = false;
    manager.ViewFile("C:\\work\\song.mid");
    EXPECT_EQ(ui.viewedFiles.back(), "C:\\work\\song.mid");
    ASSERT_EQ(ui.desktopFiles.size(), 1u);
    EXPECT_EQ(ui.desktopFiles.back(), "C:\\work\\song.mid");
}

} // namespace
} // namespace qvtest
