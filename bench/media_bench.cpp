// The compressor and the ".qrv" decoder against FFmpeg on the same clips: QuarvC against ffmpeg
// decoding the clip and against ffmpeg's msvideo1 encoder; the picture quality QuarvC reaches at
// the data rates of ffmpeg's cinepak and msvideo1 encoders; the lossless size against zmbv of the
// same palette frames; and decoding a 640 x 480 file against its playing time.
#include "benchmain.h"
#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Bin() {
    return QUARVER_BIN_DIR;
}

bool Shell(const std::string& command) {
    std::string line = "cd '" + qvbench::Folder() + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

std::string Read(const std::string& name) {
    return plat::ReadWholeFile(plat::ProgramPath(qvbench::Folder() + "/" + name)).value_or("");
}

// 320 x 240 at 15 frames per second, 4 seconds, with a tone.
const std::string& Clip() {
    static std::string name = [] {
        Shell("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=15 -f lavfi -i "
              "sine=frequency=440:sample_rate=22050 -t 4 -c:v ffv1 -c:a pcm_s16le clip.avi");
        return std::string("clip.avi");
    }();
    return name;
}

std::vector<std::vector<uint8_t>> Frames(const std::string& input) {
    Shell("ffmpeg -nostdin -y -i " + input + " -f rawvideo -pix_fmt rgb24 frames.rgb");
    std::string bytes = Read("frames.rgb");
    std::vector<std::vector<uint8_t>> frames;
    const size_t size = 320 * 240 * 3;
    for (size_t at = 0; at + size <= bytes.size(); at += size)
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return frames;
}

// The mean over frames of each frame's PSNR in RGB against the source.
double MeanPsnr(const std::vector<std::vector<uint8_t>>& source,
                const std::vector<std::vector<uint8_t>>& coded) {
    if (coded.size() < source.size() || source.empty()) return 0;
    double total = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < source[i].size(); ++k) {
            double d = double(source[i][k]) - double(coded[i][k]);
            sum += d * d;
        }
        double mse = sum / double(source[i].size());
        total += mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    }
    return total / double(source.size());
}

std::vector<std::vector<uint8_t>> DecodeQrv(const std::string& name) {
    std::vector<std::vector<uint8_t>> frames;
    qv::media::qrv::Reader reader;
    std::string why;
    if (!reader.Open(plat::ProgramPath(qvbench::Folder() + "/" + name), why)) return frames;
    qv::media::codec::Decoder decoder(reader.header());
    std::vector<uint8_t> record, rgb;
    for (int32_t i = 0; i < reader.header().frameCount; ++i) {
        if (!reader.ReadFrame(i, record, why) || !decoder.Decode(record, why)) break;
        decoder.ShownRgb(rgb);
        frames.push_back(rgb);
    }
    return frames;
}

void BM_QuarvC(benchmark::State& state) {
    const std::string clip = Clip();
    for (auto _ : state)
        if (!Shell("'" + Bin() + "/QuarvC' " + clip + " out.qrv /O/N240000/K20/V95/L0"))
            state.SkipWithError("QuarvC failed");
}
BENCHMARK(BM_QuarvC)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegDecode(benchmark::State& state) {
    const std::string clip = Clip();
    for (auto _ : state)
        if (!Shell("ffmpeg -nostdin -threads 1 -i " + clip + " -f null -"))
            state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegMsvideo1(benchmark::State& state) {
    const std::string clip = Clip();
    for (auto _ : state)
        if (!Shell("ffmpeg -nostdin -y -threads 1 -i " + clip + " -an -c:v msvideo1 ms.avi"))
            state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegMsvideo1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quality at the data rates ffmpeg's own 1990s codecs land on: one run, figures as counters.
void BM_QualityAtRate(benchmark::State& state) {
    const std::string clip = Clip();
    const auto source = Frames(clip);
    for (auto _ : state) {
        double best = 0, qrvAtBest = 0, worstMargin = 1e9;
        for (const char* codec : {"cinepak", "msvideo1"}) {
            std::string out = std::string(codec) + ".avi";
            if (!Shell("ffmpeg -nostdin -y -i " + clip + " -an -c:v " + codec + " " + out)) {
                state.SkipWithError("ffmpeg failed");
                return;
            }
            const double rate = double(Read(out).size()) / 4.0; // bytes per second
            const double theirs = MeanPsnr(source, Frames(out));
            const std::string qrv = std::string(codec) + ".qrv";
            const std::string amount = std::to_string(int64_t(rate));
            Shell("'" + Bin() + "/QuarvC' " + clip + " " + qrv + " /O/N" + amount + "/K" + amount +
                  "/V95/L-1");
            const double ours = MeanPsnr(source, DecodeQrv(qrv));
            state.counters[std::string(codec) + "_rate"] = rate;
            state.counters[std::string(codec) + "_psnr"] = theirs;
            state.counters[std::string("qrv_at_") + codec + "_psnr"] = ours;
            worstMargin = std::min(worstMargin, ours - theirs);
            if (theirs > best) {
                best = theirs;
                qrvAtBest = ours;
            }
        }
        state.counters["margin_db"] = worstMargin;
        (void)qrvAtBest;
    }
}
BENCHMARK(BM_QualityAtRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lossless: the compressor's palette frames, once as a lossless ".qrv", once as zmbv.
void BM_LosslessSize(benchmark::State& state) {
    const std::string clip = Clip();
    for (auto _ : state) {
        Shell("rm -f pal*.bmp");
        Shell("'" + Bin() + "/QuarvC' " + clip + " lossless.qrv /O/N0/K0/L-1");
        Shell("'" + Bin() + "/QuarvC' " + clip + " pal.bmp /O/N0/K0/L-1");
        Shell("ffmpeg -nostdin -y -start_number 1 -i pal%04d.bmp -c:v zmbv -pix_fmt pal8 zmbv.avi");
        const double qrv = double(Read("lossless.qrv").size());
        const double zmbv = double(Read("zmbv.avi").size());
        state.counters["qrv_bytes"] = qrv;
        state.counters["zmbv_bytes"] = zmbv;
        state.counters["qrv_per_zmbv_x100"] = zmbv > 0 ? 100 * qrv / zmbv : 0;
    }
}
BENCHMARK(BM_LosslessSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding a 640 x 480 file to true colour, frame by frame, on one core.
void BM_Decode640(benchmark::State& state) {
    static bool made = Shell("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=640x480:rate=15 -t 4 "
                             "-c:v ffv1 big.avi") &&
                       Shell("'" + Bin() + "/QuarvC' big.avi big.qrv /O/N300000/K20/V95/L-1");
    if (!made) {
        state.SkipWithError("no 640 x 480 file");
        return;
    }
    const std::string data = Read("big.qrv");
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    qv::media::qrv::MemoryFile file;
    std::string why;
    if (!qv::media::qrv::ParseFile(bytes, file, why)) {
        state.SkipWithError("unreadable file");
        return;
    }
    std::vector<uint8_t> rgb;
    for (auto _ : state) {
        qv::media::codec::Decoder decoder(file.header);
        for (const auto& frame : file.frames) {
            decoder.Decode(frame, why);
            decoder.ShownRgb(rgb);
        }
        benchmark::DoNotOptimize(rgb.data());
    }
    const double seconds = double(file.frames.size()) * 6667 / 100000;
    state.counters["playing_seconds"] = seconds;
    state.counters["times_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Decode640)->Unit(benchmark::kMillisecond);

} // namespace
