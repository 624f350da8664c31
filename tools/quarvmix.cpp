// QuarvMix: puts a sound into a Quarver file. The pictures are copied as they stand, chunk for
// chunk; the sound is cut into the share that plays while each frame is shown, coded, and stored
// in that frame, so that every frame's size in the table is what a drive must deliver for it.
#include "media/codec/sound.h"
#include "media/container/qrvfile.h"
#include "media/input.h"
#include "media/writers.h"
#include "platform/paths.h"
#include "tools/common/inputs.h"
#include "tools/common/progress.h"
#include "tools/common/qrvsound.h"
#include "tools/common/soundswitches.h"
#include "tools/common/toolmain.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace qv::tools {
namespace {

namespace qrv = media::qrv;
namespace codec = media::codec;

// Longer than any file a drive delivers, short enough that sample positions never overflow.
constexpr int64_t kMostSampleFrames = int64_t(1) << 40;
// The highest sound rate a reader of the header accepts.
constexpr int kMostRate = 192000;

// The first sample frame that plays with frame `frame` (from 0): exact, so that a long file never
// drifts against its pictures.
int64_t FrameStart(int64_t frame, int64_t frameTime, int64_t rate) {
    const int64_t t = frame * frameTime;
    return t / 100000 * rate + t % 100000 * rate / 100000;
}

// The record without its sound chunks; every other chunk (kinds unknown here too) stays byte for
// byte.
bool WithoutSound(std::span<const uint8_t> record, std::vector<uint8_t>& out, std::string& why) {
    thread_local std::vector<qrv::Chunk> chunks;
    if (!qrv::SplitChunks(record, chunks, why)) return false;
    out.clear();
    const uint8_t* from = record.data();
    for (const qrv::Chunk& c : chunks) {
        if (c.type != qrv::ChunkType::Sound) continue;
        const uint8_t* head = c.payload.data() - kChunkHeadBytes;
        out.insert(out.end(), from, head);
        from = c.payload.data() + c.payload.size();
    }
    out.insert(out.end(), from, record.data() + record.size());
    return true;
}

// The whole sound, or as much of it as `most` sample frames (`cut` says there was more).
bool ReadSound(media::SoundInput& in, int64_t most, std::vector<int16_t>& samples, bool& cut,
               std::string& error) {
    const size_t limit = size_t(most) * size_t(in.Channels());
    media::Sound piece;
    while (samples.size() < limit && in.Next(piece, error))
        samples.insert(samples.end(), piece.samples.begin(), piece.samples.end());
    if (!error.empty()) return false;
    cut = samples.size() > limit;
    if (cut) samples.resize(limit);
    return true;
}

Outcome Mix(const ToolArgs& args) {
    if (args.files.size() < 2)
        return Failed("Error, QuarvMix needs a Quarver file and a sound file.");
    const std::string& video = args.files[0];
    const std::string& soundArg = args.files[1];
    const std::string output = args.files.size() > 2 ? args.files[2]
                                                     : plat::ExtractFilePath(video) + "Mix_" +
                                                           plat::ExtractFileName(video);
    std::string error;
    auto level = NumberSwitch(args, 'L', 0, 9, 0, error);
    auto track = level ? NumberSwitch(args, 'M', 1, kTracks, 1, error) : std::nullopt;
    auto startFrame = track ? NumberSwitch(args, 'G', 1, INT32_MAX, 1, error) : std::nullopt;
    if (!startFrame) return Failed(error);
    std::optional<int32_t> rateField;
    if (!RateSwitch(args, 'F', rateField, error)) return Failed(error);
    SoundSwitches sound;
    if (!ReadSoundSwitches(args, soundArg, sound, error)) return Failed(error);
    const bool loop = args.Has('P');
    const bool overwrite = args.Has('O');
    // Refused before any work is done.
    if (!media::CheckTarget(output, overwrite, error)) return Failed(error);

    qrv::Reader reader;
    std::string why;
    if (!reader.Open(video, why)) {
        if (why == "it does not exist") return Failed("Error, cannot find " + video + ".");
        return Failed("Error, cannot mix sound into " + video + ": " + why + ".");
    }
    qrv::Header header = reader.header();
    const int32_t frames = header.frameCount;
    if (frames == 0) return Failed("Error, " + video + " has no frames to mix sound into.");
    if (*startFrame > frames)
        return Failed("Error, /G" + std::to_string(*startFrame) + " lies after the last frame (" +
                      std::to_string(frames) + ") of " + video + ".");
    // One sound track a file: mixing into another track would drop the one it has.
    const bool replacing = header.HasSound();
    if (replacing && SoundTrack(header) != *track)
        return Failed("Error, " + video + " already holds sound on track " +
                      std::to_string(SoundTrack(header)) +
                      ", and a Quarver file carries one track; mix into track " +
                      std::to_string(SoundTrack(header)) + " (/M" +
                      std::to_string(SoundTrack(header)) + ") to replace it.");
    if (rateField) header.rateField = *rateField;
    const int64_t frameTime = qrv::FrameTime(header.rateField);

    auto in = media::SoundInput::Open(soundArg, sound.options, error);
    if (!in) return Failed(error);
    const int rate = in->Rate();
    const int channels = in->Channels();
    if (rate > kMostRate)
        return Failed("Error, " + soundArg + " plays at " + std::to_string(rate) +
                      " hz, more than a Quarver file holds (" + std::to_string(kMostRate) +
                      " hz); give a lower rate with /R.");
    if ((long double)frames * frameTime / 100000 * rate > (long double)kMostSampleFrames)
        return Failed("Error, " + video + " runs too long to carry sound.");
    const int64_t first = FrameStart(*startFrame - 1, frameTime, rate);
    const int64_t room = FrameStart(frames, frameTime, rate) - first;
    std::vector<int16_t> samples;
    bool cut = false;
    if (!ReadSound(*in, room, samples, cut, error)) return Failed(error);
    const int64_t soundFrames = int64_t(samples.size()) / channels;
    if (soundFrames == 0)
        return Failed(
            "Error, no sound is left of " + soundArg +
            (sound.options.startMs > 0 || sound.options.endMs > 0 ? " between /S and /E." : "."));

    header.soundRate = uint32_t(rate);
    header.soundChannels = uint8_t(channels);
    if (sound.data) {
        // Data is carried byte for byte: 8-bit samples, never lossy.
        header.soundBits = 8;
        header.soundCoding = qrv::SoundCoding::Pcm8;
        header.soundLevel = 0;
    } else {
        header.soundBits = uint8_t(sound.bits ? sound.bits : in->SourceFormat().bits);
        header.soundLevel = uint8_t(*level);
        header.soundCoding = *level > 0              ? qrv::SoundCoding::Adpcm
                             : header.soundBits == 8 ? qrv::SoundCoding::Pcm8
                                                     : qrv::SoundCoding::Pcm16;
    }
    SetSoundTrack(header, int(*track));

    // Before the start frame the track is silent, so that its chunks, played one after another,
    // keep time with the pictures; after the sound ends (unless it loops) frames carry none.
    const int64_t last = loop ? first + room : first + soundFrames;
    auto shareOf = [&](int32_t i) {
        const int64_t begin = FrameStart(i, frameTime, rate);
        return std::pair{begin,
                         std::max(begin, std::min(FrameStart(i + 1, frameTime, rate), last))};
    };
    const auto damaged = [&](int32_t i, const std::string& why) {
        return Failed("Error, cannot mix sound into " + video + ": " + video +
                      " is damaged (frame " + std::to_string(i + 1) + ": " + why + ").");
    };

    // Every frame's new size first, so that the file can be written front to back with its frame
    // table and no frame is held in memory longer than it takes to write it. A file without sound
    // has no sound chunks to take out: its table says what stays of each frame.
    std::vector<uint8_t> record, kept;
    std::vector<uint32_t> sizes(static_cast<size_t>(frames));
    uint64_t frameBytes = 0, soundBytes = 0, stored = 0;
    uint32_t largest = 0;
    for (int32_t i = 0; i < frames; ++i) {
        uint64_t size = uint64_t(reader.FrameSizes()[size_t(i)]);
        if (replacing) {
            if (!reader.ReadFrame(i, record, why) || !WithoutSound(record, kept, why))
                return damaged(i, why);
            size = kept.size();
        }
        const auto [begin, end] = shareOf(i);
        if (begin < end) {
            const uint64_t chunk =
                kChunkHeadBytes + codec::SoundBytes(size_t(end - begin), channels,
                                                    header.soundCoding, header.soundLevel);
            size += chunk;
            soundBytes += chunk;
            stored += uint64_t(end - begin);
        }
        if (size > uint64_t(INT32_MAX))
            return Failed("Error, cannot mix sound into " + video + ": frame " +
                          std::to_string(i + 1) + " would grow past 2 GB.");
        sizes[size_t(i)] = uint32_t(size);
        frameBytes += size;
        largest = std::max(largest, uint32_t(size));
    }
    header.frameBytes = uint32_t(std::min<uint64_t>(frameBytes, UINT32_MAX));
    header.largestFrame = largest;
    header.attachedBytes = 0; // an older mixer's block after the frames is not carried over
    header.soundFrames = uint32_t(std::min<uint64_t>(stored, UINT32_MAX));

    std::vector<uint8_t> batch(qrv::kHeaderSize + 4 * sizes.size());
    qrv::FormatHeader(header, batch.data());
    for (size_t i = 0; i < sizes.size(); ++i)
        for (int k = 0; k < 4; ++k)
            batch[qrv::kTableOffset + 4 * i + size_t(k)] = uint8_t(sizes[i] >> (8 * k));
    // What went wrong inside the writing that is not the disk's doing (a damaged frame).
    std::optional<Outcome> failure;
    const auto fill = [&](int fd) {
        // Frames go out in batches of about a megabyte: few system calls, little memory.
        const auto flush = [&] {
            size_t done = 0;
            while (done < batch.size()) {
                const ssize_t n = ::write(fd, batch.data() + done, batch.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += size_t(n);
            }
            batch.clear();
            return true;
        };
        codec::AdpcmState adpcm;
        std::vector<int16_t> share;
        ProgressBegin(args);
        for (int32_t i = 0; i < frames; ++i) {
            if (!reader.ReadFrame(i, record, why) || !WithoutSound(record, kept, why)) {
                failure = damaged(i, why);
                return false;
            }
            const auto [begin, end] = shareOf(i);
            if (begin < end) {
                share.assign(size_t(end - begin) * size_t(channels), 0);
                for (int64_t s = std::max(begin, first); s < end; ++s) {
                    const size_t from = size_t((s - first) % soundFrames) * size_t(channels);
                    std::copy_n(samples.begin() + long(from), channels,
                                share.begin() + long(size_t(s - begin) * size_t(channels)));
                }
                qrv::AppendChunk(kept, qrv::ChunkType::Sound,
                                 codec::EncodeSound(share, channels, header.soundCoding,
                                                    header.soundLevel, adpcm));
            }
            // A frame that held sound chunks the header did not announce.
            if (kept.size() != sizes[size_t(i)]) {
                failure = damaged(i, "it holds sound of no track");
                return false;
            }
            batch.insert(batch.end(), kept.begin(), kept.end());
            if (batch.size() >= (1 << 20) && !flush()) return false;
            Progress(i + 1, frames,
                     "frame " + std::to_string(i + 1) + " of " + std::to_string(frames));
        }
        return flush();
    };
    if (!qrv::WriteReplacing(output, overwrite, fill, error))
        return failure.value_or(Failed(error));

    std::string what = sound.data
                           ? "data carried as 8-bit samples at " + std::to_string(rate) + " hz"
                           : DescribeSoundFormat(header);
    std::string timing =
        SecondsText(double(soundFrames) / rate) + " from frame " + std::to_string(*startFrame);
    if (loop && soundFrames < room) timing += ", looped to the end";
    if (cut) timing += " (cut at the video's end)";
    return Succeeded(
        {"QuarvMix: " + soundArg + " mixed into " + video + ", written to " + output + ".",
         "Track " + std::to_string(*track) + (replacing ? " (its sound replaced): " : ": ") + what +
             ", " + timing + ".",
         Thousands(uint64_t(frames)) + " frames at " + DescribeRate(header.rateField) + ", " +
             Thousands(soundBytes) + " bytes of sound, largest frame " + Thousands(largest) +
             " bytes."});
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    // A file size limit then fails a write, which is reported and cleaned up like a full disk,
    // instead of killing the tool with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    ToolInfo info{
        "QuarvMix",
        {"QuarvMix video.qrv sound [output.qrv] [switches]: mixes sound into a Quarver file.",
         "sound: a sound file, a video's sound, a Quarver file, a sequence such as take?.wav*1-3, "
         "or a list file (.lst). Default output: Mix_ + the video's name.",
         "/L lossy level (0 lossless to 9), /M track (1 to 7), /F frame rate of the video, /G "
         "frame to begin at, /P loop the sound, /O overwrite.",
         "/R rate in hz, /B bits (8 or 16), /C channels (1 mono, 2 stereo), /T input track (from "
         "1), /S start and /E end in milliseconds.",
         "/Y raw input (1 8-bit mono, 2 8-bit stereo, 3 16-bit mono, 4 16-bit stereo, 5 data "
         "carried as it stands), /D its rate, /K bytes to skip."}};
    return RunTool(info, argc, argv, Mix);
}
