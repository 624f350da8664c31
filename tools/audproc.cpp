// AudProc: the sound processor. Reads the sound of a file (a sound file, a video's own track, a
// Quarver file's sound, or raw bytes of a given layout), a numbered sequence or a list, and writes
// one PCM WAV file at the rate, depth and channels asked.
#include "media/input.h"
#include "media/writers.h"
#include "tools/common/inputs.h"
#include "tools/common/progress.h"
#include "tools/common/soundswitches.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <cstdio>

namespace qv::tools {
namespace {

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
    SoundSwitches sound;
    if (!ReadSoundSwitches(args, input, sound, error)) return Failed(error);
    // Refused before any work is done.
    if (!media::CheckTarget(output, args.Has('O'), error)) return Failed(error);
    media::SoundOptions options = sound.options;
    // Data ("not sound", /Y5) is read as 8-bit mono and converted like any sound.
    options.rate = sound.rate;
    options.channels = sound.channels;
    auto in = media::SoundInput::Open(input, options, error);
    if (!in) return Failed(error);
    const media::SoundFormat source = in->SourceFormat();
    const int outBits = sound.bits ? sound.bits : source.bits;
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
                      (options.startMs > 0 || options.endMs > 0 ? " between /S and /E." : "."));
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
