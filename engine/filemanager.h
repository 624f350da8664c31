#pragma once
// The file pickers as the engine sees them (drive box, directory list and filter box next to the
// file list of picker.h), the picker the file manager menus act on, and the rules that set a
// picker up from the settings and read it back. The windows implement the views and the host;
// tests implement them with plain values.
//
// Names are program paths ("C:\work\clip.avi") and the program's 8-bit text.
#include <string>
#include <utility>
#include <vector>

#include "engine/picker.h"

namespace qv {

class Engine;

class DirectoryListView {
public:
    virtual ~DirectoryListView() = default;
    // The open directory: a full program path without a final "\" (a drive root keeps its "\").
    virtual std::string Directory() const = 0;
    // Opens another directory (the drive box and the linked file list follow); false, and nothing
    // changed, when it cannot be opened.
    virtual bool SetDirectory(const std::string& directory) = 0;
    // The full path of the highlighted entry; empty when none is highlighted.
    virtual std::string HighlightedDirectory() const = 0;
    // Whether the highlighted entry is the list's first one, the drive's root directory.
    virtual bool RootHighlighted() const = 0;
    // Reads the entries of the open directory again.
    virtual void Update() = 0;
    // The file list this directory list drives, or null.
    virtual FileListView* LinkedFileList() const = 0;
};

class DriveBoxView {
public:
    virtual ~DriveBoxView() = default;
    // The selected drive letter, upper case.
    virtual char Drive() const = 0;
    // Selects a drive of the drive map (the directory list moves to that drive's current
    // directory); false, and nothing changed, for a drive that is not mapped.
    virtual bool SetDrive(char drive) = 0;
};

class FilterBoxView {
public:
    virtual ~FilterBoxView() = default;
    // The "name|mask|name|mask" list the box offers.
    virtual std::string FilterList() const = 0;
    virtual int ItemIndex() const = 0;
    // Selects an entry (the linked file list takes its mask); an index outside the list is ignored.
    virtual void SetItemIndex(int index) = 0;
    // The mask of the selected entry ("*.*" when the list is empty).
    virtual std::string Mask() const = 0;
};

// The four controls of one picker. Any of them may be missing (null) where a picker has no such
// control.
struct FilePicker {
    FileListView* fileList = nullptr;
    DirectoryListView* directoryList = nullptr;
    DriveBoxView* driveBox = nullptr;
    FilterBoxView* filterBox = nullptr;
};

// The output file dialog's settings for the file menu's Copy and Rename/Move.
struct OutputFileQuestion {
    std::string caption;
    std::string groupCaption;
    std::string okCaption;
    bool acceptExisting = false; // an existing target is taken without the overwrite question
    int helpTopic = 0;
    std::string suggestion; // the suggested full name
    // The file list the command acts on: the dialog offers its filter box's list and selection
    // and is owned by the form that holds it.
    const FileListView* fileList = nullptr;
};

// What the file manager needs from the windows beyond the engine's UserInterface.
class PickerHost {
public:
    virtual ~PickerHost() = default;
    // Gives the three controls the file, directory and drive menu and their hints.
    virtual void AttachMenus(const FilePicker& picker) = 0;
    // The output file dialog: the chosen full name, empty when cancelled.
    virtual std::string ChooseOutputFile(const OutputFileQuestion& question) = 0;
    // The attributes dialog on an attribute byte; the byte afterwards.
    virtual int EditAttributes(int attributes) = 0;
    // The file finder in interactive mode: the chosen full name, or empty.
    virtual std::string FindFile(const std::string& argument) = 0;
};

// Help topics of the file manager's dialogs.
constexpr int kHelpRenameFile = 1089;
constexpr int kHelpCopyFile = 1091;
constexpr int kHelpFindFile = 1092;
constexpr int kHelpSwitchFile = 1093;
constexpr int kHelpSwitchDirectory = 1094;
constexpr int kHelpRenameDirectory = 1095;
constexpr int kHelpMakeDirectory = 1096;
constexpr int kHelpRecentDirectories = 1100;
constexpr int kHelpRecentFiles = 1101;

// The picker of the file manager menus and the operations on pickers that need no widget. The
// main window owns one for the program's run.
class FileManager {
public:
    explicit FileManager(Engine& engine, PickerHost* host = nullptr)
        : engine_(engine), host_(host) {}

    Engine& engine() { return engine_; }
    void SetHost(PickerHost* host) { host_ = host; }

    // The controls the menus act on.
    const FilePicker& CurrentPicker() const { return current_; }
    // Puts a saved CurrentPicker back (the file dialogs do so when they close).
    void SetCurrentPicker(const FilePicker& picker) { current_ = picker; }
    // Opening a menu over a control makes that control the current one of its kind; the other two
    // stay.
    void MakeCurrent(FileListView* fileList) { current_.fileList = fileList; }
    void MakeCurrent(DirectoryListView* directoryList) { current_.directoryList = directoryList; }
    void MakeCurrent(DriveBoxView* driveBox) { current_.driveBox = driveBox; }
    // A control that goes away is dropped from the current picker.
    void Forget(const void* control);

    // Makes the picker current and gives its controls the menus and hints.
    void AttachFileMenus(const FilePicker& picker);

    // "&View", and what double-clicking a file in any picker does: ".exe" runs the program,
    // ".lst" opens the list file editor, ".qrv" starts the player tool, anything else goes to the
    // graphics viewer and, when it cannot read the file, to the desktop's opener.
    void ViewFile(const std::string& fileName);

    // The menu commands, on the current picker.
    // File menu.
    void FileView();
    void FileCopy() { CopyOrRename(false); }
    void FileRename() { CopyOrRename(true); }
    void FileDelete();
    void FileAttributes();
    void FileProperties();
    void FileCreateList();
    void FileSwitch();
    void FileFind();
    void FileRecent();
    // Directory menu.
    void DirectoryMake();
    void DirectoryRename();
    void DirectoryRemove();
    void DirectoryProperties();
    void DirectorySwitch();
    void DirectoryRecent();
    // Drive menu.
    void DriveProperties();

private:
    // The highlighted file of the current file list, or empty after the error box.
    std::string RequireFile();
    // The highlighted directory of the current directory list, or empty after the error box.
    std::string RequireDirectory();
    void CopyOrRename(bool rename);
    // Moves the current file list to a file's directory, highlights the file and runs the
    // change handling; failures leave the list as it was.
    bool SwitchToFile(const std::string& fileName);
    // Opens a directory in the current directory list, after putting the open one in front of
    // the recent directories.
    void OpenDirectory(const std::string& directory);

    Engine& engine_;
    PickerHost* host_;
    FilePicker current_;
};

// Sets a tab's picker up from its saved values: menus attached, filter and mask, saved directory
// (ProgramDirectory when it no longer exists), saved file current (or else the first file), then
// the file list's change handling once. FileListBusy is raised while the picker moves.
void InitFilePicker(FileManager& manager, const FilePicker& picker, int filterIndex,
                    const std::string& directory, const std::string& fileName);

// What a tab saves of its picker: the file list's directory and the bare name of its current
// entry (empty when there is none).
struct SavedPicker {
    std::string directory;
    std::string fileName;
};
SavedPicker SaveFilePicker(const FileListView& fileList);

// The switch text of the Attrib command for an attribute byte: " +R -H -S +A" and so on.
std::string AttributeSwitches(int attributes);
// Lets a file list take a name as its file path, as typed by the user: a relative name lies in the
// list's directory, the list may change directory, a file part with wildcards becomes the list's
// mask, otherwise the file is highlighted (false when it is not there). True on success.
bool TakeFileName(FileListView& list, const std::string& name);

// The mask of entry `index` of a "name|mask|name|mask" list; empty when there is no such entry.
std::string FilterMask(const std::string& filterList, int index);
// The number of entries of such a list.
int FilterCount(const std::string& filterList);

} // namespace qv
