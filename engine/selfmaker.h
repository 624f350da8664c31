#pragma once
// The self-running executable maker without its window: the command that joins a player, its
// switches and the video files into one program, the "List" command that shows a player's
// switches, and the rules of the output field.
//
// The dialog opens with InitialSelfMakerFields, keeps "Co&mpile" enabled by CompileEnabled, sets
// its output field from SelfMakerOutputName whenever the highlighted executable changes, runs
// RunCompile for "Co&mpile" and StartPlayerList for "List".
#include <string>

namespace qv {

class Engine;

inline constexpr int kSelfMakerHelpTopic = 1111;

// The system the made program runs on: the option buttons os1, os2 and os3.
enum class TargetSystem {
    Win32,     // os1 "Win 95, Win NT, or Win 32s": the Win32 player QuarvPlW
    Windows31, // os2 "Windows 3.1 (runs under Win32)": QuarvPW6
    MsDos,     // os3 "MS-DOS": the DOS player QuarvPly
};

// What follows "QuarvP" in the player's name for "Co&mpile" ("lW", "W6", "ly") and for "List"
// (the DOS player gets " /&" there as well).
std::string CompilePlayerPiece(TargetSystem system);
std::string ListPlayerPiece(TargetSystem system);

// The output name the dialog starts with: the input's bare name with ".exe".
std::string SelfMakerDefaultOutput(const std::string& inputFile);

// The dialog's fields when it opens.
struct SelfMakerFields {
    std::string sfiles;    // the input's bare name
    std::string pswitches; // the player switches, trimmed
    std::string outtext;   // SelfMakerDefaultOutput
    std::string outdir;    // the input's directory: where the output list starts
};
SelfMakerFields InitialSelfMakerFields(const std::string& inputFile,
                                       const std::string& playerSwitches);

// "Co&mpile" is enabled while the output name holds more than blanks.
bool CompileEnabled(const std::string& outtext);
// The output field after the output list's highlight changed: the highlighted executable's bare
// name, or the default output when nothing is highlighted.
std::string SelfMakerOutputName(const std::string& highlightedFile, const std::string& inputFile);

// "QrvCompi" "player.exe" output "switches" "files", to run in the input's directory. The player
// lies in programDirectory (ending in "\"); the output is outtext in outputDirectory (a name with
// a drive of its own is taken as it stands). The switches and the files are always in quotes, even
// when empty.
std::string CompileCommand(const std::string& programDirectory, TargetSystem system,
                           const std::string& inputFile, const std::string& outputDirectory,
                           const std::string& outtext, const std::string& pswitches,
                           const std::string& sfiles);
// Runs CompileCommand through the command engine in the input's directory.
void RunCompile(Engine& engine, TargetSystem system, const std::string& inputFile,
                const std::string& outputDirectory, const std::string& outtext,
                const std::string& pswitches, const std::string& sfiles);

// The chosen player asked for its switches: programDirectory + "QuarvP" + ListPlayerPiece + " /?".
std::string ListCommand(const std::string& programDirectory, TargetSystem system);
// Starts ListCommand directly as a program, not through the command engine; the player shows its
// own list. A player that is missing is not reported.
void StartPlayerList(const std::string& programDirectory, TargetSystem system);

} // namespace qv
