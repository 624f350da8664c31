#include "shell/filemenus.h"

#include <QWidget>

#include "dialogs/Attr.h"
#include "dialogs/Find.h"
#include "dialogs/Out.h"
#include "shell/filepicker.h"
#include "shell/text8.h"

#include <algorithm>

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

std::string FileMenus::ChooseOutputFile(const OutputFileQuestion& question) {
    OutputFileRequest request;
    request.caption = FromText8(question.caption);
    request.groupCaption = FromText8(question.groupCaption);
    request.okCaption = FromText8(question.okCaption);
    request.acceptExisting = question.acceptExisting;
    request.helpTopic = question.helpTopic;
    request.suggestion = FromText8(question.suggestion);
    if (auto* list = dynamic_cast<const FileList*>(question.fileList)) {
        if (FilterBox* filter = list->filterBox()) {
            request.filterList = FromText8(filter->FilterList());
            request.filterIndex = std::max(0, filter->ItemIndex());
        }
        request.owner = list->window();
    }
    if (request.filterList.isEmpty()) request.filterList = QStringLiteral("All files (*.*)|*.*");
    return ToText8(qv::ChooseOutputFile(request));
}

int FileMenus::EditAttributes(int attributes) {
    return qv::EditAttributes(attributes);
}

std::string FileMenus::FindFile(const std::string& argument) {
    return FindFileInteractive(argument);
}

void FileMenus::openFile(const std::string& fileName) {
    manager_.ViewFile(fileName);
}

} // namespace qv
