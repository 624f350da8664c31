#pragma once
// One picture chunk: the stored picture cut into 4x4 blocks, each block kept from the previous
// picture, filled with one colour, drawn in two colours, or stored whole; the block codes then
// deflated. The threshold of the encoder is the most squared colour error one block may take on:
// 0 is lossless, larger values make the chunk smaller.
#include "media/dsp/blocks.h"
#include "media/frame.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::media::codec {

// Block codes of the stream (see docs/qrv-format.md).
constexpr uint8_t kOpSkipLast = 0x3F;  // 0x00 + n: keep n + 1 blocks
constexpr uint8_t kOpFillFirst = 0x40; // 0x40 + n, colour: n + 1 blocks of one colour
constexpr uint8_t kOpTwo = 0x80;       // a, b, mask (2 bytes, low first)
constexpr uint8_t kOpRaw = 0x81;       // 16 indices

// Picture chunk payload, first byte.
constexpr uint8_t kStored = 0;   // the block codes follow as they are
constexpr uint8_t kDeflated = 1; // u32 length of the codes, then a zlib stream of them

struct Geometry {
    int width = 0; // stored picture
    int height = 0;
    int blocksWide = 0;
    int blocksHigh = 0;
    size_t Stride() const { return size_t(blocksWide) * dsp::kBlock; }
    size_t PaddedPixels() const { return Stride() * size_t(blocksHigh) * dsp::kBlock; }
    static Geometry For(int width, int height);
};

// Copies a picture of indices (width x height, no padding) into a padded buffer, repeating the
// last column and row into the padding so that edge blocks code as cheaply as inner ones.
void PadPicture(const uint8_t* indices, const Geometry& g, std::vector<uint8_t>& padded);

class PictureEncoder {
public:
    // Measures `current` (padded) against `previous` (padded; null for a key picture). Both must
    // stay alive until the last Encode() for them.
    void Prepare(const Geometry& g, const uint8_t* current, const uint8_t* previous,
                 const Palette& palette);
    // The chunk payload at a threshold. `level` is the deflate effort (1 fast ... 9 small).
    std::vector<uint8_t> Encode(uint32_t threshold, int level = 6) const;
    // The block codes alone at a threshold, as a decoder applies them.
    std::vector<uint8_t> Codes(uint32_t threshold) const;
    bool Key() const { return previous_ == nullptr; }

private:
    Geometry g_;
    const uint8_t* current_ = nullptr;
    const uint8_t* previous_ = nullptr;
    std::vector<dsp::BlockChoice> choices_;
};

// Applies a chunk payload to `picture` (padded, holding the previous picture for a delta). A key
// picture must code every block. False with `why` on any damage; the picture may then be partly
// changed.
bool DecodePicture(std::span<const uint8_t> payload, bool key, const Geometry& g, uint8_t* picture,
                   std::string& why);
// The block codes alone, already inflated.
bool ApplyCodes(std::span<const uint8_t> codes, bool key, const Geometry& g, uint8_t* picture,
                std::string& why);

} // namespace qv::media::codec
