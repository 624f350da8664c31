#pragma once
// Shell commands for the media tests, ".qrv" files decoded back through the container and the
// decoder, and the source frames they are compared with. Running tools, PSNR and tones build on
// these in mediatest.h.
#include "media/codec/decoder.h"
#include "media/container/qrvfile.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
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

// The frames of any video as RGB, width x height x 3 each, in display order. `input` is the "-i"
// argument (a host path) with any input options before it.
inline std::vector<std::vector<uint8_t>>
SourceFrames(const testsupport::TempDir& dir, const std::string& input, int width, int height) {
    const std::string raw = dir.file("source.rgb");
    if (!testsupport::makeMedia(input + " -f rawvideo -pix_fmt rgb24", raw)) return {};
    std::string bytes = testsupport::readFile(raw);
    std::remove(raw.c_str());
    std::vector<std::vector<uint8_t>> frames;
    const size_t size = size_t(width) * size_t(height) * 3;
    for (size_t at = 0; size > 0 && at + size <= bytes.size(); at += size)
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
    return frames;
}

struct Decoded {
    qv::media::qrv::Header header;
    std::vector<int32_t> sizes;
    std::vector<std::vector<uint8_t>> rgb;
    std::vector<qv::media::Picture> pictures;
    qv::media::Sound sound;
    std::vector<bool> key;
    std::string error;
};

inline Decoded Decode(const std::string& hostPath) {
    Decoded d;
    qv::media::qrv::Reader reader;
    if (!reader.Open(plat::ProgramPath(hostPath), d.error)) return d;
    d.header = reader.header();
    d.sizes = reader.FrameSizes();
    d.sound.rate = int(d.header.soundRate);
    d.sound.channels = d.header.soundChannels;
    qv::media::codec::Decoder decoder(reader.header());
    std::vector<uint8_t> record;
    for (int32_t i = 0; i < d.header.frameCount; ++i) {
        if (!reader.ReadFrame(i, record, d.error) || !decoder.Decode(record, d.error)) return d;
        d.pictures.push_back(decoder.Shown());
        d.rgb.push_back(d.pictures.back().rgb);
        d.key.push_back(decoder.WasKey());
        d.sound.samples.insert(d.sound.samples.end(), decoder.Sound().begin(),
                               decoder.Sound().end());
    }
    return d;
}

} // namespace mediafixture
