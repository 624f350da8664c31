#pragma once
// Files dropped onto a file list from another program: the list moves to their directory and
// highlights them, and the list's owner handles the change as it does a click.
#include "engine/picker.h"

#include <string>
#include <vector>

namespace qv {

// Applies a drop of program paths to a file list. Returns empty when the files are highlighted,
// else the error box text ("Error, " + what), and then the list is left as it was:
// - nothing that is a file (only directories, or names that do not exist);
// - files from more than one directory;
// - several files on a list that highlights one at a time;
// - a file the list's mask does not show;
// - a directory that cannot be opened.
// Directories dropped together with files are passed over.
std::string DropFilesOnList(FileListView& list, const std::vector<std::string>& paths);

// A drop on the Command tab's history: the one batch file to run, or the error box text in
// `error`.
std::string DroppedBatchFile(const std::vector<std::string>& paths, std::string& error);

} // namespace qv
