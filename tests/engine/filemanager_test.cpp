// The pickers' set-up from the settings, the in-place refresh and the view action, on fake
// controls over real temporary drives.
#include <gtest/gtest.h>

#include <algorithm>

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

class FileMenuTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        c.write("work/my clip.avi", "m");
        manager.AttachFileMenus(Picker());
        dirs.SetDirectory("C:\\work");
        files.SetMask("*.*");
        ui.commandTabShown = true;
    }
    // Whether the command line was run as given (the recent commands keep it verbatim).
    bool Ran(const std::string& command) const {
        const auto& recent = engine.settings.RecentCommands;
        return std::find(recent.begin(), recent.end(), command) != recent.end();
    }
};

TEST_F(FileMenuTest, CommandsRefuseWithoutAHighlight) {
    using Command = void (qv::FileManager::*)();
    const std::vector<Command> fileCommands = {
        &qv::FileManager::FileView,       &qv::FileManager::FileCopy,
        &qv::FileManager::FileRename,     &qv::FileManager::FileDelete,
        &qv::FileManager::FileAttributes, &qv::FileManager::FileProperties,
        &qv::FileManager::FileCreateList};
    files.Highlight({});
    for (Command command : fileCommands)
        (manager.*command)();
    EXPECT_EQ(ui.errors,
              std::vector<std::string>(fileCommands.size(), "Error, you must highlight a file."));
    // A focused entry that is not selected is not highlighted either.
    ui.errors.clear();
    files.focused = 0;
    manager.FileCopy();
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Error, you must highlight a file."});

    ui.errors.clear();
    dirs.highlighted.clear();
    for (Command command :
         {&qv::FileManager::DirectoryMake, &qv::FileManager::DirectoryRename,
          &qv::FileManager::DirectoryRemove, &qv::FileManager::DirectoryProperties})
        (manager.*command)();
    EXPECT_EQ(ui.errors, std::vector<std::string>(4, "Error, no directory is highlighted."));
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(host.attributesShown.empty());
}

TEST_F(FileMenuTest, CopyOfThreeHighlightedFilesIsRefused) {
    FakeFileList multi(engine, true);
    multi.SetDirectory("C:\\work");
    multi.Highlight({"a.avi", "b.avi", "c.avi"});
    manager.MakeCurrent(&multi);
    manager.FileCopy();
    manager.FileRename();
    EXPECT_EQ(ui.errors,
              std::vector<std::string>(
                  2, "Error, only one file can be copied, renamed, or moved at a time."));
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(FileMenuTest, CopyAndRenameAskTheOutputDialogThenRunTheCommand) {
    struct Case {
        bool rename;
        std::string source;
        std::string answer;
        std::string command;
        std::string highlighted;
    };
    const std::vector<Case> cases = {
        {false, "b.avi", "C:\\WORK\\b copy.avi", "Copy b.avi \"b copy.avi\"", "b copy.avi"},
        {false, "my clip.avi", "D:\\my clip.avi", "Copy \"my clip.avi\" \"D:\\my clip.avi\"",
         "my clip.avi"},
        {true, "my clip.avi", "C:\\work\\clip.avi", "Ren \"my clip.avi\" clip.avi", "clip.avi"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.command);
        host.questions.clear();
        files.Reread();
        files.Highlight({t.source});
        host.outputAnswer = t.answer;
        (t.rename ? manager.FileRename() : manager.FileCopy());
        ASSERT_EQ(host.questions.size(), 1u);
        const qv::OutputFileQuestion& q = host.questions[0];
        EXPECT_EQ(q.caption, t.rename ? "Rename or Move a File" : "Copy a File");
        EXPECT_EQ(q.groupCaption,
                  std::string(t.rename ? " Rename " : " Copy ") + t.source + " to: ");
        EXPECT_EQ(q.okCaption, t.rename ? "&Rename" : "C&opy");
        EXPECT_EQ(q.acceptExisting, t.rename);
        EXPECT_EQ(q.helpTopic, t.rename ? 1089 : 1091);
        EXPECT_EQ(q.suggestion, "C:\\work\\" + t.source);
        EXPECT_EQ(q.fileList, &files);
        EXPECT_TRUE(Ran(t.command)) << engine.history.Text();
        EXPECT_EQ(files.FocusedName(), t.highlighted);
    }
    EXPECT_TRUE(plat::FileExists("C:\\work\\b copy.avi"));
    EXPECT_TRUE(plat::FileExists("D:\\my clip.avi"));
    EXPECT_TRUE(plat::FileExists("C:\\work\\clip.avi"));
    EXPECT_FALSE(plat::FileExists("C:\\work\\my clip.avi"));

    // Cancelled: nothing runs.
    const std::string before = engine.history.Text();
    host.outputAnswer.clear();
    files.Highlight({"a.avi"});
    manager.FileCopy();
    EXPECT_EQ(engine.history.Text(), before);
}

TEST_F(FileMenuTest, DeleteNamesTheBareFileUnquoted) {
    files.Highlight({"my clip.avi"});
    ui.AnswerYes();
    manager.FileDelete();
    EXPECT_TRUE(Ran("Del my clip.avi")) << engine.history.Text();
    EXPECT_EQ(ui.questions, std::vector<std::string>{"Delete the file: my clip.avi ?"});
    EXPECT_FALSE(plat::FileExists("C:\\work\\my clip.avi"));
    // The highlight stays at the same position: the entry that moved up into it.
    EXPECT_EQ(files.FocusedName(), "notes.txt");
}

TEST_F(FileMenuTest, AttributesRunAttribWithTheSwitchText) {
    EXPECT_EQ(qv::AttributeSwitches(0x21), " +R -H -S +A");
    EXPECT_EQ(qv::AttributeSwitches(0x20), " -R -H -S +A");
    EXPECT_EQ(qv::AttributeSwitches(0x06), " -R +H +S -A");

    ASSERT_TRUE(
        plat::SetFileAttributes("C:\\work\\my clip.avi", plat::faReadOnly | plat::faArchive));
    files.Highlight({"my clip.avi"});
    host.attributesAnswer = plat::faArchive;
    manager.FileAttributes();
    EXPECT_EQ(host.attributesShown, std::vector<int>{0x21});
    EXPECT_TRUE(Ran("Attrib \"my clip.avi\" -R -H -S +A")) << engine.history.Text();
    EXPECT_EQ(plat::GetFileAttributes("C:\\work\\my clip.avi"), 0x20);
    EXPECT_EQ(files.FocusedName(), "my clip.avi");

    // An unchanged byte runs nothing.
    const std::string before = engine.history.Text();
    host.attributesAnswer = -1;
    manager.FileAttributes();
    EXPECT_EQ(engine.history.Text(), before);
}

TEST_F(FileMenuTest, PropertiesAndListFile) {
    files.Highlight({"my clip.avi"});
    manager.FileProperties();
    EXPECT_TRUE(Ran("QrvInfo \"my clip.avi\"")) << engine.history.Text();
    EXPECT_EQ(engine.settings.RecentFiles.front(), "c:\\work\\my clip.avi");

    FakeFileList multi(engine, true);
    multi.SetDirectory("C:\\work");
    multi.Highlight({"a.avi", "c.avi"});
    manager.MakeCurrent(&multi);
    manager.FileCreateList();
    ASSERT_EQ(ui.newLists.size(), 1u);
    EXPECT_EQ(ui.newLists[0].first, "C:\\work");
    EXPECT_EQ(ui.newLists[0].second, (std::vector<std::string>{"a.avi", "c.avi"}));
}

TEST_F(FileMenuTest, SwitchToAFileFindAndRecent) {
    struct Case {
        std::string typed;
        std::string wantDirectory;
        std::string wantFocused;
        size_t wantChanges; // runs of the change handling: none when the list stays as it was
    };
    files.SetMask("*.avi");
    const std::vector<Case> cases = {
        {"b", "C:\\work", "b.avi", 1},                       // the mask's extension is added
        {"C:\\PROG\\QUARVER", "C:\\PROG", "quarver.avi", 1}, // another directory
        {"gone", "C:\\PROG", "quarver.avi", 0},              // not there: the highlight stays
        {"..\\work\\C.AVI", "C:\\work", "c.avi", 1},
        {"c*", "C:\\work", "c.avi", 1}, // wildcards: the first match, the mask stays
        {"*.txt", "C:\\work", "", 1},
        {"C:\\PROG\\gone.avi", "C:\\PROG", "", 1}, // only the directory is taken
        {"Q:\\x.avi", "C:\\PROG", "", 0},          // nothing is taken
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.typed);
        files.changes.clear();
        ui.AnswerText(t.typed);
        manager.FileSwitch();
        EXPECT_EQ(files.Directory(), t.wantDirectory);
        EXPECT_EQ(files.FocusedName(), t.wantFocused);
        EXPECT_EQ(files.Mask(), "*.avi");
        EXPECT_EQ(files.changes.size(), t.wantChanges);
    }
    EXPECT_EQ(ui.log[0],
              "AskText: Enter a File Name: Switch to file: [&Switch] topic 1093 initial ''");

    host.foundFile = "c:\\work\\b.avi";
    ui.AnswerText("b*.avi");
    manager.FileFind();
    EXPECT_EQ(host.findArguments, std::vector<std::string>{"C:\\PROG\\b*.avi"});
    EXPECT_EQ(files.Directory(), "C:\\work");
    EXPECT_EQ(files.FocusedName(), "b.avi");
    EXPECT_EQ(engine.settings.RecentFiles.front(), "c:\\work\\b.avi");

    ui.AnswerList("c:\\prog\\quarver.avi");
    manager.FileRecent();
    EXPECT_EQ(plat::ToLower(files.Directory()), "c:\\prog");
    EXPECT_EQ(files.FocusedName(), "quarver.avi");
    ui.AnswerList("c:\\gone\\x.avi");
    manager.FileRecent();
    EXPECT_EQ(plat::ToLower(files.Directory()), "c:\\prog");
}

TEST_F(FileMenuTest, MakeRenameAndRemoveDirectories) {
    // Make: a bare name lies in the highlighted directory.
    ui.AnswerText("new dir");
    manager.DirectoryMake();
    EXPECT_TRUE(Ran("MD \"new dir\"")) << engine.history.Text();
    EXPECT_TRUE(plat::DirectoryExists("C:\\work\\new dir"));
    EXPECT_EQ(dirs.updates, 1);

    // Rename the open directory: the list ends on the new name, the file stays highlighted.
    c.write("work/new dir/x.avi", "x");
    dirs.SetDirectory("C:\\work\\new dir");
    files.SetMask("*.*");
    files.Highlight({"x.avi"});
    ui.AnswerText("C:\\elsewhere\\renamed");
    manager.DirectoryRename();
    EXPECT_TRUE(Ran("Ren \"new dir\" renamed")) << engine.history.Text();
    EXPECT_EQ(dirs.Directory(), "C:\\work\\renamed");
    EXPECT_EQ(files.FocusedName(), "x.avi");

    // A failed rename (the name is taken) leaves the list on the old directory.
    c.mkdir("work/taken");
    ui.AnswerText("taken");
    manager.DirectoryRename();
    EXPECT_EQ(dirs.Directory(), "C:\\work\\renamed");

    // Removing the open directory leaves the list on its parent.
    c.mkdir("work/empty");
    dirs.SetDirectory("C:\\work\\empty");
    ui.AnswerYes();
    manager.DirectoryRemove();
    EXPECT_EQ(ui.questions.back(), "Remove directory C:\\work\\empty ?");
    EXPECT_FALSE(plat::DirectoryExists("C:\\work\\empty"));
    EXPECT_EQ(dirs.Directory(), "C:\\work");

    // The root can be neither renamed nor removed.
    dirs.SetDirectory("C:\\");
    ui.errors.clear();
    manager.DirectoryRename();
    manager.DirectoryRemove();
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"Error, the root directory can't be renamed.",
                                                   "Error, the root directory can't be removed."}));
}

TEST_F(FileMenuTest, DirectoryAndDriveProperties) {
    c.mkdir("work/empty");
    dirs.highlighted = "C:\\work\\empty";
    manager.DirectoryProperties();
    c.write("work/full/one.txt", std::string(1500, 'x'));
    c.write("work/full/.hidden", "12");
    c.mkdir("work/full/sub");
    dirs.highlighted = "C:\\work\\full";
    manager.DirectoryProperties();
    EXPECT_EQ(ui.infos,
              (std::vector<std::string>{
                  "Directory summary on C:\\work\\empty:\n  Total files: 0\n  Total bytes: 0\n"
                  "  Total subdirectories: 0",
                  "Directory summary on C:\\work\\full:\n  Total files: 2\n  Total bytes: 1,502\n"
                  "  Total subdirectories: 1"}));

    drive.drive = 'D';
    manager.DriveProperties();
    ASSERT_EQ(ui.infos.size(), 3u);
    EXPECT_EQ(ui.infos[2].rfind("Drive summary on D:\n   Available space: ", 0), 0u) << ui.infos[2];
    EXPECT_NE(ui.infos[2].find(" MB\n   Total space: "), std::string::npos);
}

TEST_F(FileMenuTest, SwitchAndRecentDirectories) {
    ui.AnswerText("D:\\");
    manager.DirectorySwitch();
    EXPECT_EQ(dirs.Directory(), "D:\\");
    EXPECT_EQ(engine.settings.RecentDirectories.front(), "c:\\work");
    ui.AnswerText("Q:\\nowhere");
    manager.DirectorySwitch();
    EXPECT_EQ(dirs.Directory(), "D:\\");
    ui.AnswerList("c:\\prog");
    manager.DirectoryRecent();
    EXPECT_EQ(plat::ToLower(dirs.Directory()), "c:\\prog");
    EXPECT_EQ(plat::ToLower(files.Directory()), "c:\\prog");
    EXPECT_NE(engine.history.Text().size(), 0u);
    bool asked = false;
    for (const std::string& line : ui.log)
        asked = asked || (line.rfind("ChooseFromList: List of Recent Directories: Select a "
                                     "recently used directory: ",
                                     0) == 0 &&
                          line.find("topic 1100") != std::string::npos);
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace qvtest
