#include "tools/common/media.h"

#include "tools/common/qrvformat.h"

#include <algorithm>
#include <functional>

namespace qv::tools {

namespace {

constexpr int kMaxRate = 1000000; // far above any real recording; keeps the header sums in range

void PutLE16(std::string& out, size_t offset, uint16_t value) {
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>(value >> 8);
}

uint16_t GetLE16(const std::string& in, size_t offset) {
    return static_cast<uint16_t>(static_cast<unsigned char>(in[offset]) |
                                 (static_cast<unsigned char>(in[offset + 1]) << 8));
}

} // namespace

bool CanEncodePicture(const std::string& ext) {
    return ext == ".bmp" || ext == ".tga" || ext == ".pcx" || ext == ".tif" || ext == ".gif" ||
           ext == ".jpg";
}

namespace {

void PutBE16(std::string& out, uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

std::string GreyPalette() {
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette.append(3, static_cast<char>(i));
    return palette;
}

// 8-bit grey, run-length coded, with the 256-entry palette at the end.
std::string EncodePcx(const std::function<char(size_t)>& pixel, int width, int height) {
    std::string out(128, '\0');
    out[0] = 0x0A;
    out[1] = 5; // version with a 256-colour palette
    out[2] = 1; // run-length coded
    out[3] = 8;
    PutLE16(out, 8, static_cast<uint16_t>(width - 1));
    PutLE16(out, 10, static_cast<uint16_t>(height - 1));
    PutLE16(out, 12, 72);
    PutLE16(out, 14, 72);
    out[65] = 1;
    const int lineBytes = (width + 1) & ~1;
    PutLE16(out, 66, static_cast<uint16_t>(lineBytes));
    out[68] = 2; // grey
    for (int y = 0; y < height; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x)
            line += pixel(size_t(y) * size_t(width) + size_t(x));
        line.resize(size_t(lineBytes), '\0');
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i])
                ++run;
            unsigned char byte = static_cast<unsigned char>(line[i]);
            if (run > 1 || byte >= 0xC0) out += static_cast<char>(0xC0 | run);
            out += line[i];
            i += run;
        }
    }
    out += static_cast<char>(0x0C);
    return out + GreyPalette();
}

// Uncompressed 8-bit grey in one strip, little-endian.
std::string EncodeTif(const std::function<char(size_t)>& pixel, int width, int height) {
    const uint16_t entries = 8;
    const uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
    const uint32_t dataBytes = uint32_t(width) * uint32_t(height);
    std::string out(dataOffset, '\0');
    out[0] = out[1] = 'I';
    PutLE16(out, 2, 42);
    PutLE32(out, 4, 8);
    PutLE16(out, 8, entries);
    const uint32_t tags[entries][3] = {
        // tag, type (3 short, 4 long), value
        {256, 4, uint32_t(width)},
        {257, 4, uint32_t(height)},
        {258, 3, 8},
        {259, 3, 1},
        {262, 3, 1},
        {273, 4, dataOffset},
        {278, 4, uint32_t(height)},
        {279, 4, dataBytes},
    };
    for (size_t i = 0; i < entries; ++i) {
        size_t at = 10 + i * 12;
        PutLE16(out, at, static_cast<uint16_t>(tags[i][0]));
        PutLE16(out, at + 2, static_cast<uint16_t>(tags[i][1]));
        PutLE32(out, at + 4, 1);
        if (tags[i][1] == 3)
            PutLE16(out, at + 8, static_cast<uint16_t>(tags[i][2]));
        else
            PutLE32(out, at + 8, tags[i][2]);
    }
    for (uint32_t i = 0; i < dataBytes; ++i)
        out += pixel(i);
    return out;
}

// 8-bit grey; the picture data holds literal codes only, with a clear code often enough that the
// code width stays at 9 bits.
std::string EncodeGif(const std::function<char(size_t)>& pixel, int width, int height) {
    std::string out = "GIF89a";
    out.append(7, '\0');
    PutLE16(out, 6, static_cast<uint16_t>(width));
    PutLE16(out, 8, static_cast<uint16_t>(height));
    out[10] = static_cast<char>(0xF7); // global table of 256 entries
    out += GreyPalette();
    std::string descriptor(10, '\0');
    descriptor[0] = 0x2C;
    PutLE16(descriptor, 5, static_cast<uint16_t>(width));
    PutLE16(descriptor, 7, static_cast<uint16_t>(height));
    out += descriptor;
    out += static_cast<char>(8); // minimum code size

    std::string data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i) {
        if (i % 250 == 0) put(256);
        put(static_cast<unsigned char>(pixel(i)));
    }
    put(257);
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out += static_cast<char>(n);
        out += data.substr(i, n);
    }
    out += '\0';
    out += ';';
    return out;
}

// Baseline grey JPEG of the blocks' averages only (every AC coefficient zero): a blocky but
// valid picture that any reader shows.
std::string EncodeJpg(const std::function<char(size_t)>& pixel, int width, int height) {
    std::string out = "\xFF\xD8";
    out += "\xFF\xDB";
    PutBE16(out, 67);
    out += '\0';
    out.append(64, '\1');
    out += "\xFF\xC0";
    PutBE16(out, 11);
    out += static_cast<char>(8);
    PutBE16(out, static_cast<uint16_t>(height));
    PutBE16(out, static_cast<uint16_t>(width));
    out += std::string("\x01\x01\x11\x00", 4);
    // The usual DC table, and an AC table that holds only the end-of-block code "0".
    const unsigned char dcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    out += "\xFF\xC4";
    PutBE16(out, 31);
    out += '\0';
    out.append(reinterpret_cast<const char*>(dcCounts), 16);
    for (int i = 0; i < 12; ++i)
        out += static_cast<char>(i);
    out += "\xFF\xC4";
    PutBE16(out, 20);
    out += static_cast<char>(0x10);
    out += '\1';
    out.append(15, '\0');
    out += '\0';
    out += "\xFF\xDA";
    PutBE16(out, 8);
    out += std::string("\x01\x01\x00\x00\x3F\x00", 6);

    const uint16_t dcCode[12] = {0x0, 0x2, 0x3, 0x4, 0x5, 0x6, 0xE, 0x1E, 0x3E, 0x7E, 0xFE, 0x1FE};
    const int dcLength[12] = {2, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9};
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int length) {
        for (int b = length - 1; b >= 0; --b) {
            bits = (bits << 1) | ((value >> b) & 1);
            if (++count == 8) {
                out += static_cast<char>(bits);
                if (bits == 0xFF) out += '\0';
                bits = 0;
                count = 0;
            }
        }
    };
    int previous = 0;
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            int sum = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    size_t at = size_t(std::min(y, height - 1)) * size_t(width) +
                                size_t(std::min(x, width - 1));
                    sum += static_cast<unsigned char>(pixel(at)) - 128;
                }
            int dc = sum >= 0 ? (sum + 4) / 8 : -((-sum + 4) / 8);
            int diff = dc - previous;
            previous = dc;
            int size = 0;
            for (int magnitude = diff < 0 ? -diff : diff; magnitude > 0; magnitude >>= 1)
                ++size;
            put(dcCode[size], dcLength[size]);
            if (size > 0) put(uint32_t(diff >= 0 ? diff : diff + (1 << size) - 1), size);
            put(0, 1); // end of block
        }
    }
    if (count > 0) put(0x7F, 8 - count); // fill the last byte with ones
    out += "\xFF\xD9";
    return out;
}

} // namespace

std::string EncodePicture(const std::string& ext, const std::string& frame, int width, int height) {
    auto pixel = [&](size_t i) -> char { return frame.empty() ? '\0' : frame[i % frame.size()]; };
    if (ext == ".pcx") return EncodePcx(pixel, width, height);
    if (ext == ".tif") return EncodeTif(pixel, width, height);
    if (ext == ".gif") return EncodeGif(pixel, width, height);
    if (ext == ".jpg") return EncodeJpg(pixel, width, height);
    std::string out;
    if (ext == ".tga") {
        out.assign(18, '\0');
        out[2] = 2; // uncompressed true colour
        PutLE16(out, 12, static_cast<uint16_t>(width));
        PutLE16(out, 14, static_cast<uint16_t>(height));
        out[16] = 24;
        out[17] = 0x20; // first row at the top
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            out.append(3, pixel(i));
        return out;
    }
    size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    size_t imageBytes = rowBytes * size_t(height);
    out.assign(54, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutLE32(out, 2, static_cast<uint32_t>(54 + imageBytes));
    PutLE32(out, 10, 54);
    PutLE32(out, 14, 40);
    PutLE32(out, 18, static_cast<uint32_t>(width));
    PutLE32(out, 22, static_cast<uint32_t>(height));
    PutLE16(out, 26, 1);
    PutLE16(out, 28, 24);
    PutLE32(out, 34, static_cast<uint32_t>(imageBytes));
    // Rows are stored bottom up.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row.append(3, pixel(size_t(y) * size_t(width) + x));
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

bool DecodeWav(const std::string& bytes, Pcm& pcm, std::string& why) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        why = "it is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    Pcm result;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        std::string id = bytes.substr(pos, 4);
        uint64_t size = GetLE32(bytes, pos + 4);
        size_t body = pos + 8;
        if (body + size > bytes.size()) {
            if (id != "data") {
                why = "its " + id + " chunk is cut short";
                return false;
            }
            size = bytes.size() - body; // a cut-off recording still plays what it has
        }
        if (id == "fmt ") {
            if (size < 16) {
                why = "its format chunk is too short";
                return false;
            }
            uint16_t tag = GetLE16(bytes, body);
            result.channels = GetLE16(bytes, body + 2);
            result.rate = static_cast<int>(GetLE32(bytes, body + 4));
            result.bits = GetLE16(bytes, body + 14);
            if (tag != 1 || (result.bits != 8 && result.bits != 16) ||
                (result.channels != 1 && result.channels != 2) || result.rate <= 0 ||
                result.rate > kMaxRate) {
                why = "it holds sound other than 8 or 16 bit PCM in one or two channels at up to "
                      "1,000,000 hz";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                why = "its sound data comes before its format";
                return false;
            }
            Pcm raw = RawPcm(bytes.substr(body, size), result.rate, result.bits, result.channels);
            pcm = std::move(raw);
            return true;
        }
        pos = body + size + (size & 1);
    }
    why = "it holds no sound data";
    return false;
}

std::string EncodeWav(const Pcm& pcm) {
    int bytesPerSample = pcm.bits / 8;
    size_t dataBytes = pcm.samples.size() * size_t(bytesPerSample);
    std::string out(44, '\0');
    out.replace(0, 4, "RIFF");
    PutLE32(out, 4, static_cast<uint32_t>(36 + dataBytes + (dataBytes & 1)));
    out.replace(8, 8, "WAVEfmt ");
    PutLE32(out, 16, 16);
    PutLE16(out, 20, 1);
    PutLE16(out, 22, static_cast<uint16_t>(pcm.channels));
    PutLE32(out, 24, static_cast<uint32_t>(pcm.rate));
    PutLE32(out, 28, static_cast<uint32_t>(pcm.rate * pcm.channels * bytesPerSample));
    PutLE16(out, 32, static_cast<uint16_t>(pcm.channels * bytesPerSample));
    PutLE16(out, 34, static_cast<uint16_t>(pcm.bits));
    out.replace(36, 4, "data");
    PutLE32(out, 40, static_cast<uint32_t>(dataBytes));
    out.reserve(44 + dataBytes + 1);
    for (int16_t s : pcm.samples) {
        if (pcm.bits == 8) {
            out += static_cast<char>((s >> 8) + 128);
        } else {
            out += static_cast<char>(s & 0xFF);
            out += static_cast<char>((s >> 8) & 0xFF);
        }
    }
    if (dataBytes & 1) out += '\0';
    return out;
}

Pcm RawPcm(const std::string& bytes, int rate, int bits, int channels) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.bits = bits;
    pcm.channels = channels;
    size_t frameBytes = size_t(bits / 8) * size_t(channels);
    size_t count = bytes.size() / frameBytes * size_t(channels);
    pcm.samples.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (bits == 8) {
            pcm.samples.push_back(
                static_cast<int16_t>((static_cast<unsigned char>(bytes[i]) - 128) * 256));
        } else {
            pcm.samples.push_back(static_cast<int16_t>(GetLE16(bytes, 2 * i)));
        }
    }
    return pcm;
}

Pcm ConvertPcm(const Pcm& in, int rate, int bits, int channels) {
    Pcm out;
    out.rate = rate;
    out.bits = bits;
    out.channels = channels;
    size_t inFrames = in.samples.size() / size_t(in.channels);
    size_t outFrames = size_t((unsigned long long)inFrames * unsigned(rate) / unsigned(in.rate));
    out.samples.reserve(outFrames * size_t(channels));
    for (size_t f = 0; f < outFrames; ++f) {
        size_t src = size_t((unsigned long long)f * unsigned(in.rate) / unsigned(rate));
        const int16_t* frame = &in.samples[src * size_t(in.channels)];
        if (in.channels == channels) {
            out.samples.insert(out.samples.end(), frame, frame + channels);
        } else if (channels == 1) {
            out.samples.push_back(static_cast<int16_t>((int(frame[0]) + int(frame[1])) / 2));
        } else {
            out.samples.push_back(frame[0]);
            out.samples.push_back(frame[0]);
        }
    }
    return out;
}

} // namespace qv::tools
