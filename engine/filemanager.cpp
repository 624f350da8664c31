#include "engine/filemanager.h"

#include "engine/engine.h"
#include "engine/switches.h"
#include "engine/textutil.h"
#include "platform/paths.h"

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
