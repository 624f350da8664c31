#pragma once
// The pieces of an FLC animation, as the FLC writer (OpenFlcWriter in media/writers.h) puts them
// together. Little-endian throughout; every chunk is its size (4 bytes, itself included), its type
// (2 bytes) and its data.
#include "media/frame.h"

#include <cstdint>
#include <string>

namespace qv::media::flc {

inline constexpr uint16_t kFlcMagic = 0xAF12;
inline constexpr uint16_t kFrameChunk = 0xF1FA;
inline constexpr uint16_t kColour256 = 4; // palette entries, 8 bits a component
inline constexpr uint16_t kDeltaFlc = 7;  // changed lines, two pixels a word
inline constexpr uint16_t kDeltaFli = 12; // changed lines, one pixel a byte ("LC")
inline constexpr uint16_t kByteRun = 15;  // the whole picture, run-length coded

// Little-endian numbers appended.
void Put16(std::string& out, uint32_t v);
void Put32(std::string& out, uint32_t v);

// The entries of `palette` that differ from `before` (all of them without `before`); nothing is
// appended when none differ.
void ColourChunk(const Palette& palette, const Palette* before, std::string& out);
// The whole picture, one line after the other.
void ByteRunChunk(const uint8_t* pixels, int width, int height, std::string& out);
// The lines of `pixels` that differ from `before`, two pixels a word (even widths only); false,
// with nothing appended, when none differ.
bool DeltaChunk(const uint8_t* before, const uint8_t* pixels, int width, int height,
                std::string& out);
// The same one pixel a byte, for any width: 1 written, 0 nothing differs, -1 a line needs more
// than 255 packets (nothing appended; write the whole picture instead).
int LcChunk(const uint8_t* before, const uint8_t* pixels, int width, int height, std::string& out);
// The 128-byte file header.
std::string Header(int width, int height, int frames, uint32_t speedMs, uint32_t size,
                   uint32_t frame1, uint32_t frame2);

} // namespace qv::media::flc
