// PCX pictures: every kind read, against pixels written by a small writer; damaged and hostile
// files fail without reading or allocating beyond what they hold.
#include "engine/pcx.h"
#include "support/pcxwriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using qv::DecodePcx;
using qv::ReadPcxInfo;
using testsupport::PcxLayout;
using testsupport::WritePcx;

std::optional<qv::PcxPicture> Decode(const std::string& file) {
    return DecodePcx(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

std::optional<qv::PcxInfo> Info(const std::string& file) {
    return ReadPcxInfo(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

// Pixels that use every colour of the depth and differ from line to line.
std::vector<uint8_t> Pattern(const PcxLayout& layout) {
    const int bits = layout.bitsPerPlane * layout.planes;
    const size_t count = static_cast<size_t>(layout.width) * layout.height * (bits == 24 ? 3 : 1);
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] =
            static_cast<uint8_t>((i * 7 + i / layout.width) % (bits >= 8 ? 256 : 1 << bits));
    // A stretch of one value, so that the encoding has runs to make (longer than one run holds).
    for (size_t i = 0; i < count / 2 && i < 150; ++i)
        pixels[i] = 1;
    return pixels;
}

std::vector<uint32_t> Colours(size_t count) {
    std::vector<uint32_t> palette(count);
    for (size_t i = 0; i < count; ++i)
        palette[i] = static_cast<uint32_t>((i * 0x1F3D5B + 0x102030) & 0xFFFFFF);
    return palette;
}

TEST(Pcx, ReadsEveryKindAsWritten) {
    struct Case {
        int bitsPerPlane, planes;
        bool encoded;
    };
    const Case cases[] = {
        {1, 1, true}, {1, 2, true}, {1, 3, true},  {1, 4, true}, {1, 4, false}, {2, 1, true},
        {4, 1, true}, {8, 1, true}, {8, 1, false}, {8, 3, true}, {8, 3, false},
    };
    for (const Case& c : cases) {
        // An odd width leaves padding at the end of each plane's line.
        const PcxLayout layout{37, 11, c.bitsPerPlane, c.planes, c.encoded};
        const int bits = c.bitsPerPlane * c.planes;
        const std::vector<uint8_t> pixels = Pattern(layout);
        const std::vector<uint32_t> palette =
            bits == 24 ? std::vector<uint32_t>{} : Colours(bits == 8 ? 256 : 1u << bits);
        const std::string file = WritePcx(layout, pixels, palette);
        SCOPED_TRACE(testing::Message() << c.bitsPerPlane << " bits x " << c.planes
                                        << " planes, encoded " << c.encoded);

        const auto info = Info(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 37);
        EXPECT_EQ(info->height, 11);
        EXPECT_EQ(info->bitsPerPixel, bits);

        const auto picture = Decode(file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 37);
        EXPECT_EQ(picture->height, 11);
        EXPECT_EQ(picture->bitsPerPixel, bits);
        EXPECT_EQ(picture->pixels, pixels);
        EXPECT_EQ(picture->palette, palette);
    }
}

TEST(Pcx, PaletteWhenTheHeaderHasNone) {
    const PcxLayout mono{8, 1, 1, 1};
    const std::vector<uint8_t> pixels{0, 1, 0, 1, 1, 1, 0, 0};
    // Zeroed header palette: black and white, not one colour.
    EXPECT_EQ(Decode(WritePcx(mono, pixels))->palette, (std::vector<uint32_t>{0, 0xFFFFFF}));
    // A real two-colour palette is used.
    EXPECT_EQ(Decode(WritePcx(mono, pixels, {0x0000FF, 0xFFFF00}))->palette,
              (std::vector<uint32_t>{0x0000FF, 0xFFFF00}));
    // Version 3 says "no palette": the usual 16 colours, whatever the header holds.
    PcxLayout noPalette{8, 1, 1, 4};
    noPalette.version = 3;
    const auto picture = Decode(WritePcx(noPalette, pixels, Colours(16)));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->palette.size(), 16u);
    EXPECT_EQ(picture->palette[1], 0x0000AAu);
    EXPECT_EQ(picture->palette[15], 0xFFFFFFu);
}

TEST(Pcx, RunMayGoOnIntoTheNextLine) {
    // 4 x 2, 8 bits: one run of 8 bytes covers both lines (bytes per line 4).
    std::string file = WritePcx({4, 2, 8, 1}, std::vector<uint8_t>(8, 9), Colours(256));
    const std::string palette = file.substr(file.size() - 769);
    file.resize(128);
    file += "\xC8\x09";
    file += palette;
    const auto picture = Decode(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, std::vector<uint8_t>(8, 9));
}

TEST(Pcx, DamagedOrHostileFilesFail) {
    const PcxLayout layout{16, 8, 8, 1};
    const std::string good = WritePcx(layout, Pattern(layout), Colours(256));
    const std::string good24 = WritePcx({16, 8, 8, 3}, Pattern({16, 8, 8, 3}));
    ASSERT_TRUE(Decode(good));
    ASSERT_TRUE(Decode(good24));

    auto patched = [](std::string file, size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            file[at++] = static_cast<char>(b);
        return file;
    };
    struct Case {
        const char* what;
        std::string file;
        bool headerReadable; // the damage shows only when the data is decoded
    };
    const Case cases[] = {
        {"empty", "", false},
        {"shorter than a header", good.substr(0, 127), false},
        {"not a PCX maker byte", patched(good, 0, {0x0B}), false},
        {"unknown version", patched(good, 1, {1}), false},
        {"unknown encoding", patched(good, 2, {2}), false},
        {"8 bits in two planes", patched(good, 65, {2}), false},
        {"16 bits per plane", patched(good, 3, {16}), false},
        {"no planes", patched(good, 65, {0}), false},
        {"right edge left of the left edge", patched(good, 4, {20, 0}), false},
        {"bottom above the top", patched(good, 6, {9, 0}), false},
        {"lines shorter than the width", patched(good, 66, {15, 0}), false},
        {"no bytes per line", patched(good, 66, {0, 0}), false},
        {"data cut short", good.substr(0, 140) + good.substr(good.size() - 769), true},
        {"256-colour palette missing", good.substr(0, good.size() - 769), true},
        {"palette marker wrong", patched(good, good.size() - 769, {0x0D}), true},
        {"24 bits cut short", good24.substr(0, good24.size() - 10), true},
        // 65535 x 65535 in 24 bits from a few hundred bytes: refused before any allocation.
        {"huge size, little data",
         patched(patched(good24, 8, {0xFE, 0xFF, 0xFE, 0xFF}), 66, {0xFF, 0xFF}), true},
        {"huge lines, little data", patched(good24, 66, {0xFF, 0xFF}), true},
        // A run count as the very last data byte, its value missing.
        {"run without its value",
         good.substr(0, 128) + std::string(1, '\xC5') + good.substr(good.size() - 769), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Info(c.file).has_value(), c.headerReadable);
        EXPECT_FALSE(Decode(c.file));
    }
    EXPECT_FALSE(DecodePcx(nullptr, 0));
}

TEST(Pcx, RandomDamageNeverReadsOutOfBounds) {
    // Bytes changed at random in every kind of file: whatever comes out, the decoder stays within
    // its buffers (the sanitizer build watches) and what it returns is consistent.
    std::mt19937 random(20261213);
    const PcxLayout layouts[] = {{23, 9, 1, 4}, {23, 9, 2, 1}, {23, 9, 8, 1}, {23, 9, 8, 3}};
    for (const PcxLayout& layout : layouts) {
        const int bits = layout.bitsPerPlane * layout.planes;
        const std::string good =
            WritePcx(layout, Pattern(layout), bits == 24 ? std::vector<uint32_t>{} : Colours(256));
        for (int round = 0; round < 500; ++round) {
            std::string file = good;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < changes; ++k)
                file[random() % file.size()] = static_cast<char>(random());
            if (random() % 4 == 0) file.resize(random() % file.size());
            // A copy of exactly its size, so that reading past the end is caught.
            const std::vector<uint8_t> bytes(file.begin(), file.end());
            const auto picture = DecodePcx(bytes.data(), bytes.size());
            if (!picture) continue;
            const size_t perPixel = picture->bitsPerPixel == 24 ? 3 : 1;
            EXPECT_EQ(picture->pixels.size(),
                      static_cast<size_t>(picture->width) * picture->height * perPixel);
            if (picture->bitsPerPixel <= 8) {
                EXPECT_EQ(picture->palette.size(), size_t{1} << picture->bitsPerPixel);
                for (uint8_t index : picture->pixels)
                    ASSERT_LT(index, picture->palette.size());
            }
        }
    }
}

} // namespace
