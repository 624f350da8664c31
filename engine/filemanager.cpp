#include "engine/filemanager.h"

#include "engine/engine.h"
#include "engine/switches.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cctype>
#include <optional>

namespace qv {

namespace {

std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

} // namespace

std::string FilterMask(const std::string& filterList, int index) {
    if (filterList.empty() || index < 0) return {};
    const std::vector<std::string> parts = SplitBars(filterList);
    const size_t at = static_cast<size_t>(index) * 2 + 1;
    return at < parts.size() ? parts[at] : std::string();
}

int FilterCount(const std::string& filterList) {
    if (filterList.empty()) return 0;
    return static_cast<int>(SplitBars(filterList).size() / 2);
}

void FileManager::Forget(const void* control) {
    if (current_.fileList == control) current_.fileList = nullptr;
    if (current_.directoryList == control) current_.directoryList = nullptr;
    if (current_.driveBox == control) current_.driveBox = nullptr;
    if (current_.filterBox == control) current_.filterBox = nullptr;
}

void FileManager::AttachFileMenus(const FilePicker& picker) {
    current_ = picker;
    if (host_) host_->AttachMenus(picker);
}

void FileManager::ViewFile(const std::string& fileName) {
    if (fileName.empty()) return;
    const std::string directory = plat::ExtractFileDir(fileName);
    const std::string argument = ResolveFileArg(fileName, directory);
    const std::string ext = plat::ToLower(plat::ExtractFileExt(fileName));
    if (ext == ".exe" || ext == ".lst") {
        engine_.RunCommand(directory, ext == ".exe" ? argument : "ListEdit " + argument);
        engine_.AddRecentFile(fileName);
        if (current_.fileList) RefreshFileList(engine_, *current_.fileList, {});
        return;
    }
    if (ext == ".qrv") {
        engine_.RunCommand(directory, "QuarvPlW " + argument);
        engine_.AddRecentFile(fileName);
        return;
    }
    // The "play" verb and the default verb are the same opener here: one hand-over is enough.
    if (!engine_.ui().ShowGraphicsFile(fileName)) engine_.ui().OpenWithDesktop(fileName, directory);
}

void InitFilePicker(FileManager& manager, const FilePicker& picker, int filterIndex,
                    const std::string& directory, const std::string& fileName) {
    Engine& engine = manager.engine();
    FileListView* list = picker.fileList;
    ++engine.FileListBusy;
    manager.AttachFileMenus(picker);

    if (picker.filterBox) {
        picker.filterBox->SetItemIndex(filterIndex);
        if (list) list->SetMask(picker.filterBox->Mask());
    }
    if (!list) {
        --engine.FileListBusy;
        return;
    }

    bool moved = true;
    if (!directory.empty()) {
        if (picker.driveBox && !picker.driveBox->SetDrive(directory[0])) moved = false;
        if (moved) {
            const std::string target = plat::FullPath(directory);
            moved = !target.empty() && list->SetDirectory(RemoveBackslash(target));
        }
    }
    if (moved) {
        --engine.FileListBusy;
        const int index = fileName.empty() ? -1 : FindEntry(*list, fileName);
        list->SetItemIndex(index);
    } else {
        // The saved place is gone (a removed directory, an unmapped drive): start from the
        // program's own directory.
        --engine.FileListBusy;
        const std::string home = RemoveBackslash(engine.settings.ProgramDirectory);
        list->SetDirectory(home);
        if (picker.driveBox && !home.empty()) picker.driveBox->SetDrive(home[0]);
        list->SetItemIndex(-1);
    }

    if (list->ItemIndex() <= 0 && list->Count() > 0) list->SetItemIndex(0);
    list->Changed();
}

SavedPicker SaveFilePicker(const FileListView& fileList) {
    SavedPicker saved;
    saved.directory = fileList.Directory();
    const int index = fileList.ItemIndex();
    if (index >= 0 && index < fileList.Count()) saved.fileName = fileList.Entry(index);
    return saved;
}

} // namespace qv

namespace qv {

namespace {

bool HasWildcards(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool HasDirectoryPart(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

// A name typed by the user, relative to a directory when it has no drive or root of its own.
std::string ExpandAgainst(const std::string& directory, const std::string& name) {
    std::string path = name;
    const bool hasDrive = path.size() >= 2 && path[1] == ':';
    const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
    if (!hasDrive && !rooted && !directory.empty())
        path = AddBackslash(directory) + path;
    else if (rooted && directory.size() >= 2 && directory[1] == ':')
        path = directory.substr(0, 2) + path;
    return plat::FullPath(path);
}

bool InsideOrEqual(const std::string& inner, const std::string& outer) {
    if (plat::SameText(inner, outer)) return true;
    const std::string prefix = plat::ToLower(AddBackslash(outer));
    return plat::ToLower(inner).compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string AttributeSwitches(int attributes) {
    auto sign = [&](int bit) { return (attributes & bit) ? "+" : "-"; };
    return std::string(" ") + sign(plat::faReadOnly) + "R " + sign(plat::faHidden) + "H " +
           sign(plat::faSysFile) + "S " + sign(plat::faArchive) + "A";
}

bool TakeFileName(FileListView& list, const std::string& name) {
    const std::string full = ExpandAgainst(list.Directory(), TrimBlanks(StripQuotes(name)));
    if (full.empty()) return false;
    const std::string directory = plat::ExtractFileDir(full);
    const std::string file = plat::ExtractFileName(full);
    if (!plat::SameText(directory, list.Directory()) && !list.SetDirectory(directory)) return false;
    if (HasWildcards(file)) {
        list.SetMask(file);
        return true;
    }
    const int index = file.empty() ? -1 : FindEntry(list, file);
    if (index < 0) return false;
    list.SetItemIndex(index);
    return true;
}

std::string FileManager::RequireFile() {
    const std::string name = current_.fileList ? HighlightedFile(*current_.fileList) : "";
    if (name.empty()) engine_.ui().ShowError("Error, you must highlight a file.");
    return name;
}

std::string FileManager::RequireDirectory() {
    const std::string name =
        current_.directoryList ? current_.directoryList->HighlightedDirectory() : "";
    if (name.empty()) engine_.ui().ShowError("Error, no directory is highlighted.");
    return name;
}

void FileManager::FileView() {
    const std::string file = RequireFile();
    if (!file.empty()) ViewFile(file);
}

void FileManager::CopyOrRename(bool rename) {
    const std::string source = RequireFile();
    if (source.empty()) return;
    FileListView& list = *current_.fileList;
    if (HighlightedFiles(list).size() > 1) {
        engine_.ui().ShowError("Error, only one file can be copied, renamed, or moved at a time.");
        return;
    }
    OutputFileQuestion question;
    const std::string word = rename ? "Rename" : "Copy";
    question.caption = rename ? "Rename or Move a File" : "Copy a File";
    question.groupCaption = " " + word + " " + plat::ExtractFileName(source) + " to: ";
    question.okCaption = rename ? "&Rename" : "C&opy";
    question.acceptExisting = rename;
    question.helpTopic = rename ? kHelpRenameFile : kHelpCopyFile;
    question.suggestion = source;
    question.fileList = &list;
    if (!host_) return;
    std::string target = host_->ChooseOutputFile(question);
    if (target.empty()) return;
    const std::string directory = list.Directory();
    if (plat::SameText(AddBackslash(plat::ExtractFileDir(target)), AddBackslash(directory)))
        target = plat::ExtractFileName(target);
    engine_.RunCommand(directory, (rename ? "Ren " : "Copy ") + ResolveFileArg(source, directory) +
                                      " " + ResolveFileArg(target, directory));
    RefreshFileList(engine_, list, target);
}

void FileManager::FileDelete() {
    const std::string file = RequireFile();
    if (file.empty()) return;
    // The bare name, unquoted: the Del command takes the rest of its line as the name.
    engine_.RunCommand(plat::ExtractFileDir(file), "Del " + plat::ExtractFileName(file));
    RefreshFileList(engine_, *current_.fileList, {});
}

void FileManager::FileAttributes() {
    const std::string file = RequireFile();
    if (file.empty() || !host_) return;
    const int attributes = plat::GetFileAttributes(file);
    if (attributes < 0) {
        engine_.ui().ShowError("Error, cannot read the attributes of " + file);
        return;
    }
    const int edited = host_->EditAttributes(attributes);
    if (edited == attributes) return;
    const std::string directory = plat::ExtractFileDir(file);
    engine_.RunCommand(directory,
                       "Attrib " + ResolveFileArg(file, directory) + AttributeSwitches(edited));
    RefreshFileList(engine_, *current_.fileList, {});
}

void FileManager::FileProperties() {
    const std::string file = RequireFile();
    if (file.empty()) return;
    const std::string directory = plat::ExtractFileDir(file);
    engine_.RunCommand(directory, "QrvInfo " + ResolveFileArg(file, directory));
    engine_.AddRecentFile(file);
}

void FileManager::FileCreateList() {
    const std::string file = RequireFile();
    if (file.empty()) return;
    FileListView& list = *current_.fileList;
    std::vector<std::string> names;
    for (const std::string& name : HighlightedFiles(list))
        names.push_back(plat::ExtractFileName(name));
    engine_.ui().NewListFile(list.Directory(), names);
    RefreshFileList(engine_, list, {});
}

void FileManager::FileSwitch() {
    if (!current_.fileList) return;
    std::string name;
    if (!engine_.ui().AskText("Enter a File Name:", "Switch to file:", "&Switch", kHelpSwitchFile,
                              name))
        return;
    name = TrimBlanks(name);
    if (name.empty()) return;
    FileListView& list = *current_.fileList;
    const std::string mask = list.Mask();
    if (plat::ExtractFileExt(name).empty()) {
        const size_t dot = mask.rfind('.');
        if (dot != std::string::npos) name += mask.substr(dot);
    }
    const std::string before = list.Directory();
    bool changed = TakeFileName(list, name);
    if (!changed) {
        // Only the directory part can be taken. The list's own directory is no move: reading it
        // again would only lose the highlight, and a failure leaves the list as it was.
        const std::string full = ExpandAgainst(list.Directory(), name);
        const std::string directory = full.empty() ? std::string() : plat::ExtractFileDir(full);
        changed = !plat::SameText(list.Directory(), before) ||
                  (!directory.empty() && !plat::SameText(directory, before) &&
                   list.SetDirectory(directory));
    }
    if (list.Mask() != mask) {
        // A name with wildcards became the mask: highlight the first match and go back to the
        // list's own mask.
        std::string first;
        if (list.Count() > 0) first = AddBackslash(list.Directory()) + list.Entry(0);
        list.SetMask(mask);
        if (!first.empty()) {
            TakeFileName(list, first);
            name = first;
        }
    }
    if (changed) list.Changed();
    engine_.AddRecentFile(ExpandAgainst(list.Directory(), name));
}

bool FileManager::SwitchToFile(const std::string& fileName) {
    if (!current_.fileList || fileName.empty()) return false;
    FileListView& list = *current_.fileList;
    const std::string directory = plat::ExtractFileDir(fileName);
    if (!plat::SameText(directory, list.Directory()) && !list.SetDirectory(directory)) return false;
    const int index = FindEntry(list, plat::ExtractFileName(fileName));
    if (index >= 0) list.SetItemIndex(index);
    list.Changed();
    return index >= 0;
}

void FileManager::FileFind() {
    if (!current_.fileList || !host_) return;
    std::string name;
    if (!engine_.ui().AskText("Find a File Name:", "Find what file:", "&Find", kHelpFindFile, name))
        return;
    name = TrimBlanks(StripQuotes(TrimBlanks(name)));
    if (name.empty()) return;
    const std::string pattern = ExpandAgainst(current_.fileList->Directory(), name);
    if (pattern.empty()) return;
    const std::string chosen = host_->FindFile(pattern);
    if (chosen.empty()) return;
    SwitchToFile(chosen);
    engine_.AddRecentFile(chosen);
}

void FileManager::FileRecent() {
    if (!current_.fileList) return;
    const std::string chosen = engine_.ui().ChooseFromList(
        "List of Recent Files:", " Select a recently used file: ", engine_.settings.RecentFiles,
        kHelpRecentFiles);
    if (!chosen.empty()) SwitchToFile(chosen);
}

void FileManager::DirectoryMake() {
    const std::string directory = RequireDirectory();
    if (directory.empty()) return;
    std::string name;
    if (!engine_.ui().AskText("Make New Directory:", "Make in " + directory + ":", "&Make Dir.",
                              kHelpMakeDirectory, name))
        return;
    name = TrimBlanks(StripQuotes(TrimBlanks(name)));
    if (name.empty()) return;
    if (!HasDirectoryPart(name) || name[0] == '.') name = AddBackslash(directory) + name;
    const std::string full = ExpandAgainst(directory, name);
    if (full.empty()) return;
    const std::string parent = plat::ExtractFileDir(RemoveBackslash(full));
    engine_.RunCommand(
        parent, "MD " + ResolveFileArg(plat::ExtractFileName(RemoveBackslash(full)), parent));
    current_.directoryList->Update();
}

void FileManager::DirectoryRename() {
    const std::string directory = RequireDirectory();
    if (directory.empty()) return;
    DirectoryListView& dirs = *current_.directoryList;
    if (dirs.RootHighlighted()) {
        engine_.ui().ShowError("Error, the root directory can't be renamed.");
        return;
    }
    std::string typed;
    if (!engine_.ui().AskText("Rename Directory To:", "Rename " + directory + " to:", "&Rename",
                              kHelpRenameDirectory, typed))
        return;
    // Only the last part counts: the directory keeps its parent.
    const std::string newName =
        plat::ExtractFileName(RemoveBackslash(TrimBlanks(StripQuotes(TrimBlanks(typed)))));
    if (newName.empty()) return;
    const std::string parent = plat::ExtractFileDir(directory);
    std::string open = dirs.Directory();
    FileListView* files = dirs.LinkedFileList();
    const std::string remembered =
        files ? plat::ExtractFileName(HighlightedFile(*files)) : std::string();
    std::string moved;
    if (InsideOrEqual(open, directory)) {
        moved = AddBackslash(parent) + newName + open.substr(directory.size());
        dirs.SetDirectory(parent);
    } else {
        open.clear();
    }
    engine_.RunCommand(parent, "Ren " + ResolveFileArg(plat::ExtractFileName(directory), parent) +
                                   " " + ResolveFileArg(newName, parent));
    if (!open.empty()) {
        // Opening the old directory works only when the rename failed.
        const bool reopened = dirs.SetDirectory(open);
        dirs.Update();
        if (!reopened) dirs.SetDirectory(moved);
    } else {
        dirs.Update();
    }
    if (files && !remembered.empty()) {
        const int index = FindEntry(*files, remembered);
        if (index >= 0) files->SetItemIndex(index);
    }
}

void FileManager::DirectoryRemove() {
    const std::string directory = RequireDirectory();
    if (directory.empty()) return;
    DirectoryListView& dirs = *current_.directoryList;
    if (dirs.RootHighlighted()) {
        engine_.ui().ShowError("Error, the root directory can't be removed.");
        return;
    }
    if (!engine_.ui().AskYesNo("Remove directory " + directory + " ?", dbSecond)) return;
    const std::string parent = plat::ExtractFileDir(directory);
    if (plat::SameText(dirs.Directory(), directory)) dirs.SetDirectory(parent);
    engine_.RunCommand(parent, "RD " + ResolveFileArg(plat::ExtractFileName(directory), parent));
    dirs.SetDirectory(directory); // succeeds only when the removal failed
    dirs.Update();
}

void FileManager::DirectoryProperties() {
    const std::string directory = RequireDirectory();
    if (directory.empty()) return;
    engine_.ui().SetBusyCursor(true);
    int64_t files = 0, subdirectories = 0;
    uint64_t bytes = 0;
    for (const plat::SearchRec& rec :
         plat::FindFiles(AddBackslash(directory) + "*.*",
                         plat::faReadOnly | plat::faHidden | plat::faDirectory)) {
        if (rec.attr & plat::faSysFile) continue;
        if (rec.attr & plat::faDirectory) {
            if (rec.name != "." && rec.name != "..") ++subdirectories;
            continue;
        }
        ++files;
        bytes += rec.size;
    }
    engine_.ui().SetBusyCursor(false);
    engine_.ui().ShowInfo("Directory summary on " + directory + ":\n  Total files: " +
                          engine_.FormatThousands(files) + "\n  Total bytes: " +
                          engine_.FormatThousands(static_cast<int64_t>(bytes)) +
                          "\n  Total subdirectories: " + engine_.FormatThousands(subdirectories));
}

void FileManager::OpenDirectory(const std::string& directory) {
    DirectoryListView& dirs = *current_.directoryList;
    AddRecentItem(engine_.settings.RecentDirectories, plat::ToLower(dirs.Directory()));
    const std::string full = ExpandAgainst(dirs.Directory(), RemoveBackslash(directory));
    if (full.empty() || !dirs.SetDirectory(RemoveBackslash(full))) return;
    if (FileListView* files = dirs.LinkedFileList()) files->Changed();
}

void FileManager::DirectorySwitch() {
    if (!current_.directoryList) return;
    std::string name;
    if (!engine_.ui().AskText("Enter a Directory Name:", "Switch to directory:", "&Switch",
                              kHelpSwitchDirectory, name))
        return;
    name = TrimBlanks(StripQuotes(TrimBlanks(name)));
    if (!name.empty()) OpenDirectory(name);
}

void FileManager::DirectoryRecent() {
    if (!current_.directoryList) return;
    const std::string chosen = engine_.ui().ChooseFromList(
        "List of Recent Directories:", " Select a recently used directory: ",
        engine_.settings.RecentDirectories, kHelpRecentDirectories);
    if (!chosen.empty()) OpenDirectory(chosen);
}

void FileManager::DriveProperties() {
    if (!current_.driveBox) return;
    const char drive =
        static_cast<char>(std::toupper(static_cast<unsigned char>(current_.driveBox->Drive())));
    const std::optional<plat::DiskSpace> space = plat::GetDiskSpace(std::string(1, drive) + ":");
    if (!space) {
        engine_.ui().ShowError(std::string("Error, cannot read drive ") + drive + ":");
        return;
    }
    constexpr uint64_t kMegabyte = 1048576;
    engine_.ui().ShowInfo(std::string("Drive summary on ") + drive + ":\n   Available space: " +
                          engine_.FormatThousands(static_cast<int64_t>(space->free / kMegabyte)) +
                          " MB\n   Total space: " +
                          engine_.FormatThousands(static_cast<int64_t>(space->total / kMegabyte)) +
                          " MB");
}

} // namespace qv
