#include "dialogs/pickerdialog.h"

#include <QApplication>
#include <QPointer>

#include "engine/engine.h"
#include "widgets/filepicker.h"
#include "widgets/host.h"

namespace qv {

DialogPickerControls MakeDialogPicker(QWidget* group, const QString& prefix, int top) {
    DialogPickerControls c;
    c.file = new FileList(group);
    c.file->setObjectName(prefix + QStringLiteral("file"));
    c.file->setGeometry(8, top, 105, 140);
    c.file->setEnterOpens(false);
    c.dir = new DirectoryList(group);
    c.dir->setObjectName(prefix + QStringLiteral("dir"));
    c.dir->setGeometry(118, top, 107, 140);
    c.filter = new FilterBox(group);
    c.filter->setObjectName(prefix + QStringLiteral("filter"));
    c.filter->setGeometry(8, top + 146, 105, 24);
    c.drive = new DriveBox(group);
    c.drive->setObjectName(prefix + QStringLiteral("drive"));
    c.drive->setGeometry(118, top + 146, 107, 24);
    LinkFilePicker(c.file, c.dir, c.drive, c.filter);
    return c;
}

PickerDialogScope::PickerDialogScope(const FilePicker& picker, FileList* fileList) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    FileManager* manager = ProgramFileManager();
    if (!manager) return;
    hadManager_ = true;
    savedPicker_ = manager->CurrentPicker();
    manager->AttachFileMenus(picker);

    Engine& engine = manager->engine();
    savedNotify_ = engine.NotifyWindow;
    if (WindowHost* main = MainHost(); main && &main->engine() == &engine) {
        QPointer<FileList> list = fileList;
        handle_ =
            main->reportServer().RegisterWindow([list, &engine](const plat::ReportRecord& record) {
                WindowHost* top = MainHost();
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
                if (WindowHost* main = MainHost()) main->reportServer().UnregisterWindow(handle_);
        }
    }
    QApplication::restoreOverrideCursor();
}

} // namespace qv
