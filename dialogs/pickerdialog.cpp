#include "dialogs/pickerdialog.h"

#include <QApplication>
#include <QPointer>

#include "engine/engine.h"
#include "shell/filepicker.h"
#include "shell/topwin.h"

namespace qv {

PickerDialogScope::PickerDialogScope(const FilePicker& picker, FileList* fileList) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    FileManager* manager = ProgramFileManager();
    if (!manager) return;
    hadManager_ = true;
    savedPicker_ = manager->CurrentPicker();
    manager->AttachFileMenus(picker);

    Engine& engine = manager->engine();
    savedNotify_ = engine.NotifyWindow;
    if (Ttopwin* main = MainWindow(); main && &main->engine() == &engine) {
        QPointer<FileList> list = fileList;
        handle_ =
            main->reportServer().RegisterWindow([list, &engine](const plat::ReportRecord& record) {
                Ttopwin* top = MainWindow();
                const int answer = top ? top->HandleReport(record) : 0;
                // What the tool wrote shows up in the dialog's own list.
                if (list) RefreshFileList(engine, *list, {});
                return answer;
            });
        engine.NotifyWindow = handle_;
    }
}

PickerDialogScope::~PickerDialogScope() {
    if (hadManager_) {
        if (FileManager* manager = ProgramFileManager()) {
            manager->SetCurrentPicker(savedPicker_);
            manager->engine().NotifyWindow = savedNotify_;
            if (handle_)
                if (Ttopwin* main = MainWindow()) main->reportServer().UnregisterWindow(handle_);
        }
    }
    QApplication::restoreOverrideCursor();
}

} // namespace qv
