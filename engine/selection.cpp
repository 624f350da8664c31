#include "engine/selection.h"

#include <cstdint>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/switches.h"
#include "engine/tabshared.h"
#include "engine/textutil.h"
#include "platform/paths.h"

namespace qv {

namespace {

constexpr int kMaxRunDigits = 9; // longer runs do not fit the number the tools count with
constexpr size_t kMaxZeroFill = 7;
constexpr size_t kMaxTail = 255;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Quoted(const std::string& name) {
    return name.find(' ') == std::string::npos ? name : '"' + name + '"';
}

std::string PlainFilePart(const std::string& input, const std::string& output,
                          const std::string& directory) {
    return ResolveFileArg(input, directory) + " " + ResolveFileArg(output, directory);
}

void RemoveHighlights(FileListView& list) {
    for (int i = 0; i < list.Count(); ++i)
        list.SetSelected(i, false);
}

void DeleteBatchFile(Engine& engine, const std::string& name) {
    engine.RunCommand({}, "Delete \"" + name + "\"");
}

std::string SeveralFiles(Engine& engine, FileListView& list, const SelectionRequest& request) {
    UserInterface& ui = engine.ui();
    int answer;
    if (request.toolName.empty())
        answer = ui.AskYesNoCancel(
            "You have highlighted more than one file to process, which means that you must create "
            "a list file.  Do you want to ceate that list file now?",
            dbFirst);
    else
        answer = ui.AskChoice(
            "You have highlighted more than one file to process.  You can either create a list "
            "file to process all of the files together, or you can process them one by one with a "
            "Quarver batch file.  Your preference?",
            "Create &list", "&One by one", dbFirst);

    if (answer == drFirst) {
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Selected(i)) names.push_back(list.Entry(i));
        const std::string saved = ui.NewListFile(list.Directory(), names);
        if (saved.empty()) return {};
        ui.ProcessPendingEvents();
        const std::string bare = saved.substr(NameDirectoryPart(saved).size());
        list.SetDirectory(plat::ExtractFileDir(saved));
        RemoveHighlights(list);
        RefreshFileList(engine, list, bare);
        ui.ShowInfo("The list file, " + bare + ", has been created and is highlighted.\r\n" +
                    "You may now use it to process your multiple selections together.");
        return {};
    }
    if (answer != drSecond || request.toolName.empty()) return {};

    const std::string text = OneByOneBatchText(list, request);
    ui.ShowInfo("You chose to process the files one by one.  To do that, Quarver creates a batch "
                "file that will process each highlighted file.  After closing this window, the "
                "Quarver batch file editor will appear with the list of commands that will be "
                "run.  If the list looks good, then save the batch file and close the editor "
                "window.");
    const std::string batch = ui.EditText(text, list.Directory());
    if (batch.empty()) return {};
    ui.ProcessPendingEvents();
    const std::string bare = batch.substr(NameDirectoryPart(batch).size());
    const int run = ui.AskYesNoCancel("OK, you've created a Quarver batch file that will process "
                                      "each file one by one.  Do you want to start that "
                                      "processing now?",
                                      dbFirst);
    if (run == drFirst) {
        RemoveHighlights(list);
        RefreshFileList(engine, list, bare);
        engine.RunCommand({}, "\"" + TrimBlanks(batch) + "\"");
        if (ui.AskYesNo("Now that the one by one processing is finished, do you want to delete "
                        "the Quarver batch file that you just used?",
                        dbFirst))
            DeleteBatchFile(engine, batch);
        ui.ShowInfo("Note that you can view the results of the one by one processing in the "
                    "command history on the command tab.");
    } else if (run == drSecond) {
        ui.ShowInfo("OK, you can run this new Quarver batch file later by typing:\r\n\r\n" + batch +
                    " <Enter>\r\n\r\nin the Quarver command tab.\r\n\r\nYou can edit this Quarver "
                    "batch file by typing \r\n\r\nEdit " +
                    batch + " <Enter>\r\n\r\nalso in the Quarver command tab.");
        RemoveHighlights(list);
        RefreshFileList(engine, list, bare);
    } else {
        if (ui.AskYesNo("Since you cancelled the one by one processing, do you want to delete the "
                        "Quarver batch file that you just made, too?",
                        dbFirst))
            DeleteBatchFile(engine, batch);
    }
    return {};
}

std::string OneFile(Engine& engine, const FileListView& list, const SelectionRequest& request) {
    const std::string directory = list.Directory();
    const int current = list.ItemIndex();
    const std::string bare = current >= 0 && current < list.Count() ? list.Entry(current) : "";
    const std::string full = bare.empty() ? std::string() : AddBackslash(directory) + bare;

    const SequenceScan scan = ScanSequence(list, bare);
    if (!scan.numbered || scan.first == scan.last)
        return PlainFilePart(full, request.outputText, directory);

    const int answer = engine.ui().AskYesNoCancel(
        "This file appears to be part of a sequence of files (" + std::to_string(scan.first) +
            " to " + std::to_string(scan.last) +
            ").\r\nDo you want to treat the sequence as a single animation?",
        dbNone);
    if (answer == drSecond) return PlainFilePart(full, request.outputText, directory);
    if (answer != drFirst) return {};

    // An output proposed from this very file names the whole series without its number.
    const std::string& out = request.outputText;
    const std::string outDir = NameDirectoryPart(out);
    const std::string outBare = out.substr(outDir.size());
    const std::string ob = plat::ToLower(ReplaceExtension(outBare, ""));
    const std::string ib = plat::ToLower(ReplaceExtension(bare, ""));
    const std::string series = ReplaceExtension(scan.head + scan.tail, "");
    std::string output = out;
    if (ob == ib)
        output = AddBackslash(outDir) + series + NameExtension(outBare);
    else if (ob == "new_" + ib)
        output = AddBackslash(outDir) + "New_" + series + NameExtension(outBare);

    const std::string input = AddBackslash(NameDirectoryPart(full)) + scan.pattern + "*" +
                              std::to_string(scan.first) + "-" + std::to_string(scan.last);
    return PlainFilePart(input, output, directory);
}

} // namespace

SequenceScan ScanSequence(const FileListView& list, const std::string& bareName) {
    SequenceScan scan;
    size_t start = 0;
    while (start < bareName.size() && !IsDigit(bareName[start]))
        ++start;
    if (start == bareName.size()) return scan;
    size_t end = start;
    while (end < bareName.size() && IsDigit(bareName[end]))
        ++end;
    const size_t width = end - start;
    if (width > kMaxRunDigits) return scan;

    scan.numbered = true;
    scan.head = bareName.substr(0, start);
    scan.tail = bareName.substr(end, kMaxTail);
    scan.pattern = scan.head + std::string(width, '?') + bareName.substr(end);
    const int value = std::stoi(bareName.substr(start, width));

    std::unordered_set<std::string> shown;
    for (int i = 0; i < list.Count(); ++i)
        shown.insert(plat::ToLower(list.Entry(i)));
    const auto present = [&](int64_t n) {
        std::string digits = std::to_string(n);
        if (digits.size() < width)
            digits.insert(0, std::min(width - digits.size(), kMaxZeroFill), '0');
        return shown.count(plat::ToLower(scan.head + digits + scan.tail)) > 0;
    };

    int64_t first = value;
    while (first > 0 && present(first - 1))
        --first;
    int64_t last = value;
    while (last < INT32_MAX && present(last + 1))
        ++last;
    scan.first = static_cast<int>(first);
    scan.last = static_cast<int>(last);
    return scan;
}

std::string OneByOneBatchText(const FileListView& list, const SelectionRequest& request) {
    const std::string directory = list.Directory();
    std::string text = directory.substr(0, 1) + ":\r\n" + "CD " + directory + "\r\n";
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Selected(i)) continue;
        const std::string input = AddBackslash(directory) + list.Entry(i);
        std::string lastInput = request.lastInput;
        std::string extension = request.extension;
        if (extension.empty()) {
            extension = NameExtension(input);
            if (!extension.empty()) extension.erase(0, 1);
        }
        std::string output = DeriveOutputName(directory, input, lastInput, request.outputText,
                                              extension, request.prefix, request.platformKind);
        if (NameDirectoryPart(output).empty())
            output = AddBackslash(NameDirectoryPart(input)) + output;
        text += request.toolName + " " + Quoted(input) + " " + Quoted(output) + " " +
                request.switchBlock + "\r\n";
    }
    return text;
}

std::string ProcessSelection(Engine& engine, FileListView& list, const SelectionRequest& request) {
    int highlighted = 0;
    for (int i = 0; i < list.Count() && highlighted < 2; ++i)
        if (list.Selected(i)) ++highlighted;
    if (list.MultiSelect() && highlighted > 1) return SeveralFiles(engine, list, request);
    return OneFile(engine, list, request);
}

} // namespace qv
