#pragma once
// Clips made with the ffmpeg command, QuarvC run as the program runs it, and ".qrv" files decoded
// back through the container and the decoder, for the media tests.
#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mediafixture {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// A shell command in `dir`, its standard output and error together.
inline ToolRun Shell(const std::string& dir, const std::string& command) {
    ToolRun run;
    std::string line = "cd '" + dir + "' && " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// ffmpeg with its chatter off; the arguments as the shell sees them.
inline void Ffmpeg(const std::string& dir, const std::string& args) {
    ToolRun r = Shell(dir, "ffmpeg -nostdin -v error -y " + args);
    ASSERT_EQ(r.exitCode, 0) << args << "\n" << r.output;
}

inline ToolRun QuarvC(const std::string& dir, const std::string& args) {
    std::string line = "'";
    line += testsupport::binDir();
    line += "/QuarvC' ";
    line += args;
    return Shell(dir, line);
}

// The frames of any video as RGB, width x height x 3 each, in display order. `input` is what
// is the "-i" argument with any input options before it.
inline std::vector<std::vector<uint8_t>> SourceFrames(const std::string& dir,
                                                      const std::string& input, int width,
                                                      int height, const std::string& filter = "") {
    std::string raw = dir + "/source.rgb";
    Ffmpeg(dir, input + " " + (filter.empty() ? "" : "-vf " + filter + " ") +
                    "-f rawvideo -pix_fmt rgb24 '" + raw + "'");
    std::string bytes = testsupport::readFile(raw);
    std::remove(raw.c_str());
    std::vector<std::vector<uint8_t>> frames;
    size_t size = size_t(width) * size_t(height) * 3;
    for (size_t at = 0; size > 0 && at + size <= bytes.size(); at += size)
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return frames;
}

struct Decoded {
    qv::media::qrv::Header header;
    std::vector<int32_t> sizes;
    std::vector<std::vector<uint8_t>> rgb;
    std::vector<qv::media::Picture> pictures;
    std::vector<int16_t> sound;
    std::vector<bool> key;
    std::string error;
};

inline Decoded Decode(const std::string& hostPath) {
    Decoded d;
    qv::media::qrv::Reader reader;
    if (!reader.Open(plat::ProgramPath(hostPath), d.error)) return d;
    d.header = reader.header();
    d.sizes = reader.FrameSizes();
    qv::media::codec::Decoder decoder(reader.header());
    std::vector<uint8_t> record;
    for (int32_t i = 0; i < d.header.frameCount; ++i) {
        if (!reader.ReadFrame(i, record, d.error) || !decoder.Decode(record, d.error)) return d;
        d.pictures.push_back(decoder.Shown());
        d.rgb.push_back(d.pictures.back().rgb);
        d.key.push_back(decoder.WasKey());
        d.sound.insert(d.sound.end(), decoder.Sound().begin(), decoder.Sound().end());
    }
    return d;
}

inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// The frequency of a tone by its rising zero crossings.
inline double ToneFrequency(const std::vector<int16_t>& samples, int channels, int rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = size_t(channels); i < samples.size(); i += size_t(channels))
        if (samples[i - size_t(channels)] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i / size_t(channels);
            last = i / size_t(channels);
            ++crossings;
        }
    if (crossings < 2) return 0;
    return double(crossings - 1) * rate / double(last - first);
}

} // namespace mediafixture
