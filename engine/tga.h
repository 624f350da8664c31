#pragma once
// TGA pictures, read from the bytes of a file into a plain pixel buffer.
//
// Read: colour-mapped (types 1 and 9) with 8- or 16-bit indices into a map of 15-, 16-, 24- or
// 32-bit colours; true colour (types 2 and 10) of 15, 16, 24 and 32 bits; grey (types 3 and 11)
// of 8 bits, or 16 bits of grey and alpha. Types 9, 10 and 11 are run-length encoded. Rows may be
// stored from the bottom or the top, pixels from the left or the right. Colours are shown as they
// are stored: the attribute bit of 16-bit pixels and the alpha byte of 32-bit ones are no
// transparency here, and 5-bit values are scaled up to the full 8-bit range.
//
// The format has no signature: a file is taken for a TGA picture when its header describes one of
// the kinds above. The bytes may come from anywhere, damaged or made to harm: decoding never reads
// or writes outside its buffers, and a header whose size the data present cannot fill is refused
// before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// What the header says.
struct TgaInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as stored: 8, 15, 16, 24 or 32
};

struct TgaPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as in TgaInfo
    // bitsPerPixel 8: one palette index per pixel, rows top to bottom, width bytes each.
    // Above 8: three bytes per pixel (red, green, blue), rows top to bottom.
    std::vector<uint8_t> pixels;
    // bitsPerPixel 8: 256 colours as 0xRRGGBB (a colour map's entries at their own indices, black
    // where the map has none; a grey ramp for grey pictures); empty above 8.
    std::vector<uint32_t> palette;
};

// The header's picture size and depth; nothing when the bytes are no TGA picture of a kind read
// here. Only the 18 bytes of the header are looked at.
std::optional<TgaInfo> ReadTgaInfo(const uint8_t* data, size_t size);
// The whole picture; nothing when the file is not a TGA picture of a kind read here, or damaged
// (too short for its size or its colour map).
std::optional<TgaPicture> DecodeTga(const uint8_t* data, size_t size);

} // namespace qv
