// AudProc: the sound processor. Reads the sound of a file (a sound file, a video's own track, a
// Quarver file's sound, or raw bytes of a given layout), a numbered sequence or a list, and writes
// one PCM WAV file at the rate, depth and channels asked.
#include "media/input.h"
#include "media/writers.h"
#include "tools/common/inputs.h"
#include "tools/common/progress.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <cstdio>

namespace qv::tools {
namespace {

// Raw input layouts of /Y: 1 8-bit mono, 2 8-bit stereo, 3 16-bit mono, 4 16-bit stereo (5, the
// mixer's "not sound" entry, reads as 1).
media::RawLayout RawLayoutFor(long long type, long long rate, long long skip) {
    if (type == 5) type = 1;
    media::RawLayout raw;
    raw.bits = type >= 3 ? 16 : 8;
    raw.channels = (type == 2 || type == 4) ? 2 : 1;
    raw.rate = static_cast<int>(rate);
    raw.skipBytes = static_cast<uint64_t>(skip);
    return raw;
}

std::string Seconds(int64_t frames, int rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate > 0 ? double(frames) / double(rate) : 0.0);
    return text;
}

Outcome Convert(const ToolArgs& args) {
    if (args.files.empty()) return Failed("Error, no input file was named.");
    const std::string& input = args.files[0];
    std::string output = args.files.size() > 1 ? args.files[1] : DefaultOutputName(input, ".wav");
    std::string error;
    auto type = NumberSwitch(args, 'Y', 0, 5, 0, error);
    auto forcedRate = type ? NumberSwitch(args, 'D', 1000, 200000, 11025, error) : std::nullopt;
    auto skip = forcedRate ? NumberSwitch(args, 'K', 0, 1LL << 40, 0, error) : std::nullopt;
    auto rate = skip ? NumberSwitch(args, 'R', 0, 200000, 0, error) : std::nullopt;
    auto bits = rate ? NumberSwitch(args, 'B', 0, 16, 0, error) : std::nullopt;
    auto channels = bits ? NumberSwitch(args, 'C', 0, 2, 0, error) : std::nullopt;
    auto track = channels ? NumberSwitch(args, 'T', 0, 999, 0, error) : std::nullopt;
    auto startMs = track ? NumberSwitch(args, 'S', 0, 1LL << 40, 0, error) : std::nullopt;
    auto endMs = startMs ? NumberSwitch(args, 'E', 0, 1LL << 40, 0, error) : std::nullopt;
    if (!endMs) return Failed(error);
    if (*bits != 0 && *bits != 8 && *bits != 16) return Failed("Error, /B takes 8 or 16.");
    if (*rate != 0 && *rate < 1000) return Failed("Error, /R takes a rate of 1000 hz or more.");
    if (*endMs > 0 && *endMs <= *startMs)
        return Failed("Error, /E" + std::to_string(*endMs) + " does not lie after /S" +
                      std::to_string(*startMs) + ".");
    // Refused before any work is done.
    if (!media::CheckTarget(output, args.Has('O'), error)) return Failed(error);

    media::SoundOptions options;
    options.track = *track > 0 ? static_cast<int>(*track - 1) : 0; // /T counts from 1
    options.rate = static_cast<int>(*rate);
    options.channels = static_cast<int>(*channels);
    options.startMs = *startMs;
    options.endMs = *endMs;
    // Files without a header are read as raw sound: by /Y, or as 8-bit mono for ".raw".
    if (*type > 0 || LowerExtension(input) == ".raw")
        options.raw = RawLayoutFor(*type > 0 ? *type : 1, *forcedRate, *skip);
    auto in = media::SoundInput::Open(input, options, error);
    if (!in) return Failed(error);
    const media::SoundFormat source = in->SourceFormat();
    const int outBits = *bits ? static_cast<int>(*bits) : source.bits;
    auto wav =
        media::WavWriter::Open(output, in->Rate(), outBits, in->Channels(), args.Has('O'), error);
    if (!wav) return Failed(error);

    ProgressBegin(args);
    const std::optional<int64_t> total = in->Frames();
    media::Sound piece;
    while (in->Next(piece, error)) {
        if (!wav->Write(piece, error)) return Failed(error);
        if (total)
            Progress(wav->Frames(), *total,
                     Seconds(wav->Frames(), in->Rate()) + " of " + Seconds(*total, in->Rate()) +
                         " seconds");
    }
    if (!error.empty()) return Failed(error);
    if (wav->Frames() == 0)
        return Failed("Error, no sound is left of " + input +
                      (*startMs > 0 || *endMs > 0 ? " between /S and /E." : "."));
    if (!wav->Finish(error)) return Failed(error);
    return Succeeded({"AudProc: " + input + " converted into " + output + ".",
                      std::to_string(in->Rate()) + " hz, " + std::to_string(outBits) + " bit, " +
                          (in->Channels() == 1 ? "mono" : "stereo") + ", " +
                          Seconds(wav->Frames(), in->Rate()) + " seconds, " +
                          Thousands(wav->Bytes()) + " bytes."});
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{"AudProc",
                  {"AudProc input [output.wav] [switches]: converts sound into a PCM WAV file.",
                   "Reads WAV, AU, AIFF, MP3, MP2, the sound tracks of videos and Quarver files, "
                   "sequences and list files.",
                   "/R rate in hz, /B bits (8 or 16), /C channels (1 mono, 2 stereo), /T track "
                   "(from 1), /S start and /E end in milliseconds, /O overwrite.",
                   "/Y raw input (1 8-bit mono, 2 8-bit stereo, 3 16-bit mono, 4 16-bit stereo), "
                   "/D its rate, /K bytes to skip."}};
    return RunTool(info, argc, argv, Convert);
}
