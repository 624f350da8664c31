#pragma once
// The sound processor tab's rules that need no widget: the option values its controls hold, their
// defaults and their place in the settings, the typed output rate, and the switch block handed to
// AudProc.
//
// The form keeps one TosndOptions while it is open: LoadTosndOptions when it is created,
// StoreTosndOptions when it closes. The file picker's directory, file name and "OutputBasedOn"
// are not in the record; they belong to InitFilePicker, SaveFilePicker and the output-name
// proposal, which work on the settings record directly.
#include <cstdint>
#include <string>

#include "engine/filterbox.h"
#include "engine/settings.h"

namespace qv {

inline constexpr const char* kSoundTool = "AudProc";
inline constexpr const char* kSoundOutputExtension = "wav";
inline constexpr const char* kSoundOutputPrefix = "New_";

// The filter box, in order; entry 0 is the file list's own mask and the one "&Defaults" restores.
inline constexpr int kTosndFilterCount = 14;
extern const FilterBoxEntry kTosndFilters[kTosndFilterCount];

// Entries of the rate list `tosndrate`.
inline constexpr int kTosndRateCopy = 0;     // "Copy the input playback rate."
inline constexpr int kTosndRateTyped = 4;    // "Let me enter a specific rate."
inline constexpr int kTosndRateNoEntry = -1; // a typed rate is shown: no entry selected

// Every option of the tab, one field per control, named after the control and holding what the
// control holds. The initial values are the defaults of a first start.
struct TosndOptions {
    std::string tosndout; // the output field
    int tosndfilter = 0;  // filter box entry
    int tosndtab = 0;     // 0 "Output Info", 1 "Input Info"

    // Page "Output Info".
    int tosndrate = 0;         // entry index, kTosndRateNoEntry while a rate is typed
    std::string tosndratetext; // the typed rate (the list's text while no entry is selected)
    int tosndbits = 0;         // "Copy the input sound quality.", 8 bit, 16 bit
    int tosndchannels = 0;     // "Copy the input sound channels.", mono, stereo
    bool tosndover = false;

    // Page "Input Info".
    int inputtype = 0; // "Use the default input type." and four forced layouts
    std::string forcerate;
    std::string skipbytes;
    bool tosndtrack = false;
    std::string tosndtracknum;
    bool tosndstart = false;
    std::string tosndstartnum;
    bool tosndend = false;
    std::string tosndendnum;

    bool operator==(const TosndOptions&) const = default;
};

// The options as section "SoundProcessor" holds them. A remembered rate above entry 3 (a typed
// rate or "Let me enter a specific rate.") comes back as entry 0; any other choice outside its
// list, as a damaged settings file can give, becomes the first entry.
TosndOptions LoadTosndOptions(const SoundProcessor& section);
// Back into the section; a typed rate is not kept (entry 0 is stored). The picker's directory and
// file name and "OutputBasedOn" stay as they are.
void StoreTosndOptions(const TosndOptions& options, SoundProcessor& section);

// "&Defaults" after the user confirmed: everything back to its first-start value except the page.
// The form then gives the file list the mask of filter entry 0, runs its file-list change handling
// (a fresh proposal), makes the rate list list-only again and enables the input fields as
// TosndInputFieldsEnabled says.
void ResetTosndDefaults(TosndOptions& options);

// `forcerate`, `skipbytes` and their labels work only with a forced input type.
bool TosndInputFieldsEnabled(int inputtype);

// The rate list after its timer finished a choice: "Let me enter a specific rate." turns it into
// an empty typed rate (true: the list becomes editable); any other entry keeps it list-only.
bool TosndRateChosen(TosndOptions& options);
// The rate list after it lost the focus: a typed rate that does not read as a decimal integer
// other than 0 goes back to "Copy the input playback rate." (true when that happened).
bool TosndRateLeft(TosndOptions& options);

// The control that takes the focus when the user turns to an option page.
const char* TosndPageFocus(int page);

// The switch block of "&Convert" (also carried by every line of a one-by-one batch).
std::string TosndSwitches(const TosndOptions& options);
// The command run in the file list's directory: the tool word, the file arguments that
// ProcessSelection gave, one blank and the switch block.
std::string TosndCommandLine(const std::string& fileArguments, const std::string& switches);

} // namespace qv
