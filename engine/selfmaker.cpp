#include "engine/selfmaker.h"

#include "engine/engine.h"
#include "engine/switches.h"
#include "engine/textutil.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace qv {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A name that carries its own drive ("D:\Out\x.exe", "D:x.exe").
bool HasDrive(const std::string& name) {
    return name.size() >= 2 && name[1] == ':';
}

} // namespace

std::string CompilePlayerPiece(TargetSystem system) {
    switch (system) {
    case TargetSystem::MsDos:
        return "ly";
    case TargetSystem::Windows31:
        return "W6";
    case TargetSystem::Win32:
        break;
    }
    return "lW";
}

namespace {

// The DOS player takes /& before the switch of its "List" line.
std::string DosListSwitch(TargetSystem system) {
    return system == TargetSystem::MsDos ? " /&" : "";
}

} // namespace

std::string ListPlayerPiece(TargetSystem system) {
    return CompilePlayerPiece(system) + DosListSwitch(system);
}

std::string SelfMakerDefaultOutput(const std::string& inputFile) {
    return plat::ChangeFileExt(plat::ExtractFileName(inputFile), ".exe");
}

SelfMakerFields InitialSelfMakerFields(const std::string& inputFile,
                                       const std::string& playerSwitches) {
    return {plat::ExtractFileName(inputFile), TrimBlanks(playerSwitches),
            SelfMakerDefaultOutput(inputFile), plat::ExtractFileDir(inputFile)};
}

bool CompileEnabled(const std::string& outtext) {
    return !TrimBlanks(outtext).empty();
}

std::string SelfMakerOutputName(const std::string& highlightedFile, const std::string& inputFile) {
    return highlightedFile.empty() ? SelfMakerDefaultOutput(inputFile)
                                   : plat::ExtractFileName(highlightedFile);
}

std::string CompileCommand(const std::string& programDirectory, TargetSystem system,
                           const std::string& inputFile, const std::string& outputDirectory,
                           const std::string& outtext, const std::string& pswitches,
                           const std::string& sfiles) {
    const std::string player = programDirectory + "QuarvP" + CompilePlayerPiece(system) + ".exe";
    // Putting the list's directory in front of a typed name with its own drive would make a name
    // that exists nowhere.
    const std::string name = TrimBlanks(outtext);
    const std::string output =
        ResolveFileArg(HasDrive(name) ? name : AddBackslash(outputDirectory) + name,
                       plat::ExtractFilePath(inputFile));
    return "QrvCompi " + Quoted(player) + " " + output + " " + Quoted(TrimBlanks(pswitches)) + " " +
           Quoted(TrimBlanks(sfiles));
}

void RunCompile(Engine& engine, TargetSystem system, const std::string& inputFile,
                const std::string& outputDirectory, const std::string& outtext,
                const std::string& pswitches, const std::string& sfiles) {
    engine.RunCommand(plat::ExtractFilePath(inputFile),
                      CompileCommand(engine.settings.ProgramDirectory, system, inputFile,
                                     outputDirectory, outtext, pswitches, sfiles));
}

std::string ListCommand(const std::string& programDirectory, TargetSystem system) {
    std::string program = programDirectory + "QuarvP" + CompilePlayerPiece(system);
    // A program directory with blanks in it would otherwise split into several words.
    if (program.find(' ') != std::string::npos) program = Quoted(program);
    return program + DosListSwitch(system) + " /?";
}

void StartPlayerList(const std::string& programDirectory, TargetSystem system) {
    plat::StartProcess(ListCommand(programDirectory, system), {});
    plat::ClearLastError();
}

} // namespace qv
