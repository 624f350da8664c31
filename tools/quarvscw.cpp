// QuarvScW (reached as QuarvScr): runs a QuarvScript. The files play one after the other in one
// window, which keeps the last picture while the script waits. Switches on the runner's command
// line apply to every file, before the switches of the script's own line.
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"
#include "tools/playback/playback.h"
#include "tools/playback/script.h"
#include "tools/playback/sdlscreen.h"

namespace qv::tools {
namespace {

class Host : public play::ScriptHost {
public:
    explicit Host(const ToolArgs& args) {
        for (const Switch& s : args.switches)
            common_.push_back(std::string("/") + s.letter + s.value);
    }

    bool Play(const play::ScriptLine& line, std::string& error) override {
        std::vector<std::string> words = common_;
        words.insert(words.end(), line.switches.begin(), line.switches.end());
        play::Options options;
        if (!play::ParseOptions(ParseArgs(words), options, error)) return false;
        play::Movie movie;
        std::string why;
        if (!movie.OpenFile(line.file, options.preload, why)) {
            error = "cannot play " + line.file + ": " + why + ".";
            return false;
        }
        play::Result result = play::Play(movie, line.file, options, screen_, clock_);
        frames_ += result.shown;
        if (!result.ok) {
            error = result.error.rfind("Error, ", 0) == 0 ? result.error.substr(7) : result.error;
            return false;
        }
        return !result.stopped;
    }

    bool Wait(int64_t microseconds) override {
        int64_t until = clock_.Now() + microseconds;
        do {
            for (play::Key key : screen_.Poll())
                if (key == play::Key::Stop || key == play::Key::Close) return false;
            clock_.WaitUntil(std::min(until, clock_.Now() + 20000));
        } while (clock_.Now() < until);
        return true;
    }

    int64_t Frames() const { return frames_; }

private:
    std::vector<std::string> common_;
    play::SdlScreen screen_;
    play::SystemClock clock_;
    int64_t frames_ = 0;
};

Outcome RunScript(const ToolArgs& args) {
    if (args.files.empty()) return Failed("Error, no script was named.");
    const std::string& name = args.files[0];
    std::string error;
    std::optional<std::string> text = ReadInput(name, error);
    if (!text) return Failed(error);
    std::vector<play::ScriptLine> lines;
    if (!play::ParseScript(*text, name, lines, error)) return Failed(error);
    Host host(args);
    play::ScriptResult result = play::RunScript(lines, host);
    auto count = [](size_t n, const char* one, const char* many) {
        return Thousands(n) + " " + (n == 1 ? one : many);
    };
    std::string played;
    for (size_t i = 0; i < result.played.size() && i < 20; ++i)
        played += (i ? ", " : "") + result.played[i];
    if (result.played.size() > 20) played += ", ...";
    std::vector<std::string> report;
    if (!result.ok) report.push_back(result.error);
    report.push_back("QuarvScW: ran " + name + ": " +
                     count(result.played.size(), "file played", "files played") + ", " +
                     count(size_t(result.waits), "wait", "waits") + ", " +
                     count(size_t(result.jumps), "jump", "jumps") + ", " +
                     count(size_t(host.Frames()), "frame shown", "frames shown") +
                     (result.stopped ? "; stopped by the user." : "."));
    if (!played.empty()) report.push_back("Played: " + played + ".");
    return result.ok ? Succeeded(report) : Outcome{false, report};
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{"QuarvScW",
                  {"QuarvScW script.qs [player switches]: runs a QuarvScript.",
                   "Commands: play file [switches], wait seconds, goto label [times], :label, "
                   "end; lines starting with ; or // are remarks."}};
    return RunTool(info, argc, argv, RunScript);
}
