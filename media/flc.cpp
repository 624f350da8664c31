// The chunks of an FLC animation. FFmpeg reads FLC but cannot write it, so they are made here:
// a 128-byte header, then one frame chunk a picture, each holding a palette chunk when colours
// changed and either a byte-run picture (the first frame) or the lines that changed since the
// picture before (word-oriented, or byte-oriented for odd widths). A ring frame (the last picture
// back to the first) ends the file, so that looping players need not unpack the first frame again;
// the header's frame count leaves it out, as players expect.
#include "media/flc.h"

#include <cstring>

namespace qv::media {

namespace flc {

void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
namespace {

void Set16(std::string& out, size_t at, uint32_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}
void Set32(std::string& out, size_t at, uint32_t v) {
    Set16(out, at, v & 0xFFFF);
    Set16(out, at + 2, v >> 16);
}

// Starts a chunk: size (filled in by EndChunk) and type.
size_t BeginChunk(std::string& out, uint16_t type) {
    size_t at = out.size();
    Put32(out, 0);
    Put16(out, type);
    return at;
}
void EndChunk(std::string& out, size_t at) {
    if ((out.size() - at) & 1) out.push_back(0); // chunks keep an even size
    Set32(out, at, uint32_t(out.size() - at));
}

} // namespace

void ColourChunk(const Palette& palette, const Palette* before, std::string& out) {
    // Packets of changed entries: the entries to skip, then how many follow (0 means 256).
    std::string packets;
    int count = 0, i = 0, last = 0;
    while (i < 256) {
        if (before && palette[size_t(i)] == (*before)[size_t(i)]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 256 && !(before && palette[size_t(end)] == (*before)[size_t(end)]))
            ++end;
        packets.push_back(char(i - last));
        packets.push_back(char((end - i) & 0xFF));
        for (int k = i; k < end; ++k) {
            packets.push_back(char(palette[size_t(k)].r));
            packets.push_back(char(palette[size_t(k)].g));
            packets.push_back(char(palette[size_t(k)].b));
        }
        ++count;
        last = end;
        i = end;
    }
    if (count == 0) return;
    size_t at = BeginChunk(out, kColour256);
    Put16(out, uint32_t(count));
    out += packets;
    EndChunk(out, at);
}

void ByteRunChunk(const uint8_t* pixels, int width, int height, std::string& out) {
    size_t at = BeginChunk(out, kByteRun);
    std::string line;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(y) * size_t(width);
        line.clear();
        int packets = 0, x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && p[x + run] == p[x])
                ++run;
            if (run >= 3 || x + run == width) {
                line.push_back(char(run));
                line.push_back(char(p[x]));
                x += run;
            } else {
                // Literal bytes until a run of three begins.
                int end = x;
                while (end < width && end - x < 127) {
                    if (end + 2 < width && p[end] == p[end + 1] && p[end] == p[end + 2]) break;
                    ++end;
                }
                line.push_back(char(-(end - x)));
                line.append(reinterpret_cast<const char*>(p + x), size_t(end - x));
                x = end;
            }
            ++packets;
        }
        // The packet count byte is kept for old players; newer ones go by the width.
        out.push_back(char(packets < 256 ? packets : 0));
        out += line;
    }
    EndChunk(out, at);
}

bool DeltaChunk(const uint8_t* before, const uint8_t* pixels, int width, int height,
                std::string& out) {
    size_t at = BeginChunk(out, kDeltaFlc);
    const size_t countAt = out.size();
    Put16(out, 0);
    const int words = width / 2;
    int lines = 0, skipped = 0;
    std::string line;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = before + size_t(y) * size_t(width);
        const uint8_t* b = pixels + size_t(y) * size_t(width);
        if (std::memcmp(a, b, size_t(width)) == 0) {
            ++skipped;
            continue;
        }
        if (skipped > 0) Put16(out, uint32_t(-skipped) & 0xFFFF); // 11xx...: lines to skip
        skipped = 0;
        line.clear();
        int packets = 0, w = 0, column = 0;
        auto word = [&](int i) { return uint16_t(b[2 * i] | b[2 * i + 1] << 8); };
        auto same = [&](int i) { return a[2 * i] == b[2 * i] && a[2 * i + 1] == b[2 * i + 1]; };
        while (w < words) {
            if (same(w)) {
                ++w;
                continue;
            }
            // The pixels to skip fit into one byte; longer gaps take empty packets.
            while (2 * (w - column) > 255) {
                line.push_back(char(254));
                line.push_back(0);
                column += 127;
                ++packets;
            }
            line.push_back(char(2 * (w - column)));
            int run = 1;
            while (w + run < words && run < 128 && word(w + run) == word(w))
                ++run;
            if (run >= 2) {
                line.push_back(char(-run));
                line.push_back(char(b[2 * w]));
                line.push_back(char(b[2 * w + 1]));
                w += run;
            } else {
                int end = w + 1;
                while (end < words && end - w < 127 && !same(end) &&
                       !(end + 1 < words && word(end) == word(end + 1)))
                    ++end;
                line.push_back(char(end - w));
                line.append(reinterpret_cast<const char*>(b + 2 * w), size_t(2 * (end - w)));
                w = end;
            }
            column = w;
            ++packets;
        }
        Put16(out, uint32_t(packets));
        out += line;
        ++lines;
    }
    if (lines == 0) {
        out.resize(at);
        return false;
    }
    Set16(out, countAt, uint32_t(lines));
    EndChunk(out, at);
    return true;
}

int LcChunk(const uint8_t* before, const uint8_t* pixels, int width, int height, std::string& out) {
    int top = 0, bottom = height;
    const size_t w = size_t(width);
    while (top < height && std::memcmp(before + size_t(top) * w, pixels + size_t(top) * w, w) == 0)
        ++top;
    if (top == height) return 0;
    while (std::memcmp(before + size_t(bottom - 1) * w, pixels + size_t(bottom - 1) * w, w) == 0)
        --bottom;
    std::string data;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* a = before + size_t(y) * w;
        const uint8_t* b = pixels + size_t(y) * w;
        std::string line;
        int packets = 0, x = 0, column = 0;
        while (x < width) {
            if (a[x] == b[x]) {
                ++x;
                continue;
            }
            while (x - column > 255) { // a longer gap takes empty packets
                line.push_back(char(255));
                line.push_back(0);
                column += 255;
                ++packets;
            }
            line.push_back(char(x - column));
            int run = 1;
            while (x + run < width && run < 128 && b[x + run] == b[x])
                ++run;
            if (run >= 3) {
                line.push_back(char(-run));
                line.push_back(char(b[x]));
                x += run;
            } else {
                int end = x + 1;
                while (end < width && end - x < 127 && a[end] != b[end] &&
                       !(end + 2 < width && b[end] == b[end + 1] && b[end] == b[end + 2]))
                    ++end;
                line.push_back(char(end - x));
                line.append(reinterpret_cast<const char*>(b + x), size_t(end - x));
                x = end;
            }
            column = x;
            ++packets;
        }
        if (packets > 255) return -1; // the count is one byte
        data.push_back(char(packets));
        data += line;
    }
    size_t at = BeginChunk(out, kDeltaFli);
    Put16(out, uint32_t(top));
    Put16(out, uint32_t(bottom - top));
    out += data;
    EndChunk(out, at);
    return 1;
}

std::string Header(int width, int height, int frames, uint32_t speedMs, uint32_t size,
                   uint32_t frame1, uint32_t frame2) {
    std::string h(128, '\0');
    Set32(h, 0, size);
    Set16(h, 4, kFlcMagic);
    Set16(h, 6, uint32_t(frames));
    Set16(h, 8, uint32_t(width));
    Set16(h, 10, uint32_t(height));
    Set16(h, 12, 8);
    Set16(h, 14, 3); // written completely, and the header updated
    Set32(h, 16, speedMs);
    Set16(h, 38, 1); // square pixels
    Set16(h, 40, 1);
    Set32(h, 80, frame1);
    Set32(h, 84, frame2);
    return h;
}

} // namespace flc

} // namespace qv::media
