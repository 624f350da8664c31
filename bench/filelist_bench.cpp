// The file picker's file list on a directory of 20,000 files: showing it against ls -l of the
// same directory, and bringing it up to date in place after one file was added against the first
// fill (the user's highlights must survive the refresh).
#include "benchmain.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "widgets/filepicker.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string& Flat() {
    static const std::string dir = [] {
        const std::string path = qvbench::Folder() + "/flat";
        fs::create_directories(path);
        for (int f = 0; f < 20000; ++f)
            std::ofstream(path + "/file" + std::to_string(f) + ".dat") << f;
        return path;
    }();
    return dir;
}

void BM_FileListFill(benchmark::State& state) {
    const std::string directory = plat::ProgramPath(Flat());
    qv::FileList list;
    list.resize(200, 300);
    list.show();
    for (auto _ : state) {
        if (!list.SetDirectory(directory)) state.SkipWithError("directory not shown");
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_FileListFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileListLs(benchmark::State& state) {
    const std::string command = "ls -l '" + Flat() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
}
BENCHMARK(BM_FileListLs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileListRefresh(benchmark::State& state) {
    const std::string directory = plat::ProgramPath(Flat());
    qv::Engine engine;
    qv::FileList list;
    list.setMultiSelect(true);
    list.resize(200, 300);
    list.show();
    list.SetDirectory(directory);
    const std::string added = Flat() + "/file10000a.dat";
    for (auto _ : state) {
        state.PauseTiming();
        list.clearSelection();
        list.SetSelected(5, true);
        list.SetSelected(15000, true);
        list.SetItemIndex(100);
        std::ofstream(added) << "new";
        state.ResumeTiming();

        qv::RefreshFileList(engine, list, {});
        QApplication::processEvents();

        state.PauseTiming();
        if (list.Count() != 20001 || !list.Selected(5) || !list.Selected(15001) ||
            list.ItemIndex() != 101 || !list.Selected(101))
            state.SkipWithError("refresh lost the highlights or the new file");
        fs::remove(added);
        list.SetDirectory(directory);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileListRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
