#pragma once
// What the tool tabs share on the window side: the output name proposal put into a tab's output
// field. The rules themselves live in engine/tabshared.h and engine/selection.h.
#include <string>

class QLineEdit;

namespace qv {

class FileListView;

// Proposes the output name for the file list's current entry (DeriveOutputName with the program's
// PlatformKind) and puts it into `output`; `basedOn` is the tab's "OutputBasedOn", read and
// replaced. Tabs call it from their file list's change handler while FileListBusy is zero and at
// least one file is highlighted.
void SuggestOutputName(const FileListView& list, std::string& basedOn, QLineEdit* output,
                       const std::string& extension, const std::string& prefix);

// The full name of the list's current entry (highlighted or not); empty when there is none.
std::string CurrentFileName(const FileListView& list);

} // namespace qv
