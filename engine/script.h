#pragma once
// The Scriptor tab's rules that need no widget: the command line that runs a script and the
// directory it runs in, the help keyword for the command under the caret, what each page shows,
// the edit page's caption, and the caret and line panel timer.
//
// The script being edited lives in GlobalSettings::ScriptRun for the program run: its FileName is
// the script name while the form is open too; Lines, Modified, Page and CaretPosition are filled
// when the form closes and read back when it is created.
#include <string>
#include <vector>

#include "engine/settings.h"

namespace qv {

inline constexpr const char* kScriptTool = "QuarvScr";
inline constexpr const char* kScriptListMask = "*.qs";
inline constexpr const char* kScriptDefaultExtension = ".qs";
inline constexpr const char* kScriptFileFilter =
    "QuarvScript files (*.qs)|*.qs|All files (*.*)|*.*";
inline constexpr int kScriptHelpTopic = 1080;     // the tab
inline constexpr int kScriptSaveHelpTopic = 1087; // its save question and Save As dialog
inline constexpr const char* kScriptNotSavedError = "Error: this script hasn't been saved yet.";
inline constexpr const char* kScriptHelpPrefix = "QuarvScript: ";
inline constexpr const char* kUntitledScriptCaption = "Edit - Untitled";

inline constexpr int kScriptHandlingPage = 0;
inline constexpr int kScriptEditPage = 1;

// A script run: the line for RunCommand and the directory it runs in.
struct ScriptRunCommand {
    std::string directory;
    std::string commandLine;
};

// "&Run" (or a double click) on "Script Handling": the highlighted file in the file list's
// directory.
ScriptRunCommand ScriptRunFromList(const std::string& highlightedFile,
                                   const std::string& listDirectory);
// "&Run" on the edit page, after the save question let it go on: the script's full name (quoted
// when it holds a blank) in the script's own directory. An untitled script cannot run: the result
// is empty and the form shows kScriptNotSavedError.
ScriptRunCommand ScriptRunFromEditor(const std::string& scriptName);

// The edit page's caption: "Edit: " + the bare file name, or "Edit - Untitled".
std::string ScriptEditCaption(const std::string& scriptName);

// "Help on Current Command": the keyword for SearchHelp, from the selected text or, when nothing
// is selected, from the line holding the caret. Empty, and no help, when there is no word or the
// word starts with ":" (a label).
std::string ScriptHelpKeyword(const std::string& selection, const std::string& caretLine);

// What the form shows after a page change (and once at creation for the current page).
struct ScriptPageView {
    bool linePanelShown;
    const char* editCaption; // of `scriptedit`: "&Save" on the edit page, "&Edit" otherwise
    bool runEnabled;         // "&Run" and `scriptedit`
    bool saveAsEnabled;
    bool timerRunning;
    bool focusTextBox; // else the file list
};
ScriptPageView ScriptPageChange(int page, bool fileHighlighted);

// The line panel's text for a caret line counted from 0, with the thousands separator.
std::string ScriptLinePanelText(int caretLine, const std::string& separator);

// The timer: 1 ms at creation, so that the caret goes back soon after the form is shown, then
// 250 ms for the line panel.
inline constexpr int kScriptTimerFirstInterval = 1;
inline constexpr int kScriptTimerInterval = 250;
// First part of every tick: the kept caret position to put back, if any (it is taken out of the
// state), and the interval the timer runs at from now on.
struct ScriptCaretStep {
    bool putCaret;
    int position;
    int interval;
};
ScriptCaretStep TakeKeptCaret(ScriptRunState& kept);
// Second part, while the text box has the focus: true when the caret's line differs from the one
// last shown, which then becomes the one shown (the form writes ScriptLinePanelText).
bool ScriptLineChanged(int& lastLineShown, int caretLine);

// A program ended from outside (SIGTERM) closes without asking; a script with unsaved changes is
// then written beside the settings file rather than lost, as "recovered.qs" or, while earlier
// copies are still there, "recovered2.qs" and on. Returns the copy's program path; empty when
// there was nothing unsaved or it could not be written.
std::string KeepUnsavedScript(const ScriptRunState& kept, const std::string& settingsFileName);
// The copies written when the program was last ended that way: those no older than the settings
// file, which is written just before them and again at every later exit.
std::vector<std::string> RecoveredScripts(const std::string& settingsFileName);
// What the next start says about them.
std::string RecoveredScriptsNotice(const std::vector<std::string>& copies);

} // namespace qv
