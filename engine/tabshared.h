#pragma once
// What every tool tab shares besides the switch builders: the temporary file for options a tool
// reads from a file, the defaults question, and the output name proposed when the input changes.
// The tabs call these with their controls' values; nothing here sees a widget.
#include <string>

namespace qv {

class UserInterface;

// PlatformKind values from which long file names are available (the Windows 95 and NT families).
constexpr int kLongNamesPlatformKind = 2;

// The full program name of a new, empty file in the system's temporary directory, created
// exclusively and readable by its owner only. Empty when no file could be made; the caller then
// drops the switch that would have named it. Nothing in the program deletes the file.
std::string NewTempFileName();

// Asks "Reset all options to their default values?" with "&No" preselected; true for "&Yes".
bool ConfirmResetDefaults(UserInterface& ui);

// The output name proposed for `input` (a full name) in a tab whose file list shows
// `listDirectory`. `output` is the output field's text as the user left it, `lastInput` the input
// of the previous proposal (the tab's "OutputBasedOn"), read and replaced. A typed directory and
// extension survive as long as they are not just those of the previous input; otherwise the
// proposal lies in the list's directory with `extension` (no dot). An input that would be
// overwritten by its own output gets `prefix` in front of its name where long names exist
// (`platformKind` at least kLongNamesPlatformKind) and a 1 or 2 at the end otherwise. The result
// is a bare name whenever the output lies beside the input.
std::string DeriveOutputName(const std::string& listDirectory, const std::string& input,
                             std::string& lastInput, const std::string& output,
                             const std::string& extension, const std::string& prefix,
                             int platformKind);

// "C:\a\b.txt" -> "C:\a\": everything up to and including the last "\" or ":".
std::string NameDirectoryPart(const std::string& name);
// The bare name's extension from its last ".", dot included; empty when it has none.
std::string NameExtension(const std::string& name);
// The name with its extension (as NameExtension finds it) replaced by `extension`.
std::string ReplaceExtension(const std::string& name, const std::string& extension);

} // namespace qv
