// The command history against the system's own tool, as wall-clock times: "type" of a 10 MB text
// file with the Command tab shown (its history box attached, shown and painted) against cat of the
// same file. With it go the history's size afterwards and how much the program's peak memory grew
// over the runs, which must stay flat however big the file.
#include "benchmain.h"
#include "engine/engine.h"
#include "platform/paths.h"
#include "tabs/Command.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// Peak resident memory of this process so far, in KiB.
long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 10 MB of text lines: mostly short ones of varied length, now and then a long one.
const std::string& TextFile() {
    static const std::string path = [] {
        const std::string file = qvbench::Folder() + "/big.txt";
        std::ofstream out(file, std::ios::binary);
        std::size_t written = 0;
        for (int i = 0; written < 10u * 1000 * 1000; ++i) {
            std::string line = "line " + std::to_string(i) + " ";
            line += std::string(i % 50 == 0 ? 1500 : static_cast<std::size_t>(i * 37 % 120), 'x');
            line += "\r\n";
            out << line;
            written += line.size();
        }
        return file;
    }();
    return path;
}

void BM_TypeWithCommandTab(benchmark::State& state) {
    const std::string command = "type \"" + plat::ProgramPath(TextFile()) + "\"";
    qv::Engine engine;
    engine.settings.CommandDirectory = plat::ProgramPath(qvbench::Folder());
    engine.ShowPrompt();
    qv::Tcommandform form(engine);
    form.resize(600, 300);
    form.show();
    form.AttachHistory();
    QCoreApplication::processEvents();
    const long before = PeakMemoryKiB();
    for (auto _ : state) {
        engine.RunCommand({}, command);
        QCoreApplication::processEvents(); // the box is drawn as the user sees it
    }
    state.counters["history_bytes"] = static_cast<double>(engine.history.TextLength());
    state.counters["box_lines"] = form.commandhistory->blockCount();
    state.counters["peak_growth_kib"] = static_cast<double>(PeakMemoryKiB() - before);
}
BENCHMARK(BM_TypeWithCommandTab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatReference(benchmark::State& state) {
    const std::string command = "cat '" + TextFile() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}
BENCHMARK(BM_CatReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
