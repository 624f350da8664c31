// The writers: every file they make is read back through FFmpeg (the media input or the ffmpeg
// command) and compared with what went in; failures leave nothing behind.
#include "mediatest.h"

#include "media/flc.h"
#include "media/writers.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace qv::media;
using mediatest::ReadPictures;
using testsupport::TempDir;

namespace {

// A palette picture whose content moves with `t`: a gradient, a moving block and a stripe.
Picture Pattern(int width, int height, int t, int paletteShift = 0) {
    Picture p;
    p.width = width;
    p.height = height;
    p.hasPalette = true;
    for (int i = 0; i < 256; ++i)
        p.palette[size_t(i)] =
            Rgb{uint8_t(i), uint8_t((i * 7 + paletteShift) & 0xFF), uint8_t(255 - i)};
    p.indices.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t v = uint8_t((x + y) & 0x3F);
            if (x >= t * 3 && x < t * 3 + 9 && y >= 4 && y < 14) v = uint8_t(200 + t);
            if (y == t % height) v = 99;
            p.indices[size_t(y) * size_t(width) + size_t(x)] = v;
        }
    p.rgb.resize(p.indices.size() * 3);
    for (size_t i = 0; i < p.indices.size(); ++i) {
        const Rgb& c = p.palette[p.indices[i]];
        p.rgb[3 * i] = c.r;
        p.rgb[3 * i + 1] = c.g;
        p.rgb[3 * i + 2] = c.b;
    }
    return p;
}

Picture TrueColour(const Picture& p) {
    Picture q = p;
    q.hasPalette = false;
    q.indices.clear();
    return q;
}

size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(MediaWriters, PictureSeriesReadBackAsTheyWereWritten) {
    TempDir dir;
    const Picture palette = Pattern(37, 21, 2);
    const Picture colour = TrueColour(Pattern(37, 21, 3));
    struct Case {
        const char* name;
        PictureType type;
        bool keepsPalette; // 8-bit pictures come back with the same indices and palette
        bool keepsColour;  // true colour comes back exactly
    } cases[] = {
        {"s.bmp", PictureType::Bmp, true, true},  {"s.tga", PictureType::Tga, true, true},
        {"s.tif", PictureType::Tiff, true, true}, {"s.pcx", PictureType::Pcx, true, true},
        {"s.gif", PictureType::Gif, true, false}, {"s.jpg", PictureType::Jpeg, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(c.name);
        EXPECT_EQ(PictureTypeForName(out), c.type);
        std::string error;
        auto writer = OpenPictureSeries(out, c.type, false, error);
        ASSERT_TRUE(writer) << error;
        ASSERT_TRUE(writer->Add(palette, error)) << error;
        ASSERT_TRUE(writer->Add(colour, error)) << error;
        ASSERT_TRUE(writer->Finish(error)) << error;
        const std::vector<std::string> names = writer->Written();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], SeriesName(out, 1, 2));
        EXPECT_FALSE(testsupport::exists(out));
        // The compressor takes the series back as a sequence.
        const std::string stem = out.substr(0, out.size() - 4);
        std::vector<Picture> back =
            ReadPictures(stem + "????" + out.substr(out.size() - 4) + "*1-2", error);
        ASSERT_EQ(back.size(), 2u) << error;
        if (c.keepsPalette) {
            ASSERT_TRUE(back[0].hasPalette);
            EXPECT_EQ(back[0].indices, palette.indices);
            EXPECT_EQ(back[0].palette, palette.palette);
        }
        EXPECT_GT(mediatest::Psnr(back[0].rgb.data(), palette.rgb.data(), palette.rgb.size()),
                  c.type == PictureType::Jpeg ? 20.0 : 98.9);
        if (c.keepsColour) {
            EXPECT_EQ(back[1].rgb, colour.rgb);
        }
        EXPECT_GT(mediatest::Psnr(back[1].rgb.data(), colour.rgb.data(), colour.rgb.size()), 20.0);
    }
    // Nothing but the pictures is left in the folder.
    EXPECT_EQ(FilesIn(dir.path()), 12u);

    // One picture keeps the name as it stands.
    std::string error;
    auto single = OpenPictureSeries(dir.file("one.pcx"), PictureType::Pcx, false, error);
    ASSERT_TRUE(single && single->Add(palette, error) && single->Finish(error)) << error;
    EXPECT_TRUE(testsupport::exists(dir.file("one.pcx")));
    EXPECT_EQ(SeriesName("C:\\v\\a.bmp", 12, 10000), "C:\\v\\a00012.bmp");
}

// FLC: palettes that change, an odd width (its last pixel has an opcode of its own), pictures
// that do not change, change a little and change wholly. FFmpeg's decoder must give every
// picture back exactly, and the ring frame after the last one brings back the first.
TEST(MediaWriters, FlcAnimationDecodesToThePicturesWritten) {
    TempDir dir;
    for (int width : {64, 63, 700}) {
        SCOPED_TRACE(width);
        std::vector<Picture> pictures;
        for (int t = 0; t < 6; ++t)
            pictures.push_back(Pattern(width, 23, t, t >= 4 ? 50 : 0));
        pictures.push_back(pictures.back()); // unchanged
        Picture noise = pictures.front();
        for (size_t i = 0; i < noise.indices.size(); ++i)
            noise.indices[i] = uint8_t(i * 2654435761u >> 24);
        for (size_t i = 0; i < noise.indices.size(); ++i)
            for (int k = 0; k < 3; ++k)
                noise.rgb[3 * i + size_t(k)] = k == 0   ? noise.palette[noise.indices[i]].r
                                               : k == 1 ? noise.palette[noise.indices[i]].g
                                                        : noise.palette[noise.indices[i]].b;
        pictures.push_back(noise);

        const std::string out = dir.file("anim" + std::to_string(width) + ".flc");
        std::string error;
        auto writer = OpenFlcWriter(out, width, 23, Rational{25, 2}, false, error);
        ASSERT_TRUE(writer) << error;
        for (const Picture& p : pictures)
            ASSERT_TRUE(writer->Add(p, error)) << error;
        ASSERT_TRUE(writer->Finish(error)) << error;

        const std::string bytes = testsupport::readFile(out);
        ASSERT_GT(bytes.size(), 128u);
        EXPECT_EQ(uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8, 0xAF12);
        EXPECT_EQ(uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8, int(pictures.size()));
        EXPECT_EQ(uint8_t(bytes[16]), 80); // milliseconds a frame at 12.5 a second
        EXPECT_EQ(uint32_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16),
                  bytes.size());

        // Through the media input (FFmpeg's FLC decoder, the ring frame left out).
        auto in = PictureInput::Open(out, {}, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(in->FrameRate(), (Rational{25, 2}));
        EXPECT_EQ(in->FrameCount(), int64_t(pictures.size()));
        std::vector<Picture> back = ReadPictures(out, error);
        ASSERT_EQ(back.size(), pictures.size()) << error;
        for (size_t i = 0; i < back.size(); ++i) {
            ASSERT_TRUE(back[i].hasPalette);
            EXPECT_EQ(back[i].indices, pictures[i].indices) << "picture " << i;
            EXPECT_EQ(back[i].palette, pictures[i].palette) << "picture " << i;
        }
        // The ffmpeg command sees the ring frame as one more picture: the first again.
        const std::string rgb = mediatest::FfmpegRgb(out, dir);
        const size_t size = size_t(width) * 23 * 3;
        ASSERT_EQ(rgb.size(), size * (pictures.size() + 1));
        EXPECT_EQ(rgb.substr(rgb.size() - size),
                  std::string(pictures[0].rgb.begin(), pictures[0].rgb.end()));
    }
}

TEST(MediaWriters, AviVideosPlayBack) {
    TempDir dir;
    std::vector<Picture> pictures;
    for (int t = 0; t < 5; ++t)
        pictures.push_back(Pattern(48, 32, t, t * 20));
    for (bool palette : {true, false}) {
        SCOPED_TRACE(palette);
        const std::string out = dir.file(palette ? "pal.avi" : "mjpeg.avi");
        std::string error;
        auto writer = OpenAviWriter(out, 48, 32, Rational{30000, 1001}, palette, false, error);
        ASSERT_TRUE(writer) << error;
        for (const Picture& p : pictures)
            ASSERT_TRUE(writer->Add(palette ? p : TrueColour(p), error)) << error;
        ASSERT_TRUE(writer->Finish(error)) << error;
        auto in = PictureInput::Open(out, {}, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(in->FrameRate(), (Rational{30000, 1001}));
        std::vector<Picture> back = ReadPictures(out, error);
        ASSERT_EQ(back.size(), pictures.size()) << error;
        for (size_t i = 0; i < back.size(); ++i) {
            if (palette) {
                ASSERT_TRUE(back[i].hasPalette);
                EXPECT_EQ(back[i].indices, pictures[i].indices) << i;
                EXPECT_EQ(back[i].palette, pictures[i].palette) << i;
            } else {
                EXPECT_GT(mediatest::Psnr(back[i].rgb.data(), pictures[i].rgb.data(),
                                          pictures[i].rgb.size()),
                          20.0);
            }
        }
    }
}

TEST(MediaWriters, WavFilesHoldTheSoundWritten) {
    TempDir dir;
    Sound sound;
    sound.rate = 8000;
    for (int channels : {1, 2})
        for (int bits : {8, 16}) {
            SCOPED_TRACE(std::to_string(bits) + " bit, " + std::to_string(channels));
            sound.channels = channels;
            sound.samples.clear();
            for (int i = 0; i < 801 * channels; ++i) // an odd number of bytes for 8-bit mono
                sound.samples.push_back(int16_t((i * 977) % 65536 - 32768));
            const std::string out = dir.file(std::string("s") + std::to_string(bits) +
                                             std::to_string(channels) + ".wav");
            std::string error;
            auto wav = WavWriter::Open(out, 8000, bits, channels, false, error);
            ASSERT_TRUE(wav) << error;
            ASSERT_TRUE(wav->Write(sound, error)) << error;
            ASSERT_TRUE(wav->Finish(error)) << error;
            EXPECT_EQ(wav->Frames(), 801);
            const std::string bytes = testsupport::readFile(out);
            EXPECT_EQ(bytes.size() % 2, 0u);
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(uint8_t(bytes[34]), bits);
            Sound back = mediatest::ReadSound(out, {}, error);
            ASSERT_EQ(back.samples.size(), sound.samples.size()) << error;
            EXPECT_EQ(back.channels, channels);
            EXPECT_EQ(back.rate, 8000);
            for (size_t i = 0; i < back.samples.size(); ++i)
                ASSERT_NEAR(back.samples[i], sound.samples[i], bits == 8 ? 256 : 0) << i;
        }
}

// An existing target stays unless overwriting is allowed, a read-only one always stays, and a
// writer that does not finish leaves no file at all.
TEST(MediaWriters, FailuresLeaveNothingBehind) {
    TempDir dir;
    dir.write("old.flc", "keep");
    dir.write("old0001.bmp", "keep");
    const std::string readOnly = dir.write("locked.avi", "keep");
    chmod(readOnly.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(OpenFlcWriter(dir.file("old.flc"), 8, 8, kDefaultFrameRate, false, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_FALSE(OpenPictureSeries(dir.file("old.bmp"), PictureType::Bmp, false, error));
    EXPECT_NE(error.find("old0001.bmp already exists"), std::string::npos) << error;
    EXPECT_FALSE(OpenAviWriter(readOnly, 8, 8, kDefaultFrameRate, true, true, error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_FALSE(WavWriter::Open(dir.file("x.wav"), 8000, 12, 1, false, error));

    {
        auto flc = OpenFlcWriter(dir.file("new.flc"), 16, 8, kDefaultFrameRate, false, error);
        auto series = OpenPictureSeries(dir.file("new.bmp"), PictureType::Bmp, false, error);
        auto avi =
            OpenAviWriter(dir.file("new.avi"), 16, 8, kDefaultFrameRate, false, false, error);
        auto wav = WavWriter::Open(dir.file("new.wav"), 8000, 16, 1, false, error);
        ASSERT_TRUE(flc && series && avi && wav) << error;
        const Picture p = Pattern(16, 8, 1);
        ASSERT_TRUE(flc->Add(p, error) && series->Add(p, error) && series->Add(p, error) &&
                    avi->Add(p, error))
            << error;
        // A picture of another size is refused.
        EXPECT_FALSE(flc->Add(Pattern(8, 8, 1), error));
        EXPECT_NE(error.find("wrong size"), std::string::npos) << error;
    } // given up
    EXPECT_EQ(FilesIn(dir.path()), 3u);
    EXPECT_EQ(testsupport::readFile(dir.file("old.flc")), "keep");
    EXPECT_EQ(testsupport::readFile(readOnly), "keep");
}

// The FLC chunks on their own: a delta of equal pictures is nothing, a palette chunk holds only
// the entries that changed.
TEST(MediaWriters, FlcChunksHoldOnlyWhatChanged) {
    Picture a = Pattern(10, 4, 0);
    std::string out;
    EXPECT_FALSE(flc::DeltaChunk(a.indices.data(), a.indices.data(), 10, 4, out));
    EXPECT_TRUE(out.empty());
    Palette b = a.palette;
    b[7] = Rgb{1, 2, 3};
    b[8] = Rgb{4, 5, 6};
    b[200] = Rgb{7, 8, 9};
    flc::ColourChunk(b, &a.palette, out);
    // size, type, 2 packets: (skip 7, 2 entries), (skip 191, 1 entry); padded to an even size
    ASSERT_EQ(out.size(), 6u + 2u + 2u + 6u + 2u + 3u + 1u);
    EXPECT_EQ(uint8_t(out[4]), flc::kColour256);
    EXPECT_EQ(uint8_t(out[6]), 2);
    EXPECT_EQ(uint8_t(out[8]), 7);
    EXPECT_EQ(uint8_t(out[9]), 2);
    EXPECT_EQ(uint8_t(out[16]), 191);
    out.clear();
    flc::ColourChunk(a.palette, &a.palette, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
