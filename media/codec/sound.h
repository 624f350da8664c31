#pragma once
// The sound chunk of one frame: the samples that play while the frame is shown. Lossless levels
// store PCM; lossy levels 1 to 9 store adaptive differences of fewer and fewer bits a sample
// (8 bits at level 1 down to 2 bits at level 9), each chunk starting afresh so that any frame's
// sound decodes on its own.
#include "media/container/qrvfile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::media::codec {

// Bits a sample at a lossy level (1 to 9).
int AdpcmBits(int level);

// What an adaptive coder carries from one chunk to the next: each chunk writes it at its start,
// so a decoder needs nothing from earlier chunks.
struct AdpcmState {
    int predictor[2] = {0, 0};
    int index[2] = {0, 0};
};

// `samples` interleaved, `channels` 1 or 2.
std::vector<uint8_t> EncodeSound(std::span<const int16_t> samples, int channels,
                                 qrv::SoundCoding coding, int level, AdpcmState& state);
// Appends the chunk's samples to `out`; false with `why` when the chunk is damaged.
bool DecodeSound(std::span<const uint8_t> payload, int channels, qrv::SoundCoding coding, int level,
                 std::vector<int16_t>& out, std::string& why);
// Bytes EncodeSound() will produce for `frames` sample frames.
size_t SoundBytes(size_t frames, int channels, qrv::SoundCoding coding, int level);

} // namespace qv::media::codec
