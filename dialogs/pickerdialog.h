#pragma once
// What the output and open file dialogs do around their modal run: the arrow cursor, the tools'
// reports (NotifyWindow) and the file manager menus (CurrentPicker) belong to the dialog while it
// is open and go back to their owners when it closes.
#include <QString>

#include <string>

#include "engine/filemanager.h"
#include "platform/report.h"

class QWidget;

namespace qv {

class DirectoryList;
class DriveBox;
class FileList;
class FilterBox;

// The four linked controls of a file dialog's picker, made inside its group box: the file and
// directory lists side by side with their top at `top`, the filter and drive boxes below them.
// Their names are `prefix` + "file", "dir", "filter" and "drive".
struct DialogPickerControls {
    FileList* file;
    DirectoryList* dir;
    FilterBox* filter;
    DriveBox* drive;
};
DialogPickerControls MakeDialogPicker(QWidget* group, const QString& prefix, int top);

class PickerDialogScope {
public:
    // `fileList` is refreshed when a tool started from the dialog reports back.
    PickerDialogScope(const FilePicker& picker, FileList* fileList);
    ~PickerDialogScope();
    PickerDialogScope(const PickerDialogScope&) = delete;
    PickerDialogScope& operator=(const PickerDialogScope&) = delete;

private:
    FilePicker savedPicker_;
    bool hadManager_ = false;
    plat::WindowHandle savedNotify_ = 0;
    plat::WindowHandle handle_ = 0;
};

} // namespace qv
