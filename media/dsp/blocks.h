#pragma once
// The codec's inner loops over pixels, kept in one place (and built at full speed): the
// measurement of every 4x4 block against its coding choices, and the block writers of the
// decoder. Pictures here are palette indices in a buffer padded to whole blocks; colours come from
// a 256-entry table.
#include "media/frame.h"

#include <cstdint>
#include <vector>

namespace qv::media::dsp {

constexpr int kBlock = 4;
constexpr int kBlockPixels = 16;

// What each way of coding one block would cost in error: the sum over its 16 pixels of the
// squared red, green and blue differences from the block as it should be.
struct BlockChoice {
    uint32_t skipError = 0; // keeping the previous picture's block
    uint32_t fillError = 0; // one colour
    uint32_t twoError = 0;  // two colours and a mask
    uint8_t fill = 0;
    uint8_t twoA = 0, twoB = 0;
    uint16_t mask = 0;    // bit i set: pixel i (row by row) takes twoB
    uint8_t distinct = 0; // distinct indices in the block, capped at 3
    bool changed = false; // differs from the previous picture at all
};

// Measures every block of `current` against `previous` (both padded to `blocksWide` x
// `blocksHigh` blocks, row stride blocksWide * 4). `previous` may be null for a key picture.
void MeasureBlocks(const uint8_t* current, const uint8_t* previous, int blocksWide, int blocksHigh,
                   const Palette& palette, std::vector<BlockChoice>& out);

// The number of blocks in which two padded pictures differ at all.
size_t ChangedBlocks(const uint8_t* a, const uint8_t* b, int blocksWide, int blocksHigh);

// Squared error between two index pictures, as colours, over `count` pixels.
uint64_t IndexError(const uint8_t* a, const uint8_t* b, size_t count, const Palette& palette);

// Decoder writers: one block at (bx, by) of a picture whose rows are `stride` bytes.
void FillBlock(uint8_t* picture, size_t stride, int bx, int by, uint8_t colour);
void TwoColourBlock(uint8_t* picture, size_t stride, int bx, int by, uint8_t a, uint8_t b,
                    uint16_t mask);
void RawBlock(uint8_t* picture, size_t stride, int bx, int by, const uint8_t* sixteen);

// Index picture to true colour through a palette.
void IndicesToRgb(const uint8_t* indices, size_t count, const Palette& palette, uint8_t* rgb);

} // namespace qv::media::dsp
