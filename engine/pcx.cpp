/*
 * Decodes PCX bytes into a PcxPicture. ReadHeader checks the 128-byte header and yields the Header
 * that both ReadPcxInfo and DecodePcx start from. DecodePcx then takes the palette: for 8 bits it
 * is the 769-byte block at the file's end, and for 1 to 4 bits it is the header's 16 colours
 * through SmallPalette. It then checks that the data between header and palette can fill the
 * claimed size, and allocates only after that. One LineReader walks that data once from byte 128,
 * handing out one scan line of all planes per call, and the branch that fits the depth unpacks
 * each line into the pixel buffer.
 */
#include "engine/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 769; // the marker byte 12 and 256 x 3 colour bytes
// One run pair of the encoding gives at most 63 bytes.
constexpr uint64_t kLongestRun = 63;

// The 16 colours of the usual colour display, for files whose header holds no palette.
constexpr std::array<uint32_t, 16> kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct Header {
    int version = 0;
    bool encoded = false;
    int bitsPerPlane = 0;
    int planes = 0;
    size_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
    const uint8_t* palette16 = nullptr;
};

// A little-endian 16-bit field. Every caller reads below byte 128, which ReadHeader has checked
// against the size before any call.
int Word(const uint8_t* data, size_t at) {
    return data[at] | (data[at + 1] << 8);
}

// The plane layouts decoded. Bits 8 with 3 planes is the 24-bit case, and bits 1 with 2 to 4
// planes is the planar one.
bool KindRead(int bitsPerPlane, int planes) {
    switch (bitsPerPlane) {
    case 1:
        return planes >= 1 && planes <= 4;
    case 2:
    case 4:
        return planes == 1;
    case 8:
        return planes == 1 || planes == 3;
    default:
        return false;
    }
}

std::optional<Header> ReadHeader(const uint8_t* data, size_t size) {
    // Null, a buffer shorter than the header, or a first byte other than 0x0A is refused before
    // any other field is read.
    if (data == nullptr || size < kHeaderSize || data[0] != 0x0A) return std::nullopt;
    Header header;
    header.version = data[1];
    // Versions 0 and 2 to 5 pass; 1 and anything above 5 are refused.
    if (header.version != 0 && (header.version < 2 || header.version > 5)) return std::nullopt;
    // Byte 2 is the encoding: 0 for plain data, 1 for run-length; any other value is refused.
    if (data[2] > 1) return std::nullopt;
    header.encoded = data[2] == 1;
    header.bitsPerPlane = data[3];
    header.planes = data[65];
    if (!KindRead(header.bitsPerPlane, header.planes)) return std::nullopt;
    const int xmin = Word(data, 4), ymin = Word(data, 6);
    const int xmax = Word(data, 8), ymax = Word(data, 10);
    // The bounds are inclusive, so xmin 0 and xmax 319 give width 320. A reversed range is
    // refused, which keeps width and height at least 1.
    if (xmax < xmin || ymax < ymin) return std::nullopt;
    header.width = xmax - xmin + 1;
    header.height = ymax - ymin + 1;
    header.bytesPerLine = static_cast<size_t>(Word(data, 66));
    // The bytes one plane's row needs. Width 10 at 1 bit gives (10 + 7) / 8 = 2. A smaller
    // bytesPerLine would let the unpacking loops index past the line.
    const size_t needed = (static_cast<size_t>(header.width) * header.bitsPerPlane + 7) / 8;
    if (header.bytesPerLine < needed) return std::nullopt;
    // The 16 colours x 3 bytes from byte 16 end at byte 64, inside the header.
    header.palette16 = data + 16;
    return header;
}

std::vector<uint32_t> SmallPalette(const Header& header, int bits) {
    // Bits is at most 4 here, so at most 16 colours and 48 bytes are read.
    const size_t colours = size_t{1} << bits;
    std::vector<uint32_t> palette(colours);
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t* rgb = header.palette16 + 3 * i;
        palette[i] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    }
    // Version 3 says the file carries no palette; many writers leave it zeroed as well. Such a
    // picture would come out in one colour.
    const bool oneColour = std::all_of(palette.begin(), palette.end(),
                                       [&](uint32_t colour) { return colour == palette[0]; });
    if (header.version == 3 || oneColour) {
        // Two colours become black and white, not the first two default colours.
        if (bits == 1) return {0x000000, 0xFFFFFF};
        // For 2 to 4 bits, the first 2 ^ bits default colours replace the read ones, e.g. 4
        // colours for 2 bits.
        std::copy_n(kDefaultPalette.begin(), colours, palette.begin());
    }
    return palette;
}

// Hands out the decoded bytes one line at a time. A run may go on into the next line, as some
// writers let it.
class LineReader {
public:
    // Reading starts right after the header. `end` stops before the 256-colour palette when there
    // is one.
    LineReader(const uint8_t* data, size_t end, bool encoded)
        : data_(data), pos_(kHeaderSize), end_(end), encoded_(encoded) {}

    // Uses up a run left over from the previous line first, so a run that crosses a line boundary
    // is split. Returns false when the data ends first, leaving the line partly filled.
    bool Fill(uint8_t* line, size_t count) {
        size_t i = 0;
        while (i < count) {
            if (runLeft_ > 0) {
                const size_t n = std::min(runLeft_, count - i);
                std::memset(line + i, runValue_, n);
                i += n;
                runLeft_ -= n;
                continue;
            }
            if (pos_ >= end_) return false;
            const uint8_t byte = data_[pos_++];
            // Top two bits set marks a run: the low six bits are the count (0 to 63) and the next
            // byte the value. A count of 0 adds nothing and the loop reads on. In plain data every
            // byte is literal.
            if (encoded_ && (byte & 0xC0) == 0xC0) {
                // A run marker as the last byte has no value byte, so the line cannot be
                // completed.
                if (pos_ >= end_) return false;
                runLeft_ = byte & 0x3F;
                runValue_ = data_[pos_++];
            } else {
                line[i++] = byte;
            }
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t pos_;
    size_t end_;
    bool encoded_;
    size_t runLeft_ = 0;
    uint8_t runValue_ = 0;
};

} // namespace

// Only the header is read, so a file whose data is short still reports its size.
std::optional<PcxInfo> ReadPcxInfo(const uint8_t* data, size_t size) {
    const std::optional<Header> header = ReadHeader(data, size);
    if (!header) return std::nullopt;
    return PcxInfo{header->width, header->height, header->bitsPerPlane * header->planes};
}

std::optional<PcxPicture> DecodePcx(const uint8_t* data, size_t size) {
    const std::optional<Header> parsed = ReadHeader(data, size);
    if (!parsed) return std::nullopt;
    const Header& header = *parsed;
    const int bits = header.bitsPerPlane * header.planes;

    PcxPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.bitsPerPixel = bits;

    size_t dataEnd = size;
    if (bits == 8) {
        // Only 8 bits in one plane lands here. The palette block must fit after the header and
        // start with 0x0C.
        if (size < kHeaderSize + kPaletteSize || data[size - kPaletteSize] != 0x0C)
            return std::nullopt;
        dataEnd = size - kPaletteSize;
        const uint8_t* rgb = data + dataEnd + 1;
        picture.palette.resize(256);
        for (size_t i = 0; i < 256; ++i, rgb += 3)
            picture.palette[i] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    } else if (bits <= 4) {
        // Bits 1 to 4; a 24-bit picture keeps an empty palette.
        picture.palette = SmallPalette(header, bits);
    }

    // The data present must be able to fill the size the header claims before anything that size
    // is allocated: a short or hostile file costs nothing.
    const size_t lineBytes = header.bytesPerLine * static_cast<size_t>(header.planes);
    // Each encoded run pair of two bytes gives at most 63 bytes, so present x 63 bounds what any
    // encoded data can yield: 1000 bytes can fill at most 63000. Plain data must hold every byte.
    // The product is taken in 64 bits so it cannot wrap.
    const uint64_t decoded =
        static_cast<uint64_t>(lineBytes) * static_cast<uint64_t>(header.height);
    const uint64_t present = dataEnd - kHeaderSize;
    if (decoded > (header.encoded ? present * kLongestRun : present)) return std::nullopt;

    const size_t width = static_cast<size_t>(header.width);
    const size_t pixelBytes = bits == 24 ? 3 : 1;
    // One index per pixel for up to 8 bits, already unpacked, or three bytes per pixel for 24.
    picture.pixels.resize(width * static_cast<size_t>(header.height) * pixelBytes);
    // One row of every plane, plane after plane, each bytesPerLine long. Bytes past the width are
    // padding and are ignored.
    std::vector<uint8_t> line(lineBytes);
    LineReader reader(data, dataEnd, header.encoded);
    const size_t bpl = header.bytesPerLine;

    for (int y = 0; y < header.height; ++y) {
        if (!reader.Fill(line.data(), lineBytes)) return std::nullopt;
        uint8_t* out = picture.pixels.data() + static_cast<size_t>(y) * width * pixelBytes;
        // The red row, then the green, then the blue, each bpl bytes, interleaved into triples.
        if (bits == 24) {
            const uint8_t* r = line.data();
            const uint8_t* g = r + bpl;
            const uint8_t* b = g + bpl;
            for (size_t x = 0; x < width; ++x) {
                out[3 * x] = r[x];
                out[3 * x + 1] = g[x];
                out[3 * x + 2] = b[x];
            }
        } else if (header.bitsPerPlane == 8) {
            // The row's first width bytes are the indices themselves.
            std::memcpy(out, line.data(), width);
        } else if (header.planes == 1) {
            const int per = header.bitsPerPlane;
            const int mask = (1 << per) - 1;
            for (size_t x = 0; x < width; ++x) {
                const size_t bit = x * static_cast<size_t>(per);
                // Packed most significant bits first. With 2 bits, pixel 5 starts at bit 10: byte
                // 1, shifted right by 8 - 2 - 2 = 4, then masked with 3.
                out[x] = static_cast<uint8_t>((line[bit / 8] >> (8 - per - bit % 8)) & mask);
            }
        } else {
            // One bit of the colour index in each plane, the first plane the lowest bit.
            for (size_t x = 0; x < width; ++x) {
                int index = 0;
                for (int p = 0; p < header.planes; ++p)
                    index |= ((line[p * bpl + x / 8] >> (7 - x % 8)) & 1) << p;
                out[x] = static_cast<uint8_t>(index);
            }
        }
    }
    return picture;
}

} // namespace qv
