#pragma once
// The file manager menus of the main window: the file menu on the current file list, the
// directory menu on the current directory list and the drive menu on the current drive box. Their
// commands are the engine's (FileManager); this class gives the controls their menus, shortcuts
// and hints and answers the file manager's questions with the program's dialogs.
//
// A shortcut acts while one of a picker's controls has the focus, whether or not its menu was
// ever opened; the focused control is then the one the command acts on.
#include <QObject>

#include <functional>

#include "engine/filemanager.h"

class QAction;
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

    QMenu* filemenu = nullptr;
    QMenu* dirmenu = nullptr;
    QMenu* drivemenu = nullptr;

    // PickerHost.
    void AttachMenus(const FilePicker& picker) override;
    std::string ChooseOutputFile(const OutputFileQuestion& question) override;
    int EditAttributes(int attributes) override;
    std::string FindFile(const std::string& argument) override;

private:
    enum class Kind { File, Directory, Drive };
    QAction* addItem(QMenu* menu, Kind kind, const char* name, const char* caption,
                     const QKeySequence& keys, void (FileManager::*command)());
    void openFile(const std::string& fileName);
    void showMenu(const QPoint& position);
    // Before a command: the control it acts on becomes current.
    void takeControl(Kind kind);

    FileManager manager_;
    QWidget* popupControl_ = nullptr; // the control a menu is open over
};

} // namespace qv
