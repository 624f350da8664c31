#include "engine/script.h"

#include "engine/listfile.h"
#include "engine/switches.h"
#include "engine/textutil.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace qv {

namespace {

// Everything up to and including the last "\" or ":"; empty when the name has no directory.
std::string DirectoryPart(const std::string& name) {
    std::string::size_type sep = name.find_last_of("\\:");
    return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

// Where the recovery copies go: the settings file's directory, as a host path ending in "/".
std::string RecoveryDirectory(const std::string& settingsFileName) {
    const std::string host = plat::ProfileHostPath(settingsFileName);
    const std::string::size_type slash = host.find_last_of('/');
    return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

constexpr int kMostRecoveryCopies = 99;

std::string RecoveryCopyName(const std::string& directory, int number) {
    return directory + "recovered" + (number > 1 ? std::to_string(number) : std::string()) +
           kScriptDefaultExtension;
}

bool NotOlder(const plat::FileTime& a, const plat::FileTime& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds >= b.nanoseconds;
}

} // namespace

ScriptRunCommand ScriptRunFromList(const std::string& highlightedFile,
                                   const std::string& listDirectory) {
    return {listDirectory,
            std::string(kScriptTool) + " " + ResolveFileArg(highlightedFile, listDirectory)};
}

ScriptRunCommand ScriptRunFromEditor(const std::string& scriptName) {
    if (scriptName.empty()) return {};
    // Against an empty directory the argument is the whole name, so the line names the script
    // wherever the command engine happens to be.
    return {DirectoryPart(scriptName),
            std::string(kScriptTool) + " " + ResolveFileArg(scriptName, std::string())};
}

std::string ScriptEditCaption(const std::string& scriptName) {
    if (scriptName.empty()) return kUntitledScriptCaption;
    return "Edit: " + scriptName.substr(DirectoryPart(scriptName).size());
}

std::string ScriptHelpKeyword(const std::string& selection, const std::string& caretLine) {
    std::string word = SplitFirstWord(selection.empty() ? caretLine : selection).word;
    if (word.empty() || word[0] == ':') return {};
    return kScriptHelpPrefix + word;
}

ScriptPageView ScriptPageChange(int page, bool fileHighlighted) {
    if (page == kScriptEditPage) return {true, "&Save", true, true, true, true};
    return {false, "&Edit", fileHighlighted, false, false, false};
}

std::string ScriptLinePanelText(int caretLine, const std::string& separator) {
    return " Line: " + FormatThousands(static_cast<int64_t>(caretLine) + 1, separator);
}

ScriptCaretStep TakeKeptCaret(ScriptRunState& kept) {
    // The timer slows down on its first tick even when there is no caret to put back: a caret at
    // the start of the text is where the text box puts it anyway, and a 1 ms timer would keep
    // polling the caret line for nothing.
    ScriptCaretStep step{kept.CaretPosition != 0, kept.CaretPosition, kScriptTimerInterval};
    kept.CaretPosition = 0;
    return step;
}

bool ScriptLineChanged(int& lastLineShown, int caretLine) {
    if (caretLine == lastLineShown) return false;
    lastLineShown = caretLine;
    return true;
}

std::string KeepUnsavedScript(const ScriptRunState& kept, const std::string& settingsFileName) {
    if (!kept.Modified) return {};
    const std::string directory = RecoveryDirectory(settingsFileName);
    if (directory.empty()) return {};
    for (int number = 1; number <= kMostRecoveryCopies; ++number) {
        const std::string host = RecoveryCopyName(directory, number);
        const std::string name = plat::ProgramPath(host);
        if (name.empty() || plat::FileExists(name)) continue;
        if (!SaveFileSafely(name, FileContentFromText(EditorText(kept.Lines)))) return {};
        return name;
    }
    return {};
}

std::vector<std::string> RecoveredScripts(const std::string& settingsFileName) {
    std::vector<std::string> copies;
    const std::string directory = RecoveryDirectory(settingsFileName);
    if (directory.empty()) return copies;
    const std::optional<plat::FileTime> written =
        plat::GetFileTime(plat::ProgramPath(plat::ProfileHostPath(settingsFileName)));
    for (int number = 1; number <= kMostRecoveryCopies; ++number) {
        const std::string name = plat::ProgramPath(RecoveryCopyName(directory, number));
        if (name.empty() || !plat::FileExists(name)) continue;
        const std::optional<plat::FileTime> time = plat::GetFileTime(name);
        if (!written || (time && NotOlder(*time, *written))) copies.push_back(name);
    }
    return copies;
}

std::string RecoveredScriptsNotice(const std::vector<std::string>& copies) {
    if (copies.empty()) return {};
    std::string text = "Quarver was ended while a script had unsaved changes. They were kept as ";
    for (std::size_t i = 0; i < copies.size(); ++i)
        text += (i == 0 ? "" : i + 1 == copies.size() ? " and " : ", ") + copies[i];
    return text + ".";
}

} // namespace qv
