// The player: pictures as fast as possible against the file's own frame rate, how far sound and
// picture part over a minute (from the player's own summary), and the memory of playing a 100 MB
// file from disk against a 10 MB one (flat: about 1).
#include "benchmain.h"
#include "player/clipmaker.h"

#include "platform/paths.h"
#include "tools/playback/playback.h"
#include "tools/playback/sdlscreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qv::tools;

// Clips are made once a run: the large ones take a while to encode.
std::string Clip(const std::string& name, const playertest::ClipShape& shape) {
    std::string host = qvbench::Folder() + "/" + name;
    if (!std::filesystem::exists(host)) {
        std::string error;
        if (!playertest::MakeClip(host, shape, error)) std::abort();
    }
    return host;
}

// A clip of w x h at 15 frames a second.
playertest::ClipShape Shape(int width, int height, int frames) {
    playertest::ClipShape shape;
    shape.width = width;
    shape.height = height;
    shape.frames = frames;
    shape.rateField = -6667;
    return shape;
}

void UseDummyDrivers() {
    // A benchmark has no display to show on and no loudspeaker to fill.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

play::Result PlayOnce(const std::string& host, const std::string& switches) {
    play::Options options;
    std::string error;
    if (!play::ParseOptions(ParseArgs({switches}), options, error)) std::abort();
    play::Movie movie;
    if (!movie.OpenFile(plat::ProgramPath(host), options.preload, error)) std::abort();
    play::SdlScreen screen;
    play::SystemClock clock;
    return play::Play(movie, "clip.qrv", options, screen, clock);
}

// 640 x 480 at 15 frames a second, every picture random: the decoder's heaviest work.
void BM_PlayAsFastAsPossible(benchmark::State& state) {
    UseDummyDrivers();
    playertest::ClipShape shape = Shape(640, 480, 90);
    shape.noise = true;
    std::string host = Clip("fast.qrv", shape);
    // The rate from the processor time the player took (its SDL threads too), which a busy
    // machine disturbs less than the clock; the clock's figure beside it.
    double rate = 0, wallRate = 0;
    for (auto _ : state) {
        timespec before{}, after{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        play::Result r = PlayOnce(host, "/F");
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        double cpu =
            double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
        rate = double(r.shown) / cpu;
        wallRate = double(r.shown) / (double(r.microseconds) / 1e6);
    }
    const double fileRate = 100000.0 / 6667.0;
    state.counters["fps_per_file_rate"] = rate / fileRate;
    state.counters["wall_fps_per_file_rate"] = wallRate / fileRate;
}
BENCHMARK(BM_PlayAsFastAsPossible)->Unit(benchmark::kMillisecond)->Iterations(1);

// A minute of pictures and sound at 15 frames a second, played at its own rate.
void BM_SoundAndPictureOverAMinute(benchmark::State& state) {
    UseDummyDrivers();
    playertest::ClipShape shape = Shape(320, 240, 900);
    shape.soundRate = 22050;
    std::string host = Clip("minute.qrv", shape);
    play::Result r;
    for (auto _ : state)
        r = PlayOnce(host, "/S");
    state.counters["drift_ms"] = double(r.maxDrift) / 1000;
    state.counters["drift_per_frame"] = double(r.maxDrift) / double(r.frameTime);
    state.counters["mean_drift_per_frame"] =
        double(r.driftTotal) / double(std::max<int64_t>(1, r.driftSamples)) / double(r.frameTime);
    state.counters["dropped"] = double(r.dropped);
    state.counters["time_per_file_time"] =
        double(r.microseconds) / double(r.frameTime * int64_t(shape.frames));
}
BENCHMARK(BM_SoundAndPictureOverAMinute)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime();

// Ten seconds of pictures without sound at the file's rate: the time taken against the file's
// running time (1 when the frames come at the rate asked), and the frames late or dropped.
void BM_PlayAtTheFileRate(benchmark::State& state) {
    UseDummyDrivers();
    playertest::ClipShape shape = Shape(320, 240, 150);
    std::string host = Clip("ten.qrv", shape);
    play::Result r;
    for (auto _ : state)
        r = PlayOnce(host, "/S");
    state.counters["time_per_file_time"] =
        double(r.microseconds) / double(r.frameTime * int64_t(shape.frames));
    state.counters["late"] = double(r.late);
    state.counters["dropped"] = double(r.dropped);
}
BENCHMARK(BM_PlayAtTheFileRate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime();

// The player's peak memory as a separate process, as the program starts it.
long PeakKiB(const std::string& host) {
    std::string player =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/QuarvPlW";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(player.c_str(), player.c_str(), host.c_str(), "/F", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void BM_MemoryPlayingFromDisk(benchmark::State& state) {
    UseDummyDrivers();
    playertest::ClipShape shape = Shape(640, 480, 33); // about 10 MB
    shape.noise = true;
    std::string small = Clip("10mb.qrv", shape);
    shape.frames = 330; // about 100 MB
    std::string large = Clip("100mb.qrv", shape);
    long smallKiB = 0, largeKiB = 0;
    for (auto _ : state) {
        smallKiB = PeakKiB(small);
        largeKiB = PeakKiB(large);
    }
    state.counters["peak_kib_10mb"] = double(smallKiB);
    state.counters["peak_kib_100mb"] = double(largeKiB);
    state.counters["file_mib"] = double(std::filesystem::file_size(large)) / (1 << 20);
    state.counters["growth_100mb_over_10mb"] = double(largeKiB) / double(std::max(1L, smallKiB));
}
BENCHMARK(BM_MemoryPlayingFromDisk)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
