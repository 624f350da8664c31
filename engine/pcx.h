#pragma once
// PCX pictures, read from the bytes of a file into a plain pixel buffer.
//
// Read: 1 bit per pixel in one to four planes, 2 and 4 bits in one plane (colours from the
// 16-colour palette of the header), 8 bits in one plane (the 256-colour palette at the end of the
// file) and 24 bits as three 8-bit planes (red, green, blue). Both the run-length encoding and
// plain data are read. Every other kind of file is refused.
//
// The bytes may come from anywhere, damaged or made to harm: decoding never reads or writes
// outside its buffers, and a header whose size the data present cannot fill is refused before
// anything is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// What the header says.
struct PcxInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // bits per plane x planes: 1, 2, 3, 4, 8 or 24
};

struct PcxPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as in PcxInfo
    // bitsPerPixel <= 8: one palette index per pixel, rows top to bottom, width bytes each.
    // 24: three bytes per pixel (red, green, blue), rows top to bottom.
    std::vector<uint8_t> pixels;
    // bitsPerPixel <= 8: 2 ^ bitsPerPixel colours as 0xRRGGBB; empty for 24.
    std::vector<uint32_t> palette;
};

// The header's picture size and depth; nothing when the bytes are no PCX picture of a kind read
// here.
std::optional<PcxInfo> ReadPcxInfo(const uint8_t* data, size_t size);
// The whole picture; nothing when the file is not a PCX picture of a kind read here, or damaged
// (too short for its size, a missing 256-colour palette).
std::optional<PcxPicture> DecodePcx(const uint8_t* data, size_t size);

} // namespace qv
