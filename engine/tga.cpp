#include "engine/tga.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t kHeaderSize = 18;
// One packet of the encoding gives at most 128 pixels.
constexpr uint64_t kLongestPacket = 128;

enum class Kind { Mapped, TrueColour, Grey };

struct Header {
    Kind kind = Kind::TrueColour;
    bool encoded = false;
    int width = 0;
    int height = 0;
    int bits = 0;           // per pixel, as stored
    size_t pixelBytes = 0;  // bytes per stored pixel
    bool hasMap = false;    // a colour map follows the identification field
    int mapFirst = 0;       // the index of the map's first entry
    int mapLength = 0;      // entries
    int mapBits = 0;        // per entry
    bool fromTop = false;   // the first row stored is the top one
    bool fromRight = false; // each row is stored from its right end
    size_t mapStart = 0;    // offsets into the file
};

int Word(const uint8_t* data, size_t at) {
    return data[at] | (data[at + 1] << 8);
}

bool MapEntryBits(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

size_t BytesFor(int bits) {
    return static_cast<size_t>(bits + 7) / 8;
}

std::optional<Header> ReadHeader(const uint8_t* data, size_t size) {
    if (data == nullptr || size < kHeaderSize) return std::nullopt;
    const int mapType = data[1];
    if (mapType > 1) return std::nullopt;
    Header header;
    header.hasMap = mapType == 1;
    switch (data[2]) {
    case 1:
    case 9:
        header.kind = Kind::Mapped;
        break;
    case 2:
    case 10:
        header.kind = Kind::TrueColour;
        break;
    case 3:
    case 11:
        header.kind = Kind::Grey;
        break;
    default:
        return std::nullopt;
    }
    header.encoded = data[2] >= 9;
    header.mapFirst = Word(data, 3);
    header.mapLength = Word(data, 5);
    header.mapBits = data[7];
    header.width = Word(data, 12);
    header.height = Word(data, 14);
    header.bits = data[16];
    const int descriptor = data[17];
    // Interleaved rows (the top two bits) were never written by anything still in use.
    if ((descriptor & 0xC0) != 0 || header.width == 0 || header.height == 0) return std::nullopt;
    header.fromRight = (descriptor & 0x10) != 0;
    header.fromTop = (descriptor & 0x20) != 0;

    // A map that is there must be one of the known kinds, even where the pixels do not use it;
    // without one its fields mean nothing.
    if (header.hasMap && !MapEntryBits(header.mapBits)) return std::nullopt;
    switch (header.kind) {
    case Kind::Mapped:
        if (!header.hasMap || header.mapLength == 0) return std::nullopt;
        if (header.bits != 8 && header.bits != 16) return std::nullopt;
        break;
    case Kind::TrueColour:
        if (!MapEntryBits(header.bits)) return std::nullopt;
        break;
    case Kind::Grey:
        if (header.bits != 8 && header.bits != 16) return std::nullopt;
        break;
    }
    header.pixelBytes = BytesFor(header.bits);
    header.mapStart = kHeaderSize + data[0];
    return header;
}

uint8_t Scale5(int value) {
    return static_cast<uint8_t>((value << 3) | (value >> 2));
}

// A colour of 15, 16, 24 or 32 bits as stored (blue first) to 0xRRGGBB.
uint32_t Colour(const uint8_t* stored, int bits) {
    if (bits <= 16) {
        const int v = stored[0] | (stored[1] << 8);
        return (uint32_t{Scale5((v >> 10) & 31)} << 16) | (uint32_t{Scale5((v >> 5) & 31)} << 8) |
               Scale5(v & 31);
    }
    return (uint32_t{stored[2]} << 16) | (uint32_t{stored[1]} << 8) | stored[0];
}

// Hands out the stored pixels in file order. A packet may go on into the next row, as many
// writers let it.
class PixelStream {
public:
    PixelStream(const uint8_t* data, size_t start, size_t end, size_t pixelBytes, bool encoded)
        : data_(data), pos_(start), end_(end), bytes_(pixelBytes), encoded_(encoded) {}

    // The next pixel's bytes; null when the data runs out.
    const uint8_t* Next() {
        if (encoded_ && left_ == 0) {
            if (pos_ >= end_) return nullptr;
            const uint8_t packet = data_[pos_++];
            left_ = (packet & 0x7F) + 1;
            repeat_ = (packet & 0x80) != 0;
            if (repeat_) {
                repeated_ = Take();
                if (!repeated_) return nullptr;
            }
        }
        if (encoded_) {
            --left_;
            if (repeat_) return repeated_;
        }
        return Take();
    }

private:
    const uint8_t* Take() {
        if (end_ - pos_ < bytes_) return nullptr;
        const uint8_t* pixel = data_ + pos_;
        pos_ += bytes_;
        return pixel;
    }

    const uint8_t* data_;
    size_t pos_;
    size_t end_;
    size_t bytes_;
    bool encoded_;
    size_t left_ = 0;
    bool repeat_ = false;
    const uint8_t* repeated_ = nullptr;
};

} // namespace

std::optional<TgaInfo> ReadTgaInfo(const uint8_t* data, size_t size) {
    const std::optional<Header> header = ReadHeader(data, size);
    if (!header) return std::nullopt;
    return TgaInfo{header->width, header->height, header->bits};
}

std::optional<TgaPicture> DecodeTga(const uint8_t* data, size_t size) {
    const std::optional<Header> parsed = ReadHeader(data, size);
    if (!parsed) return std::nullopt;
    const Header& header = *parsed;

    const size_t mapBytes =
        header.hasMap ? static_cast<size_t>(header.mapLength) * BytesFor(header.mapBits) : 0;
    if (header.mapStart > size || mapBytes > size - header.mapStart) return std::nullopt;
    const size_t dataStart = header.mapStart + mapBytes;

    // The data present must be able to fill the size the header claims before anything that size
    // is allocated: a short or hostile file costs nothing.
    const uint64_t pixels = static_cast<uint64_t>(header.width) * header.height;
    const uint64_t present = size - dataStart;
    const uint64_t most = header.encoded ? present / (1 + header.pixelBytes) * kLongestPacket
                                         : present / header.pixelBytes;
    if (pixels > most) return std::nullopt;

    TgaPicture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.bitsPerPixel = header.bits;
    const bool indexed = header.bits == 8;

    // The map's colours at their own indices; indices the map does not cover show black.
    std::vector<uint32_t> map;
    if (header.kind == Kind::Mapped) {
        map.assign(header.bits == 8 ? 256 : 65536, 0);
        const uint8_t* entry = data + header.mapStart;
        const size_t entryBytes = BytesFor(header.mapBits);
        for (int i = 0; i < header.mapLength; ++i, entry += entryBytes) {
            const size_t index = static_cast<size_t>(header.mapFirst) + static_cast<size_t>(i);
            if (index < map.size()) map[index] = Colour(entry, header.mapBits);
        }
    }
    if (indexed) {
        if (header.kind == Kind::Mapped) {
            picture.palette = std::move(map);
        } else {
            picture.palette.resize(256);
            for (uint32_t i = 0; i < 256; ++i)
                picture.palette[i] = i * 0x010101u;
        }
    }

    const size_t width = static_cast<size_t>(header.width);
    const size_t height = static_cast<size_t>(header.height);
    const size_t outBytes = indexed ? 1 : 3;
    picture.pixels.resize(width * height * outBytes);
    PixelStream stream(data, dataStart, size, header.pixelBytes, header.encoded);
    for (size_t row = 0; row < height; ++row) {
        const size_t y = header.fromTop ? row : height - 1 - row;
        uint8_t* line = picture.pixels.data() + y * width * outBytes;
        for (size_t column = 0; column < width; ++column) {
            const uint8_t* in = stream.Next();
            if (!in) return std::nullopt;
            const size_t x = header.fromRight ? width - 1 - column : column;
            uint8_t* out = line + x * outBytes;
            if (indexed) {
                *out = in[0]; // an index into the palette, or a grey level
                continue;
            }
            uint32_t rgb = 0;
            if (header.kind == Kind::Mapped)
                rgb = map[static_cast<size_t>(in[0] | (in[1] << 8))];
            else if (header.kind == Kind::Grey)
                rgb = in[0] * 0x010101u; // the second byte is alpha
            else
                rgb = Colour(in, header.bits);
            out[0] = static_cast<uint8_t>(rgb >> 16);
            out[1] = static_cast<uint8_t>(rgb >> 8);
            out[2] = static_cast<uint8_t>(rgb);
        }
    }
    return picture;
}

} // namespace qv
