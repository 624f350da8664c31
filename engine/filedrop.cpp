#include "engine/filedrop.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>

namespace qv {

std::string DropFilesOnList(FileListView& list, const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths)
        if (plat::FileExists(path)) files.push_back(path);
    if (files.empty()) return "Error, no file was dropped.";
    const std::string directory = plat::ExtractFileDir(files.front());
    for (const std::string& file : files)
        if (!plat::SameText(plat::ExtractFileDir(file), directory))
            return "Error, files from more than one directory cannot be dropped together.";
    if (files.size() > 1 && !list.MultiSelect())
        return "Error, this file list takes one file at a time.";
    // Checked before the list moves, so that a refused drop changes nothing.
    for (const std::string& file : files) {
        const std::string name = plat::ExtractFileName(file);
        if (!plat::MatchesMask(name, list.Mask()))
            return "Error, " + name + " is not shown with the file list's filter.";
    }
    if (!plat::SameText(list.Directory(), directory) && !list.SetDirectory(directory))
        return "Error, cannot open directory " + directory + ".";

    std::vector<int> found;
    for (const std::string& file : files) {
        const int index = FindEntry(list, plat::ExtractFileName(file));
        if (index >= 0) found.push_back(index);
    }
    if (found.empty()) return "Error, no file was dropped.";
    // The focus goes to the first of them in list order, as a click with Shift leaves it.
    std::sort(found.begin(), found.end());
    // The dropped files replace whatever was highlighted, as a click does.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) list.SetSelected(i, false);
    list.SetItemIndex(found.front());
    for (size_t k = 1; k < found.size(); ++k)
        list.SetSelected(found[k], true);
    list.Changed();
    return {};
}

std::string DroppedBatchFile(const std::vector<std::string>& paths, std::string& error) {
    error.clear();
    if (paths.size() == 1 && plat::FileExists(paths.front()) &&
        plat::ToLower(plat::ExtractFileExt(paths.front())) == ".qbt")
        return paths.front();
    error = "Error, only one batch file (.qbt) can be dropped on the history.";
    return {};
}

} // namespace qv
