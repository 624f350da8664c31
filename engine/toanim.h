#pragma once
// The graphics processor tab's rules that need no widget: the option values its controls hold,
// their defaults and their place in the settings, the output type menu with the extension of each
// type, the palette choices, and the switch block handed to ImgProc.
//
// The form keeps one ToanimOptions while it is open: LoadToanimOptions when it is created,
// StoreToanimOptions when it closes. The file picker's directory, file name and "OutputBasedOn"
// are not in the record; they belong to InitFilePicker, SaveFilePicker and the output-name
// proposal, which work on the settings record directly.
#include <cstdint>
#include <string>

#include "engine/filterbox.h"
#include "engine/settings.h"

namespace qv {

inline constexpr const char* kGraphicsTool = "ImgProc";
inline constexpr const char* kGraphicsOutputPrefix = "New_";
// What `palname` shows when no palette file is named.
inline constexpr const char* kInputFilePalette = "The input file.";
inline constexpr int kToanimHelpTopic = 1081;

// The filter box, in order; entry 0 is the file list's own mask.
inline constexpr int kToanimFilterCount = 19;
extern const FilterBoxEntry kToanimFilters[kToanimFilterCount];

// The type menu `typemenu`: entry index = output type. After them come a separator and the
// overwrite entry.
struct GraphicsOutputTypeEntry {
    const char* entry;     // the menu entry's name
    const char* caption;   // its text
    const char* extension; // of the output files, without dot; empty for type 0
};
inline constexpr int kGraphicsOutputTypeCount = 9;
extern const GraphicsOutputTypeEntry kGraphicsOutputTypes[kGraphicsOutputTypeCount];
inline constexpr const char* kOverwriteEntry = "overwrite";
inline constexpr const char* kOverwriteCaption = "Overwrite without asking?";

// The extension of an output type's files; a value outside the menu gives `otherwise`.
std::string GraphicsTypeExtension(int outputType, const std::string& otherwise = {});

// The palette menu `palmenu` and what each source makes of the palette page.
struct PaletteSourceEntry {
    const char* entry;         // the `palmenu` entry's name
    const char* menuCaption;   // its text
    const char* buttonCaption; // the caption of `paltype`
    int buttonWidth;
    int buttonHeight;
    bool palnameShown;     // `palname` and `browsepal`
    bool dependentEnabled; // the palette-dependent controls and their labels
};
inline constexpr int kPaletteSourceCount = 3;
extern const PaletteSourceEntry kPaletteSources[kPaletteSourceCount];
// The entry of a source; a value outside the menu gives that of source 0.
const PaletteSourceEntry& PaletteSourceView(int source);

// Every option of the tab, one field per control, named after the control and holding what the
// control holds. The initial values are the defaults of a first start.
struct ToanimOptions {
    std::string toanimout;  // the output field
    int toanimfilter = 0;   // filter box entry
    int toanimtab = 0;      // 0 "Palette", 1 "Frame"
    int outputType = 0;     // the ticked entry of the type menu (0 to 8)
    bool overwrite = false; // the tick of "Overwrite without asking?"
    int paletteSource = 0;  // the ticked entry of the palette menu (0 to 2)
    std::string palname = kInputFilePalette;

    // Page "Palette".
    bool toanimpalcol = false;
    std::string toanimpalcolnum;
    bool toanimpalstart = false;
    std::string toanimpalstartnum;
    bool toanimrot = false;
    std::string toanimrotnum;
    int toanimwincol = 0; // "On new palettes.", "Always.", "Never."
    int halftone = 0;     // "When high color.", "Always.", "Never."
    int palcontrol = 0;   // "Copy existing.", "Create new.", "New when changes."

    // Page "Frame".
    bool toanimstart = false;
    std::string toanimstartnum;
    bool toanimend = false;
    std::string toanimendnum;
    bool toanimframe = false;
    std::string toanimframenum;
    bool toanimadj = false;
    std::string toanimadjnum;
    bool toanimpalevery = false;
    std::string toanimpaleverynum;
    bool toanimx = false;
    std::string toanimxnum;
    bool toanimy = false;
    std::string toanimynum;
    bool toanimw = false;
    std::string toanimwnum;
    bool toanimh = false;
    std::string toanimhnum;

    bool operator==(const ToanimOptions&) const = default;
};

// The options as the settings hold them ("GraphicsProcessor" and the palette file kept for the
// run). A choice outside its menu or list, as a damaged settings file can give, becomes the first
// one, so that every menu has its tick and every list a selected entry.
ToanimOptions LoadToanimOptions(const GlobalSettings& settings);
// Back into the settings; the picker's directory and file name and "OutputBasedOn" stay as they
// are.
void StoreToanimOptions(const ToanimOptions& options, GlobalSettings& settings);

// "&Defaults" after the user confirmed: everything back to its first-start value except the filter
// and the page; the output type goes back to 0 through SetGraphicsOutputType. The form then runs
// its file-list change handling for a fresh proposal.
void ResetToanimDefaults(ToanimOptions& options, std::string& outputBasedOn);

// Makes a type current: the extension of "OutputBasedOn" is dropped (from the last "." of its bare
// name), so the next proposal takes the new type's extension. The overwrite tick is left alone.
void SetGraphicsOutputType(ToanimOptions& options, std::string& outputBasedOn, int outputType);

// The extension the output-name proposal uses for the current file (full name). For type 0 it is
// the file's own extension as written when that is one of the output types' extensions, else
// "flc", and in that case "OutputBasedOn" loses its extension as on a type change.
std::string GraphicsProposalExtension(int outputType, const std::string& currentFile,
                                      std::string& outputBasedOn);

// `palname` after it lost the focus: a blank text becomes "The input file." again.
std::string PaletteNameAfterEdit(const std::string& text);
// The name the palette file dialog starts at: the highlighted file, or "untitled" in the
// directory list's directory when none is highlighted.
std::string PaletteDialogStartName(const std::string& highlightedFile,
                                   const std::string& directoryListDirectory);

// The control that takes the focus when the user turns to an option page.
const char* ToanimPageFocus(int page);

// The switch block of "&Convert". `listDirectory` is the file list's directory, against which the
// palette file is made a command-line argument.
std::string ToanimSwitches(const ToanimOptions& options, const std::string& listDirectory);
// The command run in the file list's directory: the tool word, the file arguments that
// ProcessSelection gave, one blank and the switch block.
std::string ToanimCommandLine(const std::string& fileArguments, const std::string& switches);

} // namespace qv
