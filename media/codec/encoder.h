#pragma once
// The ".qrv" encoder: palette pictures and their sound in, frame records out, with the rate
// control that the compression amounts ask for.
//
// A compression amount is one number, as the program's compressor tab writes it:
//   0                 lossless
//   1 to 100          a total error in per cent
//   above 100         a data rate in bytes per second
//   -1 to -400        P % of the average frame (-P)
//   -401 and below    P % of the frame's own size (-(400 + P))
// With a data rate for regular frames, every run of frames that lasts one second (as the data-rate
// analysis counts them: 100000 div frame time frames) stays at or under the rate, sound included.
#include "media/codec/picture.h"
#include "media/codec/sound.h"
#include "media/container/qrvfile.h"
#include "media/palette.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::media::codec {

struct Amount {
    enum Kind { Lossless, Error, Rate, AverageShare, OwnShare } kind = Lossless;
    int64_t value = 0; // per cent, or bytes per second
};
// Reads a compression amount; nothing when the number is none of the kinds above.
std::optional<Amount> ParseAmount(int64_t number);

// The most squared colour error one 4x4 block may take for a total error in per cent: the error
// per cent is the root-mean-square colour channel difference as a share of 64 levels.
uint32_t ErrorThreshold(int64_t percent);

// A range of frames with its own amount (the per-frame settings file).
struct FrameRange {
    int64_t first = 0, last = 0; // frame numbers from 1, both included
    Amount amount;
    bool key = false; // every frame of the range a key frame
};

struct EncoderOptions {
    Amount regular;                 // N
    Amount key{Amount::Error, 20};  // K
    int autoKeyPercent = 0;         // V: a key frame when this share of blocks changed
    int keyEvery = 0;               // J: a key frame at least every n frames
    std::vector<FrameRange> ranges; // @
    int64_t frameTime = 10000;      // 10-microsecond units
};

struct FrameStats {
    size_t bytes = 0;
    bool key = false;
    bool pictureDropped = false; // the rate left no room: the previous picture stays
    uint32_t threshold = 0;
};

class Encoder {
public:
    Encoder(const EncoderOptions& options, int width, int storedHeight, const qrv::Header& sound);

    // One frame: its palette picture (width x stored height) and its sound. Returns the record.
    std::vector<uint8_t> EncodeFrame(const IndexedPicture& picture, std::span<const int16_t> sound,
                                     FrameStats& stats);
    uint32_t KeyFrames() const { return keyFrames_; }

    // What the decoder holds after the last frame: for checks of the encoder against itself.
    const std::vector<uint8_t>& DecodedPadded() const { return state_; }

private:
    const Amount* RangeAmount(int64_t frame, bool& forceKey) const;
    std::optional<size_t> WindowRoom(const Amount& amount, int64_t frame, size_t later) const;
    std::vector<uint8_t> Search(const PictureEncoder& enc, size_t target) const;

    EncoderOptions options_;
    Geometry geometry_;
    qrv::Header sound_;
    AdpcmState adpcm_;
    std::vector<uint8_t> current_, previous_, state_; // padded: source, last source, decoded
    Palette palette_{};
    bool havePalette_ = false;
    int64_t frame_ = 0; // frames done
    int64_t lastKey_ = 0;
    uint32_t keyFrames_ = 0;
    double losslessTotal_ = 0;
    std::deque<size_t> window_; // sizes of the latest frames as the analysis counts them
};

} // namespace qv::media::codec
