#pragma once
// Writes TGA pictures of every kind for tests: the fixtures are made from known pixels so that a
// decoder can be checked against them, including the kinds no writer at hand makes (colour maps
// of 15 bits, pictures stored from the right, 16-bit grey).
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TgaLayout {
    int width = 1;
    int height = 1;
    int type = 2;  // 1 and 9 colour-mapped, 2 and 10 true colour, 3 and 11 grey; 9 up encoded
    int bits = 24; // per pixel as stored
    bool fromTop = false;
    bool fromRight = false;
    int mapFirst = 0;    // colour-mapped: the index of the map's first entry
    int mapBits = 24;    // colour-mapped: bits per map entry (15, 16, 24 or 32)
    std::string id{};    // the identification field
    bool footer = false; // the footer of version 2 after the pixels
};

// 0xAARRGGBB as a TGA pixel or map entry of `bits` (15 and 16 bits keep the top five bits of each
// colour, and alpha's top bit as the attribute bit).
inline void PutTgaColour(std::string& out, uint32_t colour, int bits) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    if (bits <= 16) {
        const uint32_t v = ((colour >> 31) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
        return;
    }
    out += static_cast<char>(b);
    out += static_cast<char>(g);
    out += static_cast<char>(r);
    if (bits == 32) out += static_cast<char>(colour >> 24);
}

// `pixels`, rows top to bottom as seen, left to right: a map index (colour-mapped), a grey level
// with alpha in bits 8 to 15 (grey) or 0xAARRGGBB (true colour). `map`: 0xAARRGGBB entries.
// Encoded kinds get run packets for repeated pixels and raw packets between them, running on
// across rows.
inline std::string WriteTga(const TgaLayout& layout, const std::vector<uint32_t>& pixels,
                            const std::vector<uint32_t>& map = {}) {
    const bool mapped = layout.type == 1 || layout.type == 9;
    const bool grey = layout.type == 3 || layout.type == 11;
    const bool encoded = layout.type >= 9;
    std::string out;
    auto word = [&](int value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>((value >> 8) & 0xFF);
    };
    out += static_cast<char>(layout.id.size());
    out += static_cast<char>(mapped ? 1 : 0);
    out += static_cast<char>(layout.type);
    word(mapped ? layout.mapFirst : 0);
    word(mapped ? static_cast<int>(map.size()) : 0);
    out += static_cast<char>(mapped ? layout.mapBits : 0);
    word(0);
    word(0);
    word(layout.width);
    word(layout.height);
    out += static_cast<char>(layout.bits);
    const int alphaBits = layout.bits == 32 ? 8 : layout.bits == 16 && !mapped ? 1 : 0;
    out +=
        static_cast<char>(alphaBits | (layout.fromRight ? 0x10 : 0) | (layout.fromTop ? 0x20 : 0));
    out += layout.id;
    if (mapped)
        for (uint32_t colour : map)
            PutTgaColour(out, colour, layout.mapBits);

    // The stored pixels in file order, each as its bytes.
    std::vector<std::string> stored;
    for (int row = 0; row < layout.height; ++row) {
        const int y = layout.fromTop ? row : layout.height - 1 - row;
        for (int column = 0; column < layout.width; ++column) {
            const int x = layout.fromRight ? layout.width - 1 - column : column;
            const uint32_t p = pixels[static_cast<size_t>(y) * layout.width + x];
            std::string bytes;
            if (mapped || grey) {
                bytes += static_cast<char>(p & 0xFF);
                if (layout.bits == 16) bytes += static_cast<char>((p >> 8) & 0xFF);
            } else {
                PutTgaColour(bytes, p, layout.bits);
            }
            stored.push_back(bytes);
        }
    }
    if (!encoded) {
        for (const std::string& bytes : stored)
            out += bytes;
    } else {
        size_t i = 0;
        while (i < stored.size()) {
            size_t run = 1;
            while (i + run < stored.size() && run < 128 && stored[i + run] == stored[i])
                ++run;
            if (run > 1) {
                out += static_cast<char>(0x80 | (run - 1));
                out += stored[i];
                i += run;
                continue;
            }
            size_t raw = 1;
            while (i + raw < stored.size() && raw < 128 &&
                   (i + raw + 1 >= stored.size() || stored[i + raw] != stored[i + raw + 1]))
                ++raw;
            out += static_cast<char>(raw - 1);
            for (size_t k = 0; k < raw; ++k)
                out += stored[i + k];
            i += raw;
        }
    }
    if (layout.footer) {
        out += std::string(8, '\0');
        out += "TRUEVISION-XFILE.";
        out += '\0';
    }
    return out;
}

} // namespace testsupport
