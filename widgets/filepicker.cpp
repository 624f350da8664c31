#include "widgets/filepicker.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "engine/engine.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "widgets/filedrop.h"
#include "widgets/text8.h"

namespace qv {

namespace {

FileManager* programFileManager = nullptr;

// "C:\" keeps its backslash, "C:\work\" loses it.
std::string PlainDirectory(const std::string& path) {
    if (path.size() > 3 && path.back() == '\\') return path.substr(0, path.size() - 1);
    return path;
}

// A directory as the pickers show it: expanded, without a final "\", the drive in upper case.
std::string NormalDirectory(const std::string& directory) {
    if (directory.empty()) return {};
    const std::string full = plat::FullPath(directory);
    if (full.empty()) return {};
    return PlainDirectory(full);
}

void Forget(const void* control) {
    if (programFileManager) programFileManager->Forget(control);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DriveBox

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
    updateDrives();
    const std::string here = plat::GetCurrentDir();
    if (!here.empty()) showDrive(here[0]);
    connect(this, &QComboBox::activated, this, &DriveBox::userPicked);
}

DriveBox::~DriveBox() {
    Forget(static_cast<DriveBoxView*>(this));
}

void DriveBox::setDirectoryList(DirectoryList* list) {
    directoryList_ = list;
    if (list && list->driveBox() != this) list->setDriveBox(this);
    if (list && !list->Directory().empty()) showDrive(list->Directory()[0]);
}

void DriveBox::updateDrives() {
    const char before = Drive();
    const QSignalBlocker block(this);
    clear();
    for (const auto& [letter, host] : plat::CurrentDriveMap()) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        addItem(QString(QLatin1Char(lower)) + QLatin1Char(':'), QVariant(int(letter)));
    }
    shown_ = -1;
    if (before) showDrive(before);
}

char DriveBox::Drive() const {
    if (currentIndex() < 0) return 0;
    return static_cast<char>(itemData(currentIndex()).toInt());
}

void DriveBox::showDrive(char drive) {
    const int letter = std::toupper(static_cast<unsigned char>(drive));
    const int index = findData(QVariant(letter));
    if (index < 0) return;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    shown_ = index;
}

bool DriveBox::SetDrive(char drive) {
    const int letter = std::toupper(static_cast<unsigned char>(drive));
    const int index = findData(QVariant(letter));
    if (index < 0) return false;
    if (index == shown_ && Drive() == letter) return true;
    if (directoryList_) {
        const std::string target = plat::DriveCurrentDir(static_cast<char>(letter));
        if (!directoryList_->SetDirectory(target)) {
            // The drive's current directory is gone: its root still opens.
            const std::string root = std::string(1, static_cast<char>(letter)) + ":\\";
            if (!directoryList_->SetDirectory(root)) return false;
        }
    }
    showDrive(static_cast<char>(letter));
    emit driveChanged();
    return true;
}

void DriveBox::userPicked(int index) {
    if (index == shown_) return;
    const char letter = static_cast<char>(itemData(index).toInt());
    const int before = shown_;
    {
        // SetDrive compares with the drive shown; put the old one back first.
        const QSignalBlocker block(this);
        setCurrentIndex(before);
    }
    if (!SetDrive(letter)) return;
    if (directoryList_ && directoryList_->fileList()) directoryList_->fileList()->userChanged();
}

// ---------------------------------------------------------------------------------------------
// DirectoryList

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    directory_ = PlainDirectory(plat::GetCurrentDir());
    fill();
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::openEntry);
}

DirectoryList::~DirectoryList() {
    Forget(static_cast<DirectoryListView*>(this));
}

void DirectoryList::setDriveBox(DriveBox* box) {
    driveBox_ = box;
    if (box && box->directoryList() != this) box->setDirectoryList(this);
}

void DirectoryList::setFileList(FileList* list) {
    fileList_ = list;
    if (list && list->directoryList() != this) list->setDirectoryList(this);
    if (list && !plat::SameText(list->Directory(), directory_)) list->showDirectory(directory_);
}

FileListView* DirectoryList::LinkedFileList() const {
    return fileList_.data();
}

bool DirectoryList::SetDirectory(const std::string& directory) {
    const std::string target = NormalDirectory(directory);
    if (target.empty() || !plat::DirectoryExists(target)) return false;
    // The directory the user looks at is the working directory, as the platform's own pickers
    // keep it: relative names typed elsewhere mean it.
    if (!plat::SetCurrentDir(target)) return false;
    directory_ = PlainDirectory(plat::GetCurrentDir());
    fill();
    if (driveBox_) driveBox_->showDrive(directory_[0]);
    if (fileList_) fileList_->showDirectory(directory_);
    emit directoryChanged();
    return true;
}

void DirectoryList::Update() {
    const int row = currentRow();
    const std::string highlighted = HighlightedDirectory();
    fill();
    if (!highlighted.empty()) {
        for (int i = 0; i < count(); ++i)
            if (plat::SameText(paths_[static_cast<size_t>(i)], highlighted)) {
                setCurrentRow(i);
                return;
            }
    }
    if (row >= 0 && row < count()) setCurrentRow(row);
}

void DirectoryList::fill() {
    const QSignalBlocker block(this);
    clear();
    paths_.clear();
    // The path from the root down: "C:\", "C:\work", "C:\work\clips".
    const std::string root = directory_.substr(0, 3);
    paths_.push_back(root);
    for (size_t at = 3; at < directory_.size();) {
        size_t slash = directory_.find('\\', at);
        if (slash == std::string::npos) slash = directory_.size();
        paths_.push_back(directory_.substr(0, slash));
        at = slash + 1;
    }
    depth_ = static_cast<int>(paths_.size());
    for (const plat::SearchRec& rec :
         plat::FindFiles(AddBackslash(directory_) + "*.*", plat::faDirectory)) {
        if (!(rec.attr & plat::faDirectory) || rec.name == "." || rec.name == "..") continue;
        paths_.push_back(AddBackslash(directory_) + rec.name);
    }
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(paths_.size()));
    for (size_t i = 0; i < paths_.size(); ++i) {
        const int indent = static_cast<int>(std::min<size_t>(i, static_cast<size_t>(depth_)));
        const std::string name = i == 0 ? plat::ToLower(root) : plat::ExtractFileName(paths_[i]);
        texts << QString(indent * 2, QLatin1Char(' ')) + FromText8(name);
    }
    addItems(texts);
    setCurrentRow(depth_ - 1);
}

std::string DirectoryList::EntryPath(int index) const {
    if (index < 0 || index >= static_cast<int>(paths_.size())) return {};
    return paths_[static_cast<size_t>(index)];
}

std::string DirectoryList::HighlightedDirectory() const {
    return EntryPath(currentRow());
}

bool DirectoryList::RootHighlighted() const {
    return currentRow() == 0;
}

void DirectoryList::openEntry(QListWidgetItem* item) {
    const std::string path = EntryPath(row(item));
    if (path.empty()) return;
    if (SetDirectory(path) && fileList_) fileList_->userChanged();
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && currentItem()) {
        openEntry(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// FileList

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    directory_ = PlainDirectory(plat::GetCurrentDir());
    fill(ReadFileNames(*this));
    connect(this, &QListWidget::itemSelectionChanged, this, &FileList::selectionMoved);
    connect(this, &QListWidget::currentRowChanged, this, &FileList::selectionMoved);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int index = row(item);
        if (index >= 0) emit opened(AddBackslash(directory_) + Entry(index));
    });
    AcceptFileDrops(this); // files dragged from other programs
}

FileList::~FileList() {
    Forget(static_cast<FileListView*>(this));
}

void FileList::setDirectoryList(DirectoryList* list) {
    directoryList_ = list;
    if (list && list->fileList() != this) list->setFileList(this);
}

void FileList::setFilterBox(FilterBox* box) {
    filterBox_ = box;
    if (box && box->fileList() != this) box->setFileList(this);
}

void FileList::setMultiSelect(bool multi) {
    multiSelect_ = multi;
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void FileList::setListsHiddenFiles(bool hidden) {
    if (listsHidden_ == hidden) return;
    listsHidden_ = hidden;
    reread();
}

void FileList::fill(const std::vector<std::string>& names) {
    ++quiet_;
    {
        const QSignalBlocker block(this);
        clear();
        names_ = names;
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(names_.size()));
        for (const std::string& name : names_)
            texts << FromText8(name);
        addItems(texts);
        setCurrentRow(-1);
    }
    --quiet_;
}

bool FileList::showDirectory(const std::string& directory) {
    const std::string target = NormalDirectory(directory);
    if (target.empty() || !plat::DirectoryExists(target)) return false;
    directory_ = target;
    fill(ReadFileNames(*this));
    return true;
}

void FileList::reread() {
    fill(ReadFileNames(*this));
}

void FileList::SetMask(const std::string& mask) {
    mask_ = mask.empty() ? "*.*" : mask;
    reread();
}

bool FileList::SetDirectory(const std::string& directory) {
    if (directoryList_) return directoryList_->SetDirectory(directory);
    if (!plat::SetCurrentDir(NormalDirectory(directory))) return false;
    return showDirectory(directory);
}

std::string FileList::Entry(int index) const {
    if (index < 0 || index >= Count()) return {};
    return names_[static_cast<size_t>(index)];
}

int FileList::ItemIndex() const {
    return currentRow();
}

void FileList::SetItemIndex(int index) {
    ++quiet_;
    if (index < 0 || index >= Count()) {
        setCurrentRow(-1);
        if (!multiSelect_) clearSelection();
    } else {
        // Program code that makes an entry current highlights it as well, so that the tab's
        // action is ready; the user's other highlights stay.
        setCurrentRow(index, multiSelect_ ? QItemSelectionModel::Select
                                          : QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(index));
    }
    --quiet_;
}

bool FileList::Selected(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry && entry->isSelected();
}

void FileList::SetSelected(int index, bool selected) {
    QListWidgetItem* entry = item(index);
    if (!entry) return;
    ++quiet_;
    entry->setSelected(selected);
    --quiet_;
}

void FileList::InsertEntry(int index, const std::string& name) {
    index = std::clamp(index, 0, Count());
    ++quiet_;
    names_.insert(names_.begin() + index, name);
    insertItem(index, FromText8(name));
    --quiet_;
}

void FileList::RemoveEntry(int index) {
    if (index < 0 || index >= Count()) return;
    ++quiet_;
    names_.erase(names_.begin() + index);
    delete takeItem(index);
    --quiet_;
}

void FileList::Changed() {
    pending_ = false;
    emit changed();
}

void FileList::selectionMoved() {
    if (quiet_ > 0) return;
    pending_ = true;
    if (userDepth_ == 0) Changed();
}

void FileList::userEventDone() {
    if (--userDepth_ == 0 && pending_) Changed();
}

void FileList::userChanged() {
    Changed();
}

void FileList::keyboardSearch(const QString& search) {
    // One letter jumps to the next name that starts with it, wrapping round; letters typed in a
    // row do not build up a prefix.
    if (search.isEmpty() || Count() == 0) return;
    const QString letter = search.right(1).toLower();
    const int start = currentRow();
    for (int step = 1; step <= Count(); ++step) {
        const int index = (std::max(start, -1) + step) % Count();
        if (item(index)->text().toLower().startsWith(letter)) {
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            scrollToItem(item(index));
            return;
        }
    }
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (!enterOpens_) {
            event->ignore();
            return;
        }
        const std::string name = HighlightedFile(*this);
        if (!name.empty()) emit opened(name);
        return;
    }
    ++userDepth_;
    QListWidget::keyPressEvent(event);
    userEventDone();
}

void FileList::mousePressEvent(QMouseEvent* event) {
    ++userDepth_;
    QListWidget::mousePressEvent(event);
    userEventDone();
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
    ++userDepth_;
    QListWidget::mouseReleaseEvent(event);
    userEventDone();
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    ++userDepth_;
    QListWidget::mouseMoveEvent(event);
    userEventDone();
}

// ---------------------------------------------------------------------------------------------
// FilterBox

FilterBox::FilterBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, &FilterBox::userPicked);
}

FilterBox::~FilterBox() {
    Forget(static_cast<FilterBoxView*>(this));
}

void FilterBox::setFileList(FileList* list) {
    fileList_ = list;
    if (list && list->filterBox() != this) list->setFilterBox(this);
}

void FilterBox::setFilter(const std::string& filterList) {
    filter_ = filterList;
    const QSignalBlocker block(this);
    clear();
    const QStringList parts = FromText8(filterList).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        addItem(parts[i]);
    if (count() > 0) setCurrentIndex(0);
}

void FilterBox::showPopup() {
    // Measured now, with the font and item painter the list is shown with: entries as drawn (a
    // menu-like list keeps room for its check mark), the scroll bar when not all of them fit,
    // and the frame.
    QAbstractItemView* list = view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 4;
    if (count() > maxVisibleItems()) width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}

void FilterBox::SetItemIndex(int index) {
    if (index < 0 || index >= count()) return;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

std::string FilterBox::Mask() const {
    const std::string mask = FilterMask(filter_, currentIndex());
    return mask.empty() ? "*.*" : mask;
}

void FilterBox::userPicked(int index) {
    SetItemIndex(index);
    if (fileList_) {
        fileList_->SetMask(Mask());
        fileList_->userChanged();
    }
    emit filterChanged();
}

// ---------------------------------------------------------------------------------------------

void LinkFilePicker(FileList* fileList, DirectoryList* directoryList, DriveBox* driveBox,
                    FilterBox* filterBox) {
    if (directoryList && driveBox) directoryList->setDriveBox(driveBox);
    if (fileList && directoryList) directoryList->setFileList(fileList);
    if (fileList && filterBox) fileList->setFilterBox(filterBox);
}

FilePicker PickerOf(FileList* fileList, DirectoryList* directoryList, DriveBox* driveBox,
                    FilterBox* filterBox) {
    FilePicker picker;
    picker.fileList = fileList;
    picker.directoryList = directoryList;
    picker.driveBox = driveBox;
    picker.filterBox = filterBox;
    return picker;
}

FileManager* ProgramFileManager() {
    return programFileManager;
}

void SetProgramFileManager(FileManager* manager) {
    programFileManager = manager;
}

void InitFilePicker(Engine& engine, FileList* fileList, DirectoryList* directoryList,
                    DriveBox* driveBox, FilterBox* filterBox, int filterIndex,
                    const std::string& directory, const std::string& fileName) {
    LinkFilePicker(fileList, directoryList, driveBox, filterBox);
    const FilePicker picker = PickerOf(fileList, directoryList, driveBox, filterBox);
    if (programFileManager && &programFileManager->engine() == &engine) {
        qv::InitFilePicker(*programFileManager, picker, filterIndex, directory, fileName);
    } else {
        FileManager local(engine);
        qv::InitFilePicker(local, picker, filterIndex, directory, fileName);
    }
}

void SaveFilePicker(const FileList* fileList, std::string& directory, std::string& fileName) {
    if (!fileList) return;
    const SavedPicker saved = qv::SaveFilePicker(*fileList);
    directory = saved.directory;
    fileName = saved.fileName;
}

} // namespace qv
