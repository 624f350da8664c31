#pragma once
// Writes PCX pictures for tests and benchmarks: no writer of such files is at hand, and the
// fixtures are made from known pixels so that a decoder can be checked against them.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PcxLayout {
    int width = 1;
    int height = 1;
    int bitsPerPlane = 8;
    int planes = 1;
    bool encoded = true;
    int version = 5;
};

// `pixels`: one palette index per pixel (up to 8 bits) or red, green, blue bytes per pixel (24
// bits), rows top to bottom. `palette`: 0xRRGGBB colours, up to 16 go into the header, 256 to the
// end of the file (8 bits).
inline std::string WritePcx(const PcxLayout& layout, const std::vector<uint8_t>& pixels,
                            const std::vector<uint32_t>& palette = {}) {
    const int bits = layout.bitsPerPlane * layout.planes;
    int bytesPerLine = (layout.width * layout.bitsPerPlane + 7) / 8;
    bytesPerLine += bytesPerLine % 2;
    std::string out(128, '\0');
    auto word = [&](size_t at, int value) {
        out[at] = static_cast<char>(value & 0xFF);
        out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    out[0] = 0x0A;
    out[1] = static_cast<char>(layout.version);
    out[2] = layout.encoded ? 1 : 0;
    out[3] = static_cast<char>(layout.bitsPerPlane);
    word(8, layout.width - 1);
    word(10, layout.height - 1);
    word(12, 72);
    word(14, 72);
    if (bits <= 4)
        for (size_t i = 0; i < palette.size() && i < 16; ++i) {
            out[16 + 3 * i] = static_cast<char>(palette[i] >> 16);
            out[17 + 3 * i] = static_cast<char>(palette[i] >> 8);
            out[18 + 3 * i] = static_cast<char>(palette[i]);
        }
    out[65] = static_cast<char>(layout.planes);
    word(66, bytesPerLine);
    word(68, 1);

    const size_t width = static_cast<size_t>(layout.width);
    for (int y = 0; y < layout.height; ++y) {
        std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine * layout.planes), 0);
        for (size_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            if (bits == 24) {
                for (int p = 0; p < 3; ++p)
                    line[p * bytesPerLine + x] = pixels[at * 3 + p];
            } else if (layout.bitsPerPlane == 8) {
                line[x] = pixels[at];
            } else if (layout.planes == 1) {
                const size_t bit = x * layout.bitsPerPlane;
                line[bit / 8] |=
                    static_cast<uint8_t>(pixels[at] << (8 - layout.bitsPerPlane - bit % 8));
            } else {
                for (int p = 0; p < layout.planes; ++p)
                    if (pixels[at] & (1 << p)) line[p * bytesPerLine + x / 8] |= 0x80 >> (x % 8);
            }
        }
        if (!layout.encoded) {
            out.append(line.begin(), line.end());
            continue;
        }
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i])
                ++run;
            if (run > 1 || line[i] >= 0xC0) out += static_cast<char>(0xC0 | run);
            out += static_cast<char>(line[i]);
            i += run;
        }
    }
    if (bits == 8) {
        out += '\x0C';
        for (size_t i = 0; i < 256; ++i) {
            const uint32_t colour = i < palette.size() ? palette[i] : 0;
            out += static_cast<char>(colour >> 16);
            out += static_cast<char>(colour >> 8);
            out += static_cast<char>(colour);
        }
    }
    return out;
}

} // namespace testsupport
