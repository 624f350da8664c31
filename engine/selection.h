#pragma once
// How the highlighted files of a tool tab reach the tool when its action button is pressed: one
// file with its output name, a numbered sequence as one wildcard argument, or, for several files,
// a list file or a batch file with one tool command per file. The questions go through the
// engine's user interface and the file list through FileListView, so every path runs in tests.
#include <string>
#include <vector>

namespace qv {

class Engine;
class FileListView;

struct SelectionRequest {
    std::string outputText;  // the tab's output field, as typed or proposed
    std::string toolName;    // "QuarvC", "ImgProc", "AudProc"; empty: only a list file is offered
    std::string switchBlock; // the tab's switches, used in the lines of a one-by-one batch
    std::string extension;   // the tab's output extension without the dot; may be empty
    std::string prefix;      // for output names that would overwrite their input ("New_")
    std::string lastInput;   // the tab's "OutputBasedOn"; never changed by ProcessSelection
    int platformKind = 3;    // the program's PlatformKind
};

// The file part of the tab's command ("clip.avi clip.qrv", "pic????.bmp*3-9 pic.qrv"), or empty
// when nothing is to run now: a list file or a batch file was made, or the user cancelled.
std::string ProcessSelection(Engine& engine, FileListView& list, const SelectionRequest& request);

// A numbered series around one bare name, as the list shows it (its mask applies).
struct SequenceScan {
    bool numbered = false;   // the name holds a usable run of digits
    std::string head, tail;  // the name before and after its first run of digits
    std::string pattern;     // the name with each digit of that run replaced by "?"
    int first = 0, last = 0; // the lowest and highest number present around the name's own
};
SequenceScan ScanSequence(const FileListView& list, const std::string& bareName);

// The one-by-one batch text for the highlighted entries: drive, "CD " and one tool line each,
// every line ended by "\r\n".
std::string OneByOneBatchText(const FileListView& list, const SelectionRequest& request);

} // namespace qv
