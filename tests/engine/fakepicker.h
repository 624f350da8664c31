/*
 * Test doubles for the picker views. They hold their state in public fields that tests set and
 * read. A directory list with a linked file list passes each directory it accepts on to that list.
 * The file list then refills its names through qv::ReadFileNames, which drops focus and selection.
 * Selection is kept by name, so each index-based call looks the name up with at() and throws
 * std::out_of_range for a bad index. The host keeps every request the file manager makes and
 * returns a preset answer.
 */
#pragma once
// A file picker made of plain values on the real (temporary) disk: the file list reads its
// directory through the platform layer as the real one does, and records every call of its
// change handling together with the FileListBusy value it saw.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/filemanager.h"
#include "engine/picker.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace qvtest {

class FakeFileList : public qv::FileListView {
public:
    // multi decides whether focusing an entry adds to the selection or replaces it. The engine is
    // held by reference, so it must outlive the list.
    explicit FakeFileList(qv::Engine& engine, bool multi = false)
        : engine_(engine), multi_(multi) {}

    std::string Directory() const override { return directory; }
    std::string Mask() const override { return mask; }
    void SetMask(const std::string& m) override {
        mask = m;
        // Rereading at once keeps the names in step with the new mask, at the cost of losing focus
        // and selection.
        Reread();
    }
    bool MultiSelect() const override { return multi_; }
    bool ListsHiddenFiles() const override { return hidden; }
    int Count() const override { return static_cast<int>(names.size()); }
    std::string Entry(int index) const override { return names.at(static_cast<size_t>(index)); }
    int ItemIndex() const override { return focused; }
    // In single-select mode the new focus replaces the whole selection; in multi-select mode it is
    // added. A negative index only unfocuses, and in single mode it also empties the selection.
    void SetItemIndex(int index) override {
        focused = index;
        if (!multi_) selected.clear();
        if (index >= 0) selected.insert(names.at(static_cast<size_t>(index)));
    }
    // The lookup goes by name, so two listed entries with the same name would share one selection
    // mark.
    bool Selected(int index) const override {
        return selected.count(names.at(static_cast<size_t>(index))) > 0;
    }
    void SetSelected(int index, bool on) override {
        const std::string& name = names.at(static_cast<size_t>(index));
        if (on)
            selected.insert(name);
        else
            selected.erase(name);
    }
    // Focus follows its entry when something is inserted at or before it: with focus 2, inserting
    // at 1 moves it to 3. An unfocused -1 stays -1. Selection is by name, so it needs no shifting.
    void InsertEntry(int index, const std::string& name) override {
        names.insert(names.begin() + index, name);
        if (focused >= index) ++focused;
    }
    void RemoveEntry(int index) override {
        // The name must be taken from the selection before the erase below, while names.at(index)
        // still refers to it.
        selected.erase(names.at(static_cast<size_t>(index)));
        names.erase(names.begin() + index);
        // Removing the focused entry leaves nothing focused. Entries after it move up one place,
        // so a focus of 4 becomes 3 when entry 1 goes.
        if (focused == index)
            focused = -1;
        else if (focused > index)
            --focused;
    }
    bool SetDirectory(const std::string& dir) override {
        // The path is made full and passed through qv::RemoveBackslash. An empty result or a
        // directory that does not exist returns false and leaves the current directory and names
        // untouched.
        const std::string full = qv::RemoveBackslash(plat::FullPath(dir));
        if (full.empty() || !plat::DirectoryExists(full)) return false;
        directory = full;
        Reread();
        return true;
    }
    // Only the busy value is kept, one element per call. Tests compare the vector to see how often
    // the change handling ran and whether it ran while busy.
    void Changed() override { changes.push_back(engine_.FileListBusy); }

    void Reread() {
        // Focus and selection are reset after the reread because the old ones may name entries
        // that are no longer listed.
        names = qv::ReadFileNames(*this);
        focused = -1;
        selected.clear();
    }
    // Highlights entries by name as a user would (the first one focused).
    void Highlight(const std::vector<std::string>& which) {
        selected.clear();
        selected.insert(which.begin(), which.end());
        focused = which.empty() ? -1 : qv::FindEntry(*this, which.front());
    }
    // The result follows list order, not the sorted order of the set. Selected names that are no
    // longer listed are left out.
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> out;
        for (const std::string& name : names)
            if (selected.count(name)) out.push_back(name);
        return out;
    }
    // Nothing focused gives an empty name instead of an out_of_range throw from Entry(-1).
    std::string FocusedName() const { return focused < 0 ? "" : Entry(focused); }

    std::string directory = "C:\\";
    std::string mask = "*.*";
    bool hidden = false;
    std::vector<std::string> names;
    std::set<std::string> selected;
    int focused = -1;
    std::vector<int> changes; // FileListBusy at each run of the change handling

private:
    qv::Engine& engine_;
    bool multi_;
};

class FakeDirectoryList : public qv::DirectoryListView {
public:
    // list may be null; then SetDirectory changes only this view.
    explicit FakeDirectoryList(FakeFileList* list) : list_(list) {}
    std::string Directory() const override { return directory; }
    bool SetDirectory(const std::string& dir) override {
        // The same normalisation as the file list is used. An accepted directory also becomes the
        // highlighted one and is handed to the linked list; the list's own result is not checked.
        const std::string full = qv::RemoveBackslash(plat::FullPath(dir));
        if (full.empty() || !plat::DirectoryExists(full)) return false;
        directory = full;
        highlighted = full;
        if (list_) list_->SetDirectory(full);
        return true;
    }
    std::string HighlightedDirectory() const override { return highlighted; }
    bool RootHighlighted() const override { return highlighted.size() == 3; }
    // Only counts calls, so tests can check how many refreshes were asked for.
    void Update() override { ++updates; }
    qv::FileListView* LinkedFileList() const override { return list_; }

    std::string directory = "C:\\";
    std::string highlighted = "C:\\";
    int updates = 0;

private:
    FakeFileList* list_;
};

class FakeDriveBox : public qv::DriveBoxView {
public:
    char Drive() const override { return drive; }
    bool SetDrive(char letter) override {
        // The letter is upper-cased first, so 'd' is accepted as 'D'. A letter missing from
        // plat::CurrentDriveMap() returns false and keeps the old drive.
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        if (!plat::CurrentDriveMap().count(letter)) return false;
        drive = letter;
        return true;
    }
    char drive = 'C';
};

class FakeFilterBox : public qv::FilterBoxView {
public:
    std::string FilterList() const override { return filter; }
    int ItemIndex() const override { return index; }
    void SetItemIndex(int i) override {
        // An index outside 0 to FilterCount(filter)-1 is ignored and the previous index stays.
        if (i >= 0 && i < qv::FilterCount(filter)) index = i;
    }
    std::string Mask() const override {
        // If the chosen entry yields no mask, everything is matched with "*.*".
        const std::string m = qv::FilterMask(filter, index);
        return m.empty() ? "*.*" : m;
    }
    // The default list has two entries, so valid indices are 0 and 1.
    std::string filter = "Videos (*.avi)|*.avi|All files (*.*)|*.*";
    int index = 0;
};

// Records what the file manager asked of the windows.
class FakePickerHost : public qv::PickerHost {
public:
    void AttachMenus(const qv::FilePicker& picker) override { attached.push_back(picker); }
    std::string ChooseOutputFile(const qv::OutputFileQuestion& question) override {
        questions.push_back(question);
        return outputAnswer;
    }
    int EditAttributes(int attributes) override {
        attributesShown.push_back(attributes);
        // With attributesAnswer below zero, the dialog behaves as if accepted unchanged and
        // returns its input.
        return attributesAnswer < 0 ? attributes : attributesAnswer;
    }
    std::string FindFile(const std::string& argument) override {
        findArguments.push_back(argument);
        return foundFile;
    }

    std::vector<qv::FilePicker> attached;
    std::vector<qv::OutputFileQuestion> questions;
    std::string outputAnswer; // what the output dialog answers (empty: cancelled)
    std::vector<int> attributesShown;
    int attributesAnswer = -1; // -1: the byte unchanged
    std::vector<std::string> findArguments;
    std::string foundFile;
};

} // namespace qvtest
