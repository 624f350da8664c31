#pragma once
// A file picker's file list as the engine sees it. The windows' file list implements it; tests
// implement it with a plain vector. Everything the engine does to a file list (refreshing it in
// place, moving it to another directory, highlighting entries, reading the highlighted files for a
// tool command) goes through this interface, so those rules are tested without a widget.
//
// Names are program paths ("C:\work\clip.avi") and the program's 8-bit text.
#include <string>
#include <vector>

namespace qv {

class Engine;

class FileListView {
public:
    virtual ~FileListView() = default;

    // The directory shown: a full program path without a final "\" (a drive root keeps its "\").
    virtual std::string Directory() const = 0;
    // The list's mask: DOS wildcards, several joined by ";".
    virtual std::string Mask() const = 0;
    virtual void SetMask(const std::string& mask) = 0;
    // Whether several entries can be highlighted at once.
    virtual bool MultiSelect() const = 0;
    // Whether hidden and system files are listed too (the output file dialog's list).
    virtual bool ListsHiddenFiles() const = 0;

    // The entries as shown, bare names in the spelling on disk, in name order.
    virtual int Count() const = 0;
    virtual std::string Entry(int index) const = 0;
    // The focused entry, -1 when there is none.
    virtual int ItemIndex() const = 0;
    // Makes an entry the focused one and selects it, as program code highlights a file (-1: no
    // focused entry). Selection changes made here do not run the change handling.
    virtual void SetItemIndex(int index) = 0;
    virtual bool Selected(int index) const = 0;
    virtual void SetSelected(int index, bool selected) = 0;
    // Edits of the entries that leave all other entries (and their highlight) untouched.
    virtual void InsertEntry(int index, const std::string& name) = 0;
    virtual void RemoveEntry(int index) = 0;

    // Shows another directory (its drive and directory list follow); false, and nothing changed,
    // when it cannot be opened.
    virtual bool SetDirectory(const std::string& directory) = 0;
    // Runs the owner's handling of a change of the highlighted files once, as a user change would
    // (the owner's handler itself returns at once while FileListBusy is above zero).
    virtual void Changed() = 0;
};

// The highlighted file: the full name of the focused entry when it is selected; empty otherwise.
std::string HighlightedFile(const FileListView& list);
// The full names of all selected entries, in list order.
std::vector<std::string> HighlightedFiles(const FileListView& list);
// Index of the first entry equal to the name without regard to case, or -1.
int FindEntry(const FileListView& list, const std::string& name);
// The bare names a fresh read of the list's directory with its mask would show, in name order.
std::vector<std::string> ReadFileNames(const FileListView& list);

// Brings the list up to date with its directory in place, keeping the user's other highlights,
// and highlights `name` (bare, or full in the list's directory) or else the entry at the focused
// position. Raises engine.FileListBusy while it works and runs the change handling once after.
void RefreshFileList(Engine& engine, FileListView& list, const std::string& name);

} // namespace qv
