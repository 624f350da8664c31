#include "engine/cmdline.h"

#include "platform/paths.h"

#include <string_view>

namespace qv {

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
    ProgramArguments result;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !arg.starts_with("--")) {
            result.parameters.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--version" || arg == "--help") {
            // The first of them wins; nothing else on the line matters then.
            if (result.action == ProgramArguments::Action::Run)
                result.action = arg == "--version" ? ProgramArguments::Action::Version
                                                   : ProgramArguments::Action::Help;
        } else if (arg == "--open" || arg.starts_with("--open=")) {
            std::string file;
            if (arg == "--open") {
                if (i + 1 < args.size()) file = args[++i];
            } else {
                file = arg.substr(7);
            }
            // A desktop launcher started without a file leaves "--open" alone: a plain start.
            if (!file.empty()) result.openFile = file; // a later one replaces an earlier one
        } else if (result.error.empty()) {
            result.error = "unknown option " + arg;
        }
    }
    if (!result.error.empty() && result.action == ProgramArguments::Action::Run)
        result.action = ProgramArguments::Action::Invalid;
    return result;
}

std::string UsageText() {
    return "Usage: quarver [BATCH.qbt ...] [SETTINGS]\n"
           "       quarver --open FILE\n"
           "       quarver --version | --help\n"
           "\n"
           "  BATCH.qbt     a batch file run on the Command tab once the window is shown\n"
           "                (the last one named is run)\n"
           "  SETTINGS      the settings file to use instead of Quarver.INI (\".INI\" is\n"
           "                added when the name has no extension); what follows it is ignored\n"
           "  --open FILE   open a file: a .qbt runs as the start-up batch, a .qrv opens the\n"
           "                analysis window, a .lst the list editor, a .qs the Scriptor; when\n"
           "                Quarver is running already, that window opens the file\n"
           "  --version     print the version and end\n"
           "  --help        print this text and end\n"
           "  --            everything after it is a batch or settings file name\n";
}

std::string VersionText(const std::string& version) {
    return "Quarver for Windows " + version + "\n";
}

OpenKind OpenKindOf(const std::string& fileName) {
    const std::string ext = plat::ToLower(plat::ExtractFileExt(fileName));
    if (ext == ".qbt") return OpenKind::Batch;
    if (ext == ".qrv") return OpenKind::Video;
    if (ext == ".lst") return OpenKind::List;
    if (ext == ".qs") return OpenKind::Script;
    return OpenKind::Unknown;
}

} // namespace qv
