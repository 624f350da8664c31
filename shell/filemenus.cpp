#include "shell/filemenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>

#include "dialogs/Attr.h"
#include "dialogs/Find.h"
#include "dialogs/Out.h"
#include "widgets/filepicker.h"
#include "widgets/text8.h"

namespace qv {

namespace {

const char kKindProperty[] = "quarverFileMenuKind";

} // namespace

FileMenus::FileMenus(Engine& engine, QWidget* owner) : QObject(owner), manager_(engine, this) {
    setObjectName(QStringLiteral("filemenus"));
    SetProgramFileManager(&manager_);

    filemenu = new QMenu(owner);
    filemenu->setObjectName(QStringLiteral("filemenu"));
    QAction* view = addItem(filemenu, Kind::File, "filemenuplay", "&View", QKeySequence("Ctrl+V"),
                            &FileManager::FileView);
    filemenu->setDefaultAction(view);
    addItem(filemenu, Kind::File, "filemenucopy", "&Copy", QKeySequence("Ctrl+C"),
            &FileManager::FileCopy);
    addItem(filemenu, Kind::File, "filemenurename", "R&ename/Move", QKeySequence("Ctrl+E"),
            &FileManager::FileRename);
    addItem(filemenu, Kind::File, "filemenudelete", "&Delete", QKeySequence(Qt::Key_Delete),
            &FileManager::FileDelete);
    addItem(filemenu, Kind::File, "filemenuattr", "&Attributes", QKeySequence("Ctrl+A"),
            &FileManager::FileAttributes);
    addItem(filemenu, Kind::File, "filemenuinfo", "P&roperties", QKeySequence("Ctrl+R"),
            &FileManager::FileProperties);
    addItem(filemenu, Kind::File, "filemenulist", "Create a &list file", QKeySequence("Ctrl+L"),
            &FileManager::FileCreateList);
    filemenu->addSeparator()->setObjectName(QStringLiteral("filemenusep"));
    addItem(filemenu, Kind::File, "filemenuenter", "&Switch to a specific file",
            QKeySequence("Ctrl+S"), &FileManager::FileSwitch);
    addItem(filemenu, Kind::File, "findmenufind", "&Find a file", QKeySequence("Ctrl+F"),
            &FileManager::FileFind);
    addItem(filemenu, Kind::File, "filemenulast", "Recen&t files", QKeySequence("Ctrl+T"),
            &FileManager::FileRecent);

    dirmenu = new QMenu(owner);
    dirmenu->setObjectName(QStringLiteral("dirmenu"));
    addItem(dirmenu, Kind::Directory, "dirmenumake", "&Make new...", QKeySequence("Ctrl+M"),
            &FileManager::DirectoryMake);
    addItem(dirmenu, Kind::Directory, "dirmenurename", "R&ename", QKeySequence("Ctrl+E"),
            &FileManager::DirectoryRename);
    addItem(dirmenu, Kind::Directory, "dirmenuremove", "&Delete", QKeySequence(Qt::Key_Delete),
            &FileManager::DirectoryRemove);
    addItem(dirmenu, Kind::Directory, "dirmenuinfo", "P&roperties", QKeySequence("Ctrl+R"),
            &FileManager::DirectoryProperties);
    dirmenu->addSeparator()->setObjectName(QStringLiteral("dirmenusep"));
    addItem(dirmenu, Kind::Directory, "dirmenuenter", "&Switch to a specific directory",
            QKeySequence("Ctrl+S"), &FileManager::DirectorySwitch);
    addItem(dirmenu, Kind::Directory, "dirmenulast", "Recen&t directories", QKeySequence("Ctrl+T"),
            &FileManager::DirectoryRecent);

    drivemenu = new QMenu(owner);
    drivemenu->setObjectName(QStringLiteral("drivemenu"));
    addItem(drivemenu, Kind::Drive, "drivemenuinfo", "P&roperties", QKeySequence("Ctrl+R"),
            &FileManager::DriveProperties);
}

FileMenus::~FileMenus() {
    if (ProgramFileManager() == &manager_) SetProgramFileManager(nullptr);
    // The menus are the owner's children; without an owner they are ours to delete.
    if (!parent()) {
        delete filemenu;
        delete dirmenu;
        delete drivemenu;
    }
}

QAction* FileMenus::addItem(QMenu* menu, Kind kind, const char* name, const char* caption,
                            const QKeySequence& keys, void (FileManager::*command)()) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    // Active while a control that carries the menu has the focus (see AttachMenus).
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, kind, command] {
        takeControl(kind);
        (manager_.*command)();
    });
    return action;
}

void FileMenus::takeControl(Kind kind) {
    // From an open menu the control it was opened over is current already; from a shortcut the
    // focused control is the one meant.
    QWidget* control = popupControl_ ? popupControl_ : QApplication::focusWidget();
    switch (kind) {
    case Kind::File:
        if (auto* list = qobject_cast<FileList*>(control)) manager_.MakeCurrent(list);
        break;
    case Kind::Directory:
        if (auto* list = qobject_cast<DirectoryList*>(control)) manager_.MakeCurrent(list);
        break;
    case Kind::Drive:
        if (auto* box = qobject_cast<DriveBox*>(control)) manager_.MakeCurrent(box);
        break;
    }
}

void FileMenus::AttachMenus(const FilePicker& picker) {
    auto give = [this](QWidget* control, QMenu* menu, Kind kind, const char* hint) {
        control->setToolTip(QString::fromLatin1(hint));
        if (control->property(kKindProperty).isValid()) return; // has its menu already
        control->setProperty(kKindProperty, static_cast<int>(kind));
        control->addActions(menu->actions());
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, &FileMenus::showMenu);
    };
    if (auto* list = dynamic_cast<FileList*>(picker.fileList)) {
        give(list, filemenu, Kind::File, "Right click for file managment options.");
        connect(list, &FileList::opened, this, &FileMenus::openFile, Qt::UniqueConnection);
    }
    if (auto* list = dynamic_cast<DirectoryList*>(picker.directoryList))
        give(list, dirmenu, Kind::Directory, "Right click for directory managment options.");
    if (auto* box = dynamic_cast<DriveBox*>(picker.driveBox))
        give(box, drivemenu, Kind::Drive, "Right click for drive managment options.");
}

void FileMenus::showMenu(const QPoint& position) {
    auto* control = qobject_cast<QWidget*>(sender());
    if (!control) return;
    QMenu* menu = nullptr;
    switch (static_cast<Kind>(control->property(kKindProperty).toInt())) {
    case Kind::File:
        if (auto* list = qobject_cast<FileList*>(control)) {
            // A right click on an entry makes it the highlighted file, as a left click would.
            if (QListWidgetItem* item = list->itemAt(position)) {
                if (!item->isSelected()) list->setCurrentItem(item);
            }
            manager_.MakeCurrent(list);
        }
        menu = filemenu;
        break;
    case Kind::Directory:
        if (auto* list = qobject_cast<DirectoryList*>(control)) {
            if (QListWidgetItem* item = list->itemAt(position)) list->setCurrentItem(item);
            manager_.MakeCurrent(list);
        }
        menu = dirmenu;
        break;
    case Kind::Drive:
        if (auto* box = qobject_cast<DriveBox*>(control)) manager_.MakeCurrent(box);
        menu = drivemenu;
        break;
    }
    if (!menu) return;
    QWidget* viewport = control;
    if (auto* view = qobject_cast<QAbstractScrollArea*>(control)) viewport = view->viewport();
    popupControl_ = control;
    menu->exec(viewport->mapToGlobal(position));
    popupControl_ = nullptr;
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
