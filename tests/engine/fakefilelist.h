#pragma once
// A file list without a window: a directory, its visible entries in list order, their highlight
// and the focused entry. Refreshing and moving read the directory from disk, as the real list does.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/picker.h"
#include "engine/textutil.h"

namespace qvtest {

class EntryList : public qv::FileListView {
public:
    EntryList(std::string directory, std::vector<std::string> entries, bool multi = true)
        : directory_(std::move(directory)), entries_(std::move(entries)), multi_(multi),
          selected_(entries_.size(), false) {}

    // Highlights the named entries and focuses the first of them.
    void Highlight(const std::vector<std::string>& names) {
        std::fill(selected_.begin(), selected_.end(), false);
        focused_ = -1;
        for (const std::string& name : names) {
            const int i = qv::FindEntry(*this, name);
            selected_[i] = true;
            if (focused_ < 0) focused_ = i;
        }
    }
    std::vector<std::string> HighlightedNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < Count(); ++i)
            if (selected_[i]) names.push_back(entries_[i]);
        return names;
    }
    int changes = 0;

    std::string Directory() const override { return directory_; }
    std::string Mask() const override { return mask_; }
    void SetMask(const std::string& mask) override { mask_ = mask; }
    bool MultiSelect() const override { return multi_; }
    bool ListsHiddenFiles() const override { return false; }
    int Count() const override { return static_cast<int>(entries_.size()); }
    std::string Entry(int index) const override { return entries_[index]; }
    int ItemIndex() const override { return focused_; }
    void SetItemIndex(int index) override {
        focused_ = index;
        if (index >= 0) selected_[index] = true;
    }
    bool Selected(int index) const override { return selected_[index]; }
    void SetSelected(int index, bool selected) override { selected_[index] = selected; }
    void InsertEntry(int index, const std::string& name) override {
        entries_.insert(entries_.begin() + index, name);
        selected_.insert(selected_.begin() + index, false);
        if (focused_ >= index) ++focused_;
    }
    void RemoveEntry(int index) override {
        entries_.erase(entries_.begin() + index);
        selected_.erase(selected_.begin() + index);
        if (focused_ > index || focused_ >= Count()) --focused_;
    }
    bool SetDirectory(const std::string& directory) override {
        directory_ = directory;
        entries_ = qv::ReadFileNames(*this);
        selected_.assign(entries_.size(), false);
        focused_ = -1;
        return true;
    }
    void Changed() override { ++changes; }

private:
    std::string directory_;
    std::vector<std::string> entries_;
    bool multi_;
    std::vector<bool> selected_;
    int focused_ = -1;
    std::string mask_ = "*.*";
};

} // namespace qvtest
