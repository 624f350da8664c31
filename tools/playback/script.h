#pragma once
// QuarvScript: one command a line, run from the top.
//   play file [switches]   plays a Quarver file (the player's switches, e.g. /L2/F15)
//   wait seconds           waits (fractions allowed), the last picture staying on the screen
//   goto label [times]     carries on after the line ":label"; with a count, only that many times
//   :label                 a place to go to
//   end                    ends the script
//   ; remark   // remark   blank lines: not commands
// The whole script is checked before it runs, so a line that cannot be understood stops it before
// anything plays, with its number.
#include "tools/playback/options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::tools::play {

struct ScriptLine {
    enum Kind { Play, Wait, Goto, End } kind = End;
    int number = 0; // line number from 1
    std::string file;
    std::vector<std::string> switches; // as written after the file
    int64_t microseconds = 0;          // wait
    size_t target = 0;                 // goto: index of the first line after the label
    int times = -1;                    // goto: -1 always
};

// False with a report line naming the line and its number.
bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptLine>& lines,
                 std::string& error);

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Plays one line's file; false stops the script (the user stopped it, or `error` says why).
    virtual bool Play(const ScriptLine& line, std::string& error) = 0;
    // False when the user stopped the script while it waited.
    virtual bool Wait(int64_t microseconds) = 0;
};

struct ScriptResult {
    bool ok = true;
    bool stopped = false;
    std::string error;
    std::vector<std::string> played;
    int64_t waits = 0, jumps = 0;
};

ScriptResult RunScript(const std::vector<ScriptLine>& lines, ScriptHost& host);

// The words of a line: blanks separate them, double quotes hold a word with blanks.
std::vector<std::string> SplitWords(const std::string& line);

} // namespace qv::tools::play
