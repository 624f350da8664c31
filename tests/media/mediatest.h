#pragma once
// What the media tests share: media made with the ffmpeg command, pictures and sound read through
// the media input, and the measures they are judged by.
#include "media/input.h"
#include "mediafixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mediatest {

// Every picture of an input argument; empty with `error` set on failure.
inline std::vector<qv::media::Picture> ReadPictures(const std::string& arg, std::string& error,
                                                    const qv::media::PictureOptions& options = {}) {
    std::vector<qv::media::Picture> pictures;
    auto in = qv::media::PictureInput::Open(arg, options, error);
    if (!in) return pictures;
    qv::media::Picture p;
    while (in->Next(p, error))
        pictures.push_back(p);
    return pictures;
}

// The whole sound of an input argument.
inline qv::media::Sound ReadSound(const std::string& arg, const qv::media::SoundOptions& options,
                                  std::string& error) {
    qv::media::Sound all;
    auto in = qv::media::SoundInput::Open(arg, options, error);
    if (!in) return all;
    all.rate = in->Rate();
    all.channels = in->Channels();
    qv::media::Sound piece;
    while (in->Next(piece, error))
        all.samples.insert(all.samples.end(), piece.samples.begin(), piece.samples.end());
    return all;
}

// FFmpeg's own decode of a file: `count` pictures of w x h in RGB, one after the other.
inline std::string FfmpegRgb(const std::string& hostIn, const testsupport::TempDir& dir) {
    const std::string out = dir.file("ffmpeg-decode.rgb");
    if (!testsupport::makeMedia("-i '" + hostIn + "' -f rawvideo -pix_fmt rgb24", out)) return {};
    return testsupport::readFile(out);
}

inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// The frequency of a tone in one channel, from its upward crossings of a band around zero (a
// lossy coder's noise does not cross it).
inline double ToneFrequency(const qv::media::Sound& sound, int channel = 0) {
    const int64_t frames = sound.Frames();
    int peak = 0;
    for (int64_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(int(sound.samples[size_t(i * sound.channels + channel)])));
    const int band = peak / 4;
    int64_t crossings = 0, first = -1, last = -1;
    int side = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const int v = sound.samples[size_t(i * sound.channels + channel)];
        if (v < -band) side = -1;
        if (v > band && side < 0) {
            side = 1;
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return double(crossings - 1) * sound.rate / double(last - first);
}

} // namespace mediatest

namespace mediatest {

using ToolRun = mediafixture::ToolRun;

// Runs a built tool in `cwd` as the program would (arguments already quoted as a shell needs).
inline ToolRun RunTool(const std::string& tool, const std::string& args, const std::string& cwd) {
    // Built up by appending: GCC 12 warns falsely about "'" + std::string&&.
    std::string command = "'";
    command += testsupport::binDir();
    command += "/" + tool + "' " + args;
    return mediafixture::Shell(cwd, command);
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Command lines a tool must refuse: a non-zero exit, a report that begins "Error, " and says
// `says`, and the folder left exactly as it was.
struct Refusal {
    const char* args;
    const char* says;
};
inline void ExpectRefusals(const std::string& tool, const std::vector<Refusal>& cases,
                           const std::string& cwd) {
    const std::vector<std::string> before = FolderNames(cwd);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = RunTool(tool, c.args, cwd);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.output.rfind("Error, ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(FolderNames(cwd), before);
    }
}

inline uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return v;
}

} // namespace mediatest
