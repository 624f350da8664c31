// TGA pictures: every kind and origin read with the colours as written, against pictures made by a
// small writer and by FFmpeg's encoder; damaged, hostile and foreign files fail without reading or
// allocating beyond what they hold.
#include "engine/tga.h"
#include "support/testsupport.h"
#include "support/tgawriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qv::DecodeTga;
using qv::ReadTgaInfo;
using testsupport::TgaLayout;
using testsupport::WriteTga;

std::optional<qv::TgaPicture> Decode(const std::string& file) {
    return DecodeTga(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

std::optional<qv::TgaInfo> Info(const std::string& file) {
    return ReadTgaInfo(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

// The colour of pixel `i` as 0xRRGGBB, whatever form the picture keeps it in.
uint32_t Shown(const qv::TgaPicture& picture, size_t i) {
    if (picture.bitsPerPixel == 8) return picture.palette.at(picture.pixels.at(i));
    const uint8_t* rgb = &picture.pixels.at(3 * i);
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// A colour as a 15- or 16-bit pixel shows it: five bits a colour, spread over the whole range, so
// that white stays white.
uint32_t FiveBits(uint32_t colour) {
    uint32_t shown = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t five = ((colour >> shift) & 0xFF) >> 3;
        shown |= ((five << 3) | (five >> 2)) << shift;
    }
    return shown;
}

struct Kind {
    int type, bits, mapBits;
};

// Pixels for a kind, and the colours they must show. The first 140 pixels are alike, so that an
// encoded picture holds a run longer than one packet and across rows.
struct Fixture {
    std::vector<uint32_t> pixels, map, shown;
};

Fixture Make(const Kind& kind, int width, int height) {
    Fixture f;
    const size_t count = static_cast<size_t>(width) * height;
    const bool mapped = kind.type == 1 || kind.type == 9;
    const bool grey = kind.type == 3 || kind.type == 11;
    const int first = kind.bits == 16 ? 300 : 5;
    for (int i = 0; i < 40; ++i)
        f.map.push_back((static_cast<uint32_t>(i) << 31) |
                        ((static_cast<uint32_t>(i) * 0x1F3D5B + 0x102030) & 0xFFFFFF));
    for (size_t i = 0; i < count; ++i) {
        const size_t n = i < 140 ? 0 : i;
        uint32_t p = 0, shown = 0;
        if (mapped) {
            // Now and then an index the map does not cover: black.
            const bool outside = n % 17 == 3;
            p = outside ? (kind.bits == 16 ? 299 : 2) : first + n % 40;
            shown = outside ? 0 : f.map[n % 40] & 0xFFFFFF;
            if (!outside && kind.mapBits <= 16) shown = FiveBits(shown);
        } else if (grey) {
            p = static_cast<uint32_t>((n * 5) % 256 | ((n * 3) % 256) << 8); // alpha above
            shown = (p & 0xFF) * 0x010101;
        } else {
            // Alpha (and the attribute bit of 16-bit pixels) changes from pixel to pixel and
            // never shows.
            const uint32_t colour = static_cast<uint32_t>(
                ((n * 7) % 256) << 16 | ((255 - n * 3) % 256) << 8 | (n * n) % 256);
            p = colour | static_cast<uint32_t>(n % 2) << 31 | static_cast<uint32_t>(n % 3) << 24;
            shown = kind.bits <= 16 ? FiveBits(colour) : colour;
        }
        f.pixels.push_back(p);
        f.shown.push_back(shown);
    }
    return f;
}

TEST(Tga, ReadsEveryKindAndOriginAsWritten) {
    const Kind kinds[] = {
        {1, 8, 24},  {1, 8, 15}, {1, 8, 16}, {1, 8, 32}, {9, 8, 24},  {1, 16, 24}, {9, 16, 16},
        {2, 15, 0},  {2, 16, 0}, {2, 24, 0}, {2, 32, 0}, {10, 15, 0}, {10, 16, 0}, {10, 24, 0},
        {10, 32, 0}, {3, 8, 0},  {3, 16, 0}, {11, 8, 0}, {11, 16, 0},
    };
    for (const Kind& kind : kinds)
        for (int origin = 0; origin < 4; ++origin) {
            TgaLayout layout{23, 9, kind.type, kind.bits};
            layout.fromTop = origin & 1;
            layout.fromRight = origin & 2;
            layout.mapFirst = kind.bits == 16 ? 300 : 5;
            layout.mapBits = kind.mapBits;
            layout.id = "made for a test";
            layout.footer = origin == 3;
            const Fixture f = Make(kind, 23, 9);
            const std::string file = WriteTga(layout, f.pixels, f.map);
            SCOPED_TRACE(testing::Message()
                         << "type " << kind.type << ", " << kind.bits << " bits, map "
                         << kind.mapBits << ", from top " << layout.fromTop << ", from right "
                         << layout.fromRight);

            const auto info = Info(file);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->width, 23);
            EXPECT_EQ(info->height, 9);
            EXPECT_EQ(info->bitsPerPixel, kind.bits);

            const auto picture = Decode(file);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->bitsPerPixel, kind.bits);
            ASSERT_EQ(picture->pixels.size(), 23u * 9 * (kind.bits == 8 ? 1 : 3));
            EXPECT_EQ(picture->palette.size(), kind.bits == 8 ? 256u : 0u);
            std::vector<uint32_t> shown;
            for (size_t i = 0; i < f.shown.size(); ++i)
                shown.push_back(Shown(*picture, i));
            EXPECT_EQ(shown, f.shown);
        }
}

TEST(Tga, SixteenBitColoursAreOpaqueAndFullRange) {
    // White with the attribute bit clear, and two middle values: no pixel is lost to
    // transparency, and five bits reach 255.
    const std::vector<uint32_t> pixels{0x00FFFFFF, 0x80FFFFFF, 0x00808080, 0x80000000};
    for (int bits : {15, 16}) {
        const auto picture = Decode(WriteTga({4, 1, 2, bits}, pixels));
        ASSERT_TRUE(picture);
        EXPECT_EQ(Shown(*picture, 0), 0xFFFFFFu) << bits;
        EXPECT_EQ(Shown(*picture, 1), 0xFFFFFFu) << bits;
        EXPECT_EQ(Shown(*picture, 2), 0x848484u) << bits;
        EXPECT_EQ(Shown(*picture, 3), 0x000000u) << bits;
    }
}

TEST(Tga, DamagedHostileOrForeignFilesFail) {
    const Kind truecolour{2, 24, 0}, encoded{10, 24, 0}, mapped{1, 8, 24};
    const Fixture f = Make(truecolour, 16, 8);
    const Fixture m = Make(mapped, 16, 8);
    const std::string raw = WriteTga({16, 8, 2, 24}, f.pixels);
    const std::string rle = WriteTga({16, 8, 10, 24}, Make(encoded, 16, 8).pixels);
    TgaLayout mapLayout{16, 8, 1, 8};
    mapLayout.mapFirst = 5;
    const std::string map = WriteTga(mapLayout, m.pixels, m.map);
    ASSERT_TRUE(Decode(raw));
    ASSERT_TRUE(Decode(rle));
    ASSERT_TRUE(Decode(map));

    auto with = [](std::string file, size_t at, std::initializer_list<int> bytes) {
        // replace() rather than indexing: GCC 12 takes the indexed store for one past a short
        // string's inline buffer and warns.
        for (int b : bytes)
            file.replace(at++, 1, 1, static_cast<char>(b));
        return file;
    };
    struct Case {
        const char* what;
        std::string file;
        bool header; // the header alone is a TGA header
    };
    const Case cases[] = {
        {"cut short", raw.substr(0, raw.size() - 1), true},
        {"encoded, cut short", rle.substr(0, rle.size() - 2), true},
        {"colour map cut short", map.substr(0, 18 + 40 * 3 - 1), true},
        {"65535 x 65535 from a few bytes", with(raw, 12, {0xFF, 0xFF, 0xFF, 0xFF}), true},
        {"encoded, 65535 x 65535", with(rle, 12, {0xFF, 0xFF, 0xFF, 0xFF}), true},
        {"map of 65535 entries", with(map, 5, {0xFF, 0xFF}), true},
        {"identification field beyond the end", with(raw.substr(0, 40), 0, {255}), true},
        {"no header", raw.substr(0, 17), false},
        {"unknown type", with(raw, 2, {4}), false},
        {"colour map type 2", with(raw, 1, {2}), false},
        {"true colour of 20 bits", with(raw, 16, {20}), false},
        {"grey of 24 bits", with(with(raw, 2, {3}), 16, {24}), false},
        {"colour-mapped without a map", with(map, 1, {0}), false},
        {"map entries of 8 bits", with(map, 7, {8}), false},
        {"colour-mapped, 24-bit indices", with(map, 16, {24}), false},
        {"interleaved rows", with(raw, 17, {0x40}), false},
        {"no width", with(raw, 12, {0, 0}), false},
        {"a letter", "This is a letter, not a picture.\r\nIt is long enough for a header.", false},
        {"a PCX picture", std::string("\x0A\x05\x01\x08") + std::string(124, '\0'), false},
        {"nothing but zeros", std::string(100, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Info(c.file).has_value(), c.header);
        EXPECT_FALSE(Decode(c.file));
    }
    EXPECT_FALSE(DecodeTga(nullptr, 0));
}

TEST(Tga, EncodedPacketsMayOverrunTheLastPixel) {
    // 3 x 1 from one run packet of 5: the picture takes what it needs.
    std::string file = WriteTga({3, 1, 10, 24}, {0x112233, 0x112233, 0x112233});
    file.resize(18);
    file += "\x84\x33\x22\x11";
    const auto picture = Decode(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels,
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33}));
}

// FFmpeg's encoder and decoder as a second opinion on the kinds it writes: its own decoding of
// each file, as 24-bit pixels, is what ours must give.
TEST(Tga, AgreesWithFfmpegOnTheKindsItWrites) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    const testsupport::TempDir dir;
    const char* kinds[][2] = {
        {"bgr24", "0"}, {"bgr24", "1"}, {"bgra", "0"}, {"bgra", "1"},     {"gray", "0"},
        {"gray", "1"},  {"pal8", "0"},  {"pal8", "1"}, {"rgb555le", "0"}, {"rgb555le", "1"},
    };
    for (const auto& [format, rle] : kinds) {
        SCOPED_TRACE(testing::Message() << format << ", rle " << rle);
        const std::string tga = dir.file(std::string(format) + rle + ".tga");
        const std::string rgb = dir.file(std::string(format) + rle + ".rgb");
        const std::string make = std::string("ffmpeg -v error -y -f lavfi -i "
                                             "testsrc2=size=60x36:rate=1 -frames:v 1 -pix_fmt ") +
                                 format + " -rle " + rle + " '" + tga +
                                 "' && ffmpeg -v error -y -i '" + tga +
                                 "' -f rawvideo -pix_fmt rgb24 '" + rgb + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        const auto picture = Decode(testsupport::readFile(tga));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 60);
        ASSERT_EQ(picture->height, 36);
        const std::string want = testsupport::readFile(rgb);
        ASSERT_EQ(want.size(), 60u * 36 * 3);
        size_t differing = 0;
        for (size_t i = 0; i < 60u * 36; ++i) {
            const uint32_t expected = (uint32_t{static_cast<uint8_t>(want[3 * i])} << 16) |
                                      (uint32_t{static_cast<uint8_t>(want[3 * i + 1])} << 8) |
                                      static_cast<uint8_t>(want[3 * i + 2]);
            if (Shown(*picture, i) != expected) ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
