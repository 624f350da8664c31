/*
 * Works on any FileListView: reads which entries are highlighted, finds an entry by name and
 * refreshes the list against its directory. RefreshFileList reads the directory through
 * ReadFileNames and merges the result into the shown list in one pass, with NameLess as the shared
 * order, then restores the focus. It raises engine.FileListBusy and shows the busy cursor around
 * that work, and calls Changed only after the counter is lowered.
 */
#include "engine/picker.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace qv {

namespace {

std::string FullName(const FileListView& list, int index) {
    return AddBackslash(list.Directory()) + list.Entry(index);
}

// The directory search's order: lower-cased names, ties in the spelling on disk.
bool NameLess(const std::string& a, const std::string& b) {
    const std::string la = plat::ToLower(a), lb = plat::ToLower(b);
    // Names that differ only in case are ordered by their bytes, so the merge sees one fixed
    // order.
    return la != lb ? la < lb : a < b;
}

} // namespace

std::string HighlightedFile(const FileListView& list) {
    const int index = list.ItemIndex();
    // No focus, or a focused entry that is not selected, gives an empty name.
    if (index < 0 || index >= list.Count() || !list.Selected(index)) return {};
    return FullName(list, index);
}

std::vector<std::string> HighlightedFiles(const FileListView& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) names.push_back(FullName(list, i));
    return names;
}

int FindEntry(const FileListView& list, const std::string& name) {
    const std::string wanted = plat::ToLower(name);
    for (int i = 0; i < list.Count(); ++i)
        if (plat::ToLower(list.Entry(i)) == wanted) return i;
    return -1;
}

std::vector<std::string> ReadFileNames(const FileListView& list) {
    uint32_t attributes = plat::faReadOnly | plat::faArchive;
    if (list.ListsHiddenFiles()) attributes |= plat::faHidden | plat::faSysFile;
    std::vector<std::string> names;
    for (const plat::SearchRec& rec :
         plat::FindFiles(AddBackslash(list.Directory()) + "*.*", attributes)) {
        // Directories are skipped, and an empty mask counts as "*.*".
        if (rec.attr & plat::faDirectory) continue;
        if (!plat::MatchesMask(rec.name, list.Mask().empty() ? "*.*" : list.Mask())) continue;
        names.push_back(rec.name);
    }
    return names;
}

void RefreshFileList(Engine& engine, FileListView& list, const std::string& name) {
    engine.ui().SetBusyCursor(true);
    ++engine.FileListBusy;

    const int focused = list.ItemIndex();
    std::string target;
    if (!name.empty()) {
        const std::string dir = plat::ExtractFilePath(name);
        // A bare name is taken as it is. A full name counts only when its directory is the list's,
        // compared without case; otherwise the focused entry is the target.
        if (dir.empty())
            target = name;
        else if (plat::SameText(AddBackslash(dir), AddBackslash(list.Directory())))
            target = plat::ExtractFileName(name);
    }
    if (target.empty() && focused >= 0 && focused < list.Count()) target = list.Entry(focused);

    // SetItemIndex below selects the new focus, so the old focused entry is deselected first and
    // does not stay highlighted beside it.
    if (list.MultiSelect() && focused >= 0 && focused < list.Count())
        list.SetSelected(focused, false);

    // Merge the fresh read into the visible list: both are in name order, so one pass inserts what
    // is new and removes what is gone, and every entry present in both keeps its highlight.
    const std::vector<std::string> fresh = ReadFileNames(list);
    int i = 0;
    for (const std::string& entry : fresh) {
        // Shown entries ordering before the next fresh name are no longer on disk.
        while (i < list.Count() && NameLess(list.Entry(i), entry))
            list.RemoveEntry(i);
        if (i < list.Count() && list.Entry(i) == entry) {
            ++i;
            continue;
        }
        list.InsertEntry(i, entry);
        ++i;
    }
    while (i < list.Count())
        list.RemoveEntry(i);

    int position = target.empty() ? -1 : FindEntry(list, target);
    // A target that is gone falls back to the focused position, clamped to the last entry: with 5
    // entries left and focus 7, entry 4 is highlighted.
    if (position < 0) position = focused;
    if (position >= 0 && list.Count() > 0)
        list.SetItemIndex(std::min(position, list.Count() - 1));
    else
        list.SetItemIndex(-1);

    // Lowered before Changed, because the owner's handler returns at once while the counter is
    // above zero.
    --engine.FileListBusy;
    list.Changed();
    engine.ui().SetBusyCursor(false);
}

} // namespace qv
