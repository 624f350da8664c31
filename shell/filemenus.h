#pragma once
// The file manager menus of the main window: the file menu on the current file list, the
// directory menu on the current directory list and the drive menu on the current drive box. Their
// commands are the engine's (FileManager); this class gives the controls their menus, shortcuts
// and hints and answers the file manager's questions with the program's dialogs.
#include <QObject>

#include "engine/filemanager.h"

class QMenu;
class QWidget;

namespace qv {

class FileMenus : public QObject, public PickerHost {
    Q_OBJECT

public:
    // The program's file manager while it exists (ProgramFileManager()).
    FileMenus(Engine& engine, QWidget* owner);
    ~FileMenus() override;

    FileManager& manager() { return manager_; }

    // PickerHost.
    void AttachMenus(const FilePicker& picker) override;
    std::string ChooseOutputFile(const OutputFileQuestion& question) override;
    int EditAttributes(int attributes) override;
    std::string FindFile(const std::string& argument) override;

private:
    void openFile(const std::string& fileName);

    FileManager manager_;
};

} // namespace qv
