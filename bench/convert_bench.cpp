// The graphics and sound processors against the ffmpeg command doing the same job, as wall-clock
// times of whole runs (both are programs of their own): a 320 x 240 clip into BMP pictures, and a
// minute of sound into 22,050 hz 16-bit mono WAV.
#include "benchmain.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void Run(benchmark::State& state, const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        state.SkipWithError(command.c_str());
}

// The inputs, made once: ten seconds of a 320 x 240 clip at 25 frames a second, and a minute of a
// tone at 44,100 hz in stereo.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = qvbench::Folder() + "/media";
        fs::create_directories(f);
        const std::string make = "ffmpeg -nostdin -loglevel error -y ";
        if (std::system((make +
                         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v mjpeg "
                         "-q:v 3 '" +
                         f + "/clip.avi'")
                            .c_str()) != 0 ||
            std::system((make +
                         "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=60 "
                         "-ac 2 '" +
                         f + "/sound.wav'")
                            .c_str()) != 0)
            return std::string();
        return f;
    }();
    return folder;
}

std::string Tool(const char* name) {
    return std::string(QUARVER_BIN_DIR) + "/" + name;
}

// Each run writes into a fresh folder, so that no run is slowed by the files of the one before.
std::string Fresh(const std::string& name) {
    const std::string out = Folder() + "/" + name;
    fs::remove_all(out);
    fs::create_directories(out);
    return out;
}

void BM_ImgProcBmp(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh("imgproc");
        state.ResumeTiming();
        Run(state, "cd '" + out + "' && '" + Tool("ImgProc") + "' ../clip.avi out.bmp /Z");
    }
}
BENCHMARK(BM_ImgProcBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The default conversion: 8-bit pictures through a palette made from the clip.
void BM_ImgProcBmp8(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh("imgproc8");
        state.ResumeTiming();
        Run(state, "cd '" + out + "' && '" + Tool("ImgProc") + "' ../clip.avi out.bmp");
    }
}
BENCHMARK(BM_ImgProcBmp8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegBmp(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = Fresh("ffmpeg");
        state.ResumeTiming();
        Run(state, "cd '" + out + "' && ffmpeg -nostdin -y -i ../clip.avi out%04d.bmp");
    }
}
BENCHMARK(BM_FfmpegBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AudProc(benchmark::State& state) {
    for (auto _ : state)
        Run(state, "cd '" + Folder() + "' && '" + Tool("AudProc") +
                       "' sound.wav audproc.wav /O/R22050/B16/C1");
}
BENCHMARK(BM_AudProc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegSound(benchmark::State& state) {
    for (auto _ : state)
        Run(state, "cd '" + Folder() +
                       "' && ffmpeg -nostdin -y -i sound.wav -ar 22050 -ac 1 "
                       "-c:a pcm_s16le ffmpeg.wav");
}
BENCHMARK(BM_FfmpegSound)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
