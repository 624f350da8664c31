#pragma once
// The file picker controls: a drive box, a directory list, a file list and a filter box. Linked
// (LinkFilePicker, or InitFilePicker which links too), the drive box drives the directory list,
// the directory list drives the file list and the filter box sets the file list's mask. They
// speak program paths ("C:\work\clip.avi") and read the disk only through the platform layer.
//
// Each control has the usual (QWidget* parent) constructor, so a Designer form can place it as a
// promoted widget by geometry; the form's source links and sets it up in its creation handler:
//
//     InitFilePicker(engine, quarvfile, quarvdir, quarvdrive, quarvfilter,
//                    s.Filter, s.Directory, s.Filename);         // FormCreate
//     connect(quarvfile, &FileList::changed, this, &Tquarvform::quarvfileChange);
//     ...
//     SaveFilePicker(quarvfile, s.Directory, s.Filename);        // FormClose
//     s.Filter = quarvfilter->currentIndex();
#include <QComboBox>
#include <QListWidget>
#include <QPointer>

#include <string>
#include <vector>

#include "engine/filemanager.h"
#include "engine/picker.h"

namespace qv {

class DirectoryList;
class FileList;
class FilterBox;

class DriveBox : public QComboBox, public DriveBoxView {
    Q_OBJECT

public:
    // Offers every drive of the drive map; shows the working directory's drive.
    explicit DriveBox(QWidget* parent = nullptr);
    ~DriveBox() override;

    void setDirectoryList(DirectoryList* list);
    DirectoryList* directoryList() const { return directoryList_; }

    // Reads the drive map again (the entries are "c:", "d:", ...).
    void updateDrives();

    // DriveBoxView.
    char Drive() const override;
    bool SetDrive(char drive) override;

    // Shows a drive without moving the directory list (the directory list's own follow-up).
    void showDrive(char drive);

signals:
    // The user or program code selected another drive.
    void driveChanged();

private:
    void userPicked(int index);

    QPointer<DirectoryList> directoryList_;
    int shown_ = -1;
};

class DirectoryList : public QListWidget, public DirectoryListView {
    Q_OBJECT

public:
    // Opens the working directory.
    explicit DirectoryList(QWidget* parent = nullptr);
    ~DirectoryList() override;

    void setDriveBox(DriveBox* box);
    void setFileList(FileList* list);
    DriveBox* driveBox() const { return driveBox_; }
    FileList* fileList() const { return fileList_; }

    // DirectoryListView.
    std::string Directory() const override { return directory_; }
    bool SetDirectory(const std::string& directory) override;
    std::string HighlightedDirectory() const override;
    bool RootHighlighted() const override;
    void Update() override;
    FileListView* LinkedFileList() const override;

    // The full path of entry `index`.
    std::string EntryPath(int index) const;
    // The number of entries from the root down to the open directory (the rest are its
    // subdirectories).
    int PathDepth() const { return depth_; }

signals:
    // Another directory was opened.
    void directoryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void openEntry(QListWidgetItem* item);

    std::string directory_;
    std::vector<std::string> paths_;
    int depth_ = 0;
    QPointer<DriveBox> driveBox_;
    QPointer<FileList> fileList_;
};

class FileList : public QListWidget, public FileListView {
    Q_OBJECT

public:
    // Lists the working directory with the mask "*.*", one highlighted file at a time.
    explicit FileList(QWidget* parent = nullptr);
    ~FileList() override;

    void setDirectoryList(DirectoryList* list);
    void setFilterBox(FilterBox* box);
    DirectoryList* directoryList() const { return directoryList_; }
    FilterBox* filterBox() const { return filterBox_; }

    // Several highlighted files at once (extended selection) or one.
    void setMultiSelect(bool multi);
    // Hidden and system files listed too (the output file dialog's list).
    void setListsHiddenFiles(bool hidden);
    // Whether Enter views the highlighted file (the tabs) or is left to the window's default
    // button (the file dialogs).
    void setEnterOpens(bool opens) { enterOpens_ = opens; }

    // The highlighted file (full name) and all highlighted files.
    std::string highlightedFile() const { return HighlightedFile(*this); }
    std::vector<std::string> highlightedFiles() const { return HighlightedFiles(*this); }

    // Shows a directory without asking the directory list (its own follow-up); false when the
    // directory cannot be read.
    bool showDirectory(const std::string& directory);
    // Reads the directory again from scratch (the highlight goes back to none).
    void reread();

    // FileListView.
    std::string Directory() const override { return directory_; }
    std::string Mask() const override { return mask_; }
    void SetMask(const std::string& mask) override;
    bool MultiSelect() const override { return multiSelect_; }
    bool ListsHiddenFiles() const override { return listsHidden_; }
    int Count() const override { return static_cast<int>(names_.size()); }
    std::string Entry(int index) const override;
    int ItemIndex() const override;
    void SetItemIndex(int index) override;
    bool Selected(int index) const override;
    void SetSelected(int index, bool selected) override;
    void InsertEntry(int index, const std::string& name) override;
    void RemoveEntry(int index) override;
    bool SetDirectory(const std::string& directory) override;
    void Changed() override;

signals:
    // The highlighted files changed, by the user, by a move to another directory or mask, or
    // through Changed(). The owner's handler returns at once while FileListBusy is above zero.
    void changed();
    // The user double-clicked a file or pressed Enter on it (the full name).
    void opened(const std::string& fullName);

protected:
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class DriveBox;
    friend class DirectoryList;
    friend class FilterBox;
    void fill(const std::vector<std::string>& names);
    void selectionMoved();
    void userEventDone();
    void userChanged();

    std::string directory_;
    std::string mask_ = "*.*";
    bool multiSelect_ = false;
    bool listsHidden_ = false;
    bool enterOpens_ = true;
    std::vector<std::string> names_;
    QPointer<DirectoryList> directoryList_;
    QPointer<FilterBox> filterBox_;
    int quiet_ = 0;     // program code is changing entries or highlights: no changed()
    int userDepth_ = 0; // inside a mouse or key event: one changed() at its end
    bool pending_ = false;
};

class FilterBox : public QComboBox, public FilterBoxView {
    Q_OBJECT

public:
    explicit FilterBox(QWidget* parent = nullptr);
    ~FilterBox() override;

    void setFileList(FileList* list);
    FileList* fileList() const { return fileList_; }

    // "name|mask|name|mask"; the first entry becomes the selected one.
    void setFilter(const std::string& filterList);

    // FilterBoxView.
    std::string FilterList() const override { return filter_; }
    int ItemIndex() const override { return currentIndex(); }
    void SetItemIndex(int index) override;
    std::string Mask() const override;

    // The box keeps its narrow size on the forms; its list opens wide enough for whole names.
    void showPopup() override;

signals:
    void filterChanged();

private:
    void userPicked(int index);

    std::string filter_;
    QPointer<FileList> fileList_;
};

// Links the four controls (any may be null).
void LinkFilePicker(FileList* fileList, DirectoryList* directoryList, DriveBox* driveBox,
                    FilterBox* filterBox);
// The engine's view of four controls.
FilePicker PickerOf(FileList* fileList, DirectoryList* directoryList, DriveBox* driveBox,
                    FilterBox* filterBox = nullptr);

// The program's file manager (the main window's, or a test's); null when there is none.
FileManager* ProgramFileManager();
void SetProgramFileManager(FileManager* manager);

// A tab's picker set up from its saved values: links the controls, attaches the menus of the
// program's file manager (so that double-clicking a file views it), selects the saved filter,
// moves to the saved directory and file, and runs the file list's change handling once.
void InitFilePicker(Engine& engine, FileList* fileList, DirectoryList* directoryList,
                    DriveBox* driveBox, FilterBox* filterBox, int filterIndex,
                    const std::string& directory, const std::string& fileName);
// The file list's directory and the bare name of its current entry, for the tab's settings.
void SaveFilePicker(const FileList* fileList, std::string& directory, std::string& fileName);

} // namespace qv
