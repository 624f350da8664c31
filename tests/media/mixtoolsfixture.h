#pragma once
// What the tests of the mixer, the frame-rate changer and the information tool share: Quarver
// files made with the codec's encoder from a clip the ffmpeg command made, read back chunk by
// chunk and decoded, and the directory listing that shows a failed tool left nothing behind.
#include "media/codec/decoder.h"
#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"
#include "media/input.h"
#include "media/palette.h"
#include "mediatest.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

namespace mixtools {

namespace qrv = qv::media::qrv;
namespace codec = qv::media::codec;

struct ClipPlan {
    int frames = 30;
    int32_t rateField = -6667; // 15 frames a second
    int keyEvery = 0;          // J: a key frame at least every n frames
    // A sound track of its own: a tone of this frequency at 22050 hz mono (0: none).
    int toneHz = 0;
    int track = 0; // the header's track word
};

// A 64 x 48 Quarver file of testsrc2 pictures at `plan`'s rate, written to `hostPath`.
inline void MakeQrv(const testsupport::TempDir& dir, const std::string& hostPath,
                    const ClipPlan& plan = {}) {
    const std::string clip = dir.file("source-clip.avi");
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=15 -frames:v " +
                                           std::to_string(plan.frames) + " -c:v ffv1",
                                       clip));
    std::string error;
    std::vector<qv::media::Picture> pictures = mediatest::ReadPictures(clip, error);
    ASSERT_EQ(pictures.size(), size_t(plan.frames)) << error;
    std::remove(clip.c_str());

    qrv::Header header;
    header.width = 64;
    header.height = 48;
    header.rateField = plan.rateField;
    header.attachedTrack = plan.track;
    if (plan.toneHz > 0) {
        header.soundRate = 22050;
        header.soundChannels = 1;
        header.soundBits = 16;
        header.soundCoding = qrv::SoundCoding::Pcm16;
    }
    codec::EncoderOptions options;
    options.regular = codec::Amount{codec::Amount::Error, 5};
    options.keyEvery = plan.keyEvery;
    options.frameTime = qrv::FrameTime(plan.rateField);
    codec::Encoder encoder(options, 64, 48, header);
    qv::media::PaletteMaker palette(qv::media::PaletteOptions{});
    for (size_t i = 0; i < pictures.size(); ++i)
        palette.Learn(int64_t(i), pictures[i]);
    qrv::Writer writer;
    int64_t soundAt = 0;
    uint32_t soundFrames = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<int16_t> tone;
        if (plan.toneHz > 0) {
            const int64_t end = int64_t(i + 1) * options.frameTime * 22050 / 100000;
            for (; soundAt < end; ++soundAt)
                tone.push_back(
                    int16_t(8000 * std::sin(2 * M_PI * plan.toneHz * double(soundAt) / 22050.0)));
            soundFrames += uint32_t(tone.size());
        }
        codec::FrameStats stats;
        writer.AddFrame(encoder.EncodeFrame(palette.Map(int64_t(i), pictures[i]), tone, stats));
    }
    header.keyFrames = encoder.KeyFrames();
    header.soundFrames = soundFrames;
    ASSERT_TRUE(writer.Finish(plat::ProgramPath(hostPath), header, false, error)) << error;
}

// A file read back: its header, frame records, each record's chunks other than sound, the
// decoded sound and each frame's share of it.
struct Decoded {
    qrv::Header header;
    std::vector<int32_t> sizes;
    std::vector<std::vector<uint8_t>> withoutSound; // each record with its sound chunks left out
    std::vector<size_t> soundFrames;                // sample frames each frame carries
    std::vector<bool> key;
    qv::media::Sound sound;
    std::string error;
};

inline Decoded Decode(const std::string& hostPath) {
    Decoded d;
    qrv::Reader reader;
    if (!reader.Open(plat::ProgramPath(hostPath), d.error)) return d;
    d.header = reader.header();
    d.sizes = reader.FrameSizes();
    d.sound.rate = int(d.header.soundRate);
    d.sound.channels = std::max(1, int(d.header.soundChannels));
    codec::Decoder decoder(d.header);
    std::vector<uint8_t> record;
    std::vector<qrv::Chunk> chunks;
    for (int32_t i = 0; i < d.header.frameCount; ++i) {
        if (!reader.ReadFrame(i, record, d.error) || !decoder.Decode(record, d.error) ||
            !qrv::SplitChunks(record, chunks, d.error))
            return d;
        std::vector<uint8_t> kept;
        for (const qrv::Chunk& c : chunks)
            if (c.type != qrv::ChunkType::Sound) qrv::AppendChunk(kept, c.type, c.payload);
        d.withoutSound.push_back(kept);
        d.key.push_back(decoder.WasKey());
        d.soundFrames.push_back(decoder.Sound().size() / size_t(d.sound.channels));
        d.sound.samples.insert(d.sound.samples.end(), decoder.Sound().begin(),
                               decoder.Sound().end());
    }
    return d;
}

// The names in a directory, sorted: temporary files a tool left would show here.
inline std::vector<std::string> Files(const std::string& hostDir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(hostDir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Refusal {
    std::string args;
    std::string says; // part of the report
};
// Runs `tool` in `dir` with each case's arguments: each must fail with an error that says what
// the case expects, and leave the directory as it was.
inline void ExpectRefusals(const std::string& tool, const testsupport::TempDir& dir,
                           const std::vector<Refusal>& cases) {
    const std::vector<std::string> before = Files(dir.path());
    for (const Refusal& c : cases) {
        SCOPED_TRACE(tool + " " + c.args);
        mediatest::ToolRun r = mediatest::RunTool(tool, c.args, dir.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find("Error, "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(Files(dir.path()), before);
    }
}

inline uint32_t Le32(const std::string& bytes, size_t at) {
    return mediatest::Le(bytes, at, 4);
}

} // namespace mixtools
