#pragma once
// The program's command line. Arguments that begin with "--" are the program's options; every
// other argument is a parameter as the program has always read them (".qbt" names a batch run at
// start-up, the first other one names the settings file). After a lone "--" everything is a
// parameter, so that a settings file whose name begins with "--" can still be named.
#include <string>
#include <vector>

namespace qv {

struct ProgramArguments {
    enum class Action {
        Run,     // start (or hand --open to a running instance)
        Version, // print VersionText and end
        Help,    // print UsageText and end
        Invalid, // an unknown option: `error` and the usage on stderr
    };
    Action action = Action::Run;
    // --open FILE, empty when not given. "--open" with nothing after it is a plain start: that is
    // what a desktop launcher's "--open %f" gives when no file was chosen.
    std::string openFile;
    std::vector<std::string> parameters; // the other arguments, in order
    std::string error;
};

// args without the program name.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& args);

// What --help prints.
std::string UsageText();
// What --version prints, for a version such as "4.0g".
std::string VersionText(const std::string& version);

// The kind of file --open was given, by its extension (without regard to case).
enum class OpenKind { Batch, Video, List, Script, Unknown };
OpenKind OpenKindOf(const std::string& fileName);

} // namespace qv
