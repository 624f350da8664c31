#pragma once
// Quarver clips made for the player's tests and benchmarks with the codec's own encoder. Frame i
// is filled with palette entry 1 + i % 200 (so a shown picture tells which frame it was), with a
// small square moving over it; the sound of frame i holds the value 1000 + i.
#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace playertest {

struct ClipShape {
    int width = 32;
    int height = 24;
    int frames = 10;
    int32_t rateField = -10000; // 10 frames per second
    int soundRate = 0;          // 0: no sound inside the frames
    int channels = 1;
    bool ring = false;
    bool noise = false;   // random pictures that do not compress (large files)
    int noiseEvery = 0;   // only every n-th frame random (n, 2n, ...)
    std::string attached; // a block behind the last frame (an older mixer's sound)
    int track = 0;        // the sound's track (header offset 32); 0 leaves it unset
};

inline uint8_t FrameIndex(int frame) {
    return uint8_t(1 + frame % 200);
}
inline qv::media::Rgb ClipColour(int entry) {
    return {uint8_t(entry), uint8_t((entry * 7) & 255), uint8_t(255 - entry)};
}

// Writes the clip to `host` (a host path); false with `error`.
inline bool MakeClip(const std::string& host, const ClipShape& shape, std::string& error) {
    namespace qrv = qv::media::qrv;
    namespace codec = qv::media::codec;
    qrv::Header header;
    header.width = shape.width;
    header.height = shape.height;
    header.rateField = shape.rateField;
    header.flags = shape.ring ? qrv::kFlagRing : 0;
    header.attachedTrack = shape.track;
    if (shape.soundRate > 0) {
        header.soundRate = uint32_t(shape.soundRate);
        header.soundChannels = uint8_t(shape.channels);
        header.soundBits = 16;
        header.soundCoding = qrv::SoundCoding::Pcm16;
    }
    codec::EncoderOptions options;
    options.regular = {codec::Amount::Lossless, 0};
    options.key = {codec::Amount::Lossless, 0};
    options.frameTime = qrv::FrameTime(shape.rateField);
    codec::Encoder encoder(options, shape.width, shape.height, header);
    qrv::Writer writer;
    qv::media::IndexedPicture picture;
    picture.width = shape.width;
    picture.height = shape.height;
    for (int e = 0; e < 256; ++e)
        picture.palette[size_t(e)] = ClipColour(e);
    std::mt19937 random(7);
    int64_t soundDone = 0;
    for (int i = 0; i < shape.frames; ++i) {
        int f = shape.ring && i == shape.frames - 1 ? 0 : i;
        picture.indices.assign(size_t(shape.width) * size_t(shape.height), FrameIndex(f));
        if (shape.noise || (shape.noiseEvery > 0 && (i + 1) % shape.noiseEvery == 0)) {
            for (uint8_t& p : picture.indices)
                p = uint8_t(random());
        } else {
            for (int y = 0; y < std::min(4, shape.height); ++y)
                for (int x = 0; x < 4; ++x)
                    picture.indices[size_t(y) * size_t(shape.width) +
                                    size_t((f * 2 + x) % shape.width)] = 255;
        }
        picture.paletteChanged = i == 0;
        std::vector<int16_t> sound;
        if (shape.soundRate > 0) {
            int64_t until = int64_t(i + 1) * options.frameTime * shape.soundRate / 100000;
            sound.assign(size_t(until - soundDone) * size_t(shape.channels), int16_t(1000 + f));
            soundDone = until;
        }
        codec::FrameStats stats;
        writer.AddFrame(encoder.EncodeFrame(picture, sound, stats));
    }
    header.keyFrames = encoder.KeyFrames();
    header.soundFrames = uint32_t(soundDone);
    if (!writer.Finish(host, header, true, error)) return false;
    if (shape.attached.empty()) return true;
    // The writer knows no attached block: it goes behind the last frame and into the header.
    std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0, std::ios::end);
    file.write(shape.attached.data(), std::streamsize(shape.attached.size()));
    uint32_t fields[1] = {uint32_t(shape.attached.size())};
    for (int k = 0; k < 1; ++k) {
        char le[4] = {char(fields[k]), char(fields[k] >> 8), char(fields[k] >> 16),
                      char(fields[k] >> 24)};
        file.seekp(28 + 4 * k);
        file.write(le, 4);
    }
    return bool(file);
}

} // namespace playertest
