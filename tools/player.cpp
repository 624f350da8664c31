// The players (QuarvPlW, QuarvPly, QuarvPW6): play a Quarver file in a window of their own, with
// its sound, as the player switches ask. Built once per name; QV_TOOL_NAME says which.
#include "tools/common/selfrun.h"
#include "tools/common/toolmain.h"
#include "tools/playback/playback.h"
#include "tools/playback/sdlscreen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qv::tools {
namespace {

Outcome Finish(const std::string& name, const play::Options& options, play::Movie& movie) {
    play::SdlScreen screen;
    play::SystemClock clock;
    play::Result result = play::Play(movie, name, options, screen, clock);
    std::vector<std::string> lines = play::ReportLines(QV_TOOL_NAME, name, options, result);
    return result.ok ? Succeeded(lines) : Outcome{false, lines};
}

// A self-running program made by QrvCompi is this player with a file and switches attached; run
// without a file, it plays the first attached file with the attached switches, which switches on
// its own command line override.
Outcome PlayAttached(const ToolArgs& args) {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::string self{std::istreambuf_iterator<char>(in), {}};
    Attachments attachments;
    if (!ReadAttachments(self, attachments) || attachments.files.empty())
        return Failed("Error, no Quarver file was named to play.");
    self.clear();
    self.shrink_to_fit();
    auto& [name, bytes] = attachments.files.front();
    std::istringstream words(attachments.switches);
    std::vector<std::string> combined{std::istream_iterator<std::string>(words), {}};
    for (const Switch& s : args.switches)
        combined.push_back(std::string("/") + s.letter + s.value);
    play::Options options;
    std::string error;
    if (!play::ParseOptions(ParseArgs(combined), options, error)) return Failed(error);
    play::Movie movie;
    if (!movie.OpenBytes(std::move(bytes), error))
        return Failed("Error, cannot play the attached " + name + ": " + error + ".");
    return Finish(name + " (attached)", options, movie);
}

Outcome Play(const ToolArgs& args) {
    if (args.files.empty()) return PlayAttached(args);
    const std::string& name = args.files[0];
    play::Options options;
    std::string error;
    if (!play::ParseOptions(args, options, error)) return Failed(error);
    play::Movie movie;
    if (!movie.OpenFile(name, options.preload, error))
        return Failed("Error, cannot play " + name + ": " + error + ".");
    return Finish(name, options, movie);
}

// The program's "List" button starts the player with "/?" and no report window: on a desktop the
// usage then goes into a message box, since nobody reads the player's standard output.
void ShowUsageBox(const std::string& text) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    // The box is as wide as its longest line: long lines are folded at blanks.
    constexpr size_t kWidth = 96;
    std::string shown, line;
    auto flush = [&] {
        while (line.size() > kWidth) {
            size_t cut = line.rfind(' ', kWidth);
            if (cut == std::string::npos || cut < 8) cut = kWidth;
            shown += line.substr(0, cut) + "\n";
            line = "      " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
        }
        shown += line + "\n";
        line.clear();
    };
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            flush();
        else
            line += c;
    }
    flush();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, QV_TOOL_NAME " switches", shown.c_str(),
                             nullptr);
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{QV_TOOL_NAME, play::UsageLines(QV_TOOL_NAME)};
    SetUsageWindow(ShowUsageBox);
    return RunTool(info, argc, argv, Play);
}
