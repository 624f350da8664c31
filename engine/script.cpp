#include "engine/script.h"

#include "engine/switches.h"
#include "engine/textutil.h"

namespace qv {

namespace {

// Everything up to and including the last "\" or ":"; empty when the name has no directory.
std::string DirectoryPart(const std::string& name) {
    std::string::size_type sep = name.find_last_of("\\:");
    return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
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

} // namespace qv
