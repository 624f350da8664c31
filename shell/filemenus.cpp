#include "shell/filemenus.h"

#include <QWidget>

#include "shell/filepicker.h"

namespace qv {

FileMenus::FileMenus(Engine& engine, QWidget* owner) : QObject(owner), manager_(engine, this) {
    SetProgramFileManager(&manager_);
}

FileMenus::~FileMenus() {
    if (ProgramFileManager() == &manager_) SetProgramFileManager(nullptr);
}

void FileMenus::AttachMenus(const FilePicker& picker) {
    if (auto* list = dynamic_cast<FileList*>(picker.fileList)) {
        list->setToolTip(QStringLiteral("Right click for file managment options."));
        connect(list, &FileList::opened, this, &FileMenus::openFile, Qt::UniqueConnection);
    }
    if (auto* list = dynamic_cast<DirectoryList*>(picker.directoryList))
        list->setToolTip(QStringLiteral("Right click for directory managment options."));
    if (auto* box = dynamic_cast<DriveBox*>(picker.driveBox))
        box->setToolTip(QStringLiteral("Right click for drive managment options."));
}

void FileMenus::openFile(const std::string& fileName) {
    manager_.ViewFile(fileName);
}

} // namespace qv
