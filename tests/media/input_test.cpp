// The media input: pictures and sound of files, sequences and list files, against FFmpeg's own
// decode of media that the ffmpeg command makes for each test.
#include "mediatest.h"

#include "media/input.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv::media;
using mediatest::ReadPictures;
using mediatest::ReadSound;
using testsupport::makeMedia;
using testsupport::TempDir;

namespace {

const char* const kClip = "-f lavfi -i testsrc2=size=96x64:rate=25 -frames:v 12";

TEST(MediaInput, PicturesOfAClipEqualFFmpegsOwnDecode) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* args;
    } cases[] = {
        {"clip.avi", "-c:v mjpeg -q:v 3"},
        {"clip.mov", "-c:v mpeg4 -q:v 4"},
        {"clip.dv", ""}, // DV has its own sizes and rates; it must come out as FFmpeg sees it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = dir.file(c.file);
        const std::string source = std::string(c.file) == "clip.dv"
                                       ? "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 4 "
                                         "-target pal-dv"
                                       : std::string(kClip) + " " + c.args;
        ASSERT_TRUE(makeMedia(source, name));
        std::string error;
        auto in = PictureInput::Open(name, {}, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(in->FrameRate(), (Rational{25, 1}));
        EXPECT_TRUE(in->FrameRateKnown());
        const std::string reference = mediatest::FfmpegRgb(name, dir);
        const size_t size = size_t(in->Width()) * size_t(in->Height()) * 3;
        ASSERT_GT(size, 0u);
        Picture p;
        size_t n = 0;
        while (in->Next(p, error)) {
            ASSERT_EQ(p.rgb.size(), size);
            ASSERT_LE((n + 1) * size, reference.size());
            EXPECT_GT(mediatest::Psnr(p.rgb.data(),
                                      reinterpret_cast<const uint8_t*>(reference.data()) + n * size,
                                      size),
                      45.0)
                << "picture " << n;
            EXPECT_FALSE(p.hasPalette);
            ++n;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(n * size, reference.size());
        if (in->FrameCount()) {
            EXPECT_EQ(*in->FrameCount(), int64_t(n));
        }
    }
}

TEST(MediaInput, FrameRatesAreExact) {
    TempDir dir;
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=32x32:rate=30000/1001 -frames:v 3 -c:v mjpeg",
                          dir.file("ntsc.avi")));
    std::string error;
    auto in = PictureInput::Open(dir.file("ntsc.avi"), {}, error);
    ASSERT_TRUE(in) << error;
    EXPECT_EQ(in->FrameRate(), (Rational{30000, 1001}));
    EXPECT_EQ(in->FrameCount(), 3);

    // A still picture knows no rate: it plays at the program's default.
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=32x32 -frames:v 1", dir.file("one.png")));
    in = PictureInput::Open(dir.file("one.png"), {}, error);
    ASSERT_TRUE(in) << error;
    EXPECT_FALSE(in->FrameRateKnown());
    EXPECT_EQ(in->FrameRate(), kDefaultFrameRate);
    EXPECT_EQ(in->FrameCount(), 1);
}

// Palette pictures keep their indices and palette exactly, as FFmpeg decodes them to PAL8.
TEST(MediaInput, PaletteSourcesGiveTheirIndicesAndPalette) {
    TempDir dir;
    for (const char* file : {"pal.pcx", "pal.bmp", "pal.tga", "pal.tif"}) {
        SCOPED_TRACE(file);
        const std::string name = dir.file(file);
        ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=61x37 -frames:v 1 -pix_fmt pal8", name));
        const std::string raw = dir.file("raw.pal8");
        ASSERT_TRUE(makeMedia("-i '" + name + "' -f rawvideo -pix_fmt pal8", raw));
        const std::string reference = testsupport::readFile(raw); // indices, then 256 x BGRA
        std::string error;
        std::vector<Picture> pictures = ReadPictures(name, error);
        ASSERT_EQ(pictures.size(), 1u) << error;
        const Picture& p = pictures[0];
        ASSERT_TRUE(p.hasPalette);
        ASSERT_TRUE(p.Valid());
        ASSERT_EQ(reference.size(), p.indices.size() + 1024);
        EXPECT_EQ(std::string(p.indices.begin(), p.indices.end()),
                  reference.substr(0, p.indices.size()));
        for (size_t i = 0; i < 256; ++i) {
            const size_t at = p.indices.size() + 4 * i;
            ASSERT_EQ(p.palette[i], (Rgb{uint8_t(reference[at + 2]), uint8_t(reference[at + 1]),
                                         uint8_t(reference[at])}))
                << "entry " << i;
        }
        for (size_t i = 0; i < p.indices.size(); ++i)
            ASSERT_EQ(p.rgb[3 * i + 1], p.palette[p.indices[i]].g);
    }
}

// FFmpeg decodes GIF to true colour; the indices are found again in the file's colour table.
TEST(MediaInput, GifPicturesGiveTheFilesColourTable) {
    TempDir dir;
    const std::string name = dir.file("pal.gif");
    ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=61x37 -frames:v 1", name));
    const std::string bytes = testsupport::readFile(name);
    ASSERT_GT(bytes.size(), 13u + 768u);
    ASSERT_EQ(uint8_t(bytes[10]) & 0x87, 0x87); // a global table of 256 entries
    std::string error;
    std::vector<Picture> pictures = ReadPictures(name, error);
    ASSERT_EQ(pictures.size(), 1u) << error;
    const Picture& p = pictures[0];
    ASSERT_TRUE(p.hasPalette);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(p.palette[i], (Rgb{uint8_t(bytes[13 + 3 * i]), uint8_t(bytes[14 + 3 * i]),
                                     uint8_t(bytes[15 + 3 * i])}));
    const std::string reference = mediatest::FfmpegRgb(name, dir);
    ASSERT_EQ(reference, std::string(p.rgb.begin(), p.rgb.end()));
    for (size_t i = 0; i < p.indices.size(); ++i)
        ASSERT_EQ(p.palette[p.indices[i]].b, p.rgb[3 * i + 2]);
}

// Sequences and list files: members in order, each list entry cut to its own range, then the
// whole cut to the options' range; parts of another size are scaled to the first's.
TEST(MediaInput, SequencesAndListFilesWithFrameRanges) {
    TempDir dir;
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=48x32:rate=10 -frames:v 7 -start_number 3",
                          dir.file("pic%04d.bmp")));
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=48x32:rate=25 -frames:v 10 -c:v mjpeg",
                          dir.file("clip.avi")));
    ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=24x16 -frames:v 1", dir.file("small.png")));
    std::string error;
    std::vector<Picture> clip = ReadPictures(dir.file("clip.avi"), error);
    ASSERT_EQ(clip.size(), 10u) << error;
    std::vector<Picture> members;
    for (int n = 3; n <= 9; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%04d.bmp", n);
        std::vector<Picture> one = ReadPictures(dir.file(name), error);
        ASSERT_EQ(one.size(), 1u) << error;
        members.push_back(one[0]);
    }

    const std::string sequence = dir.file("pic????.bmp*3-9");
    auto in = PictureInput::Open(sequence, {}, error);
    ASSERT_TRUE(in) << error;
    EXPECT_EQ(in->FrameCount(), 7);
    EXPECT_FALSE(in->FrameRateKnown());
    PictureOptions range;
    range.firstFrame = 2;
    range.lastFrame = 4;
    std::vector<Picture> cut = ReadPictures(sequence, error, range);
    ASSERT_EQ(cut.size(), 3u) << error;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cut[i].rgb, members[i + 1].rgb) << i;

    // Entries beside the list, in any case of their switches, a quoted one, a blank line.
    dir.write("take.lst",
              "clip.avi /S3 /e5\r\n\r\n\"pic0004.bmp\"\r\nsmall.png\r\nclip.avi /s9\r\n");
    in = PictureInput::Open(dir.file("take.lst"), {}, error);
    ASSERT_TRUE(in) << error;
    EXPECT_EQ(in->FrameCount(), 3 + 1 + 1 + 2);
    EXPECT_EQ(in->FrameRate(), (Rational{25, 1}));
    std::vector<Picture> listed = ReadPictures(dir.file("take.lst"), error);
    ASSERT_EQ(listed.size(), 7u) << error;
    EXPECT_EQ(listed[0].rgb, clip[2].rgb);
    EXPECT_EQ(listed[2].rgb, clip[4].rgb);
    EXPECT_EQ(listed[3].rgb, members[1].rgb);
    EXPECT_EQ(listed[4].width, 48);
    EXPECT_EQ(listed[4].height, 32);
    EXPECT_EQ(listed[5].rgb, clip[8].rgb);
    EXPECT_EQ(listed[6].rgb, clip[9].rgb);

    // A list entry that starts past the end of its file is an error that names it.
    dir.write("late.lst", "clip.avi /s11\r\n");
    ReadPictures(dir.file("late.lst"), error);
    EXPECT_NE(error.find("clip.avi has only 10 frames"), std::string::npos) << error;
}

TEST(MediaInput, CropKeepsTheAreaAskedFor) {
    TempDir dir;
    ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=40x30 -frames:v 1 -pix_fmt pal8",
                          dir.file("m.pcx")));
    std::string error;
    std::vector<Picture> whole = ReadPictures(dir.file("m.pcx"), error);
    ASSERT_EQ(whole.size(), 1u) << error;
    PictureOptions options;
    options.crop = Crop{5, 7, 20, 0}; // height 0: to the bottom edge
    std::vector<Picture> cut = ReadPictures(dir.file("m.pcx"), error, options);
    ASSERT_EQ(cut.size(), 1u) << error;
    ASSERT_EQ(cut[0].width, 20);
    ASSERT_EQ(cut[0].height, 23);
    ASSERT_TRUE(cut[0].Valid());
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 20; ++x) {
            const size_t from = size_t(y + 7) * 40 + size_t(x + 5), to = size_t(y) * 20 + size_t(x);
            ASSERT_EQ(cut[0].indices[to], whole[0].indices[from]);
            ASSERT_EQ(cut[0].rgb[3 * to], whole[0].rgb[3 * from]);
        }

    for (Crop outside : {Crop{40, 0, 0, 0}, Crop{0, 0, 41, 0}, Crop{30, 20, 11, 5}}) {
        options.crop = outside;
        EXPECT_FALSE(PictureInput::Open(dir.file("m.pcx"), options, error));
        EXPECT_NE(error.find("does not fit into the 40 x 30 pictures"), std::string::npos) << error;
    }
}

TEST(MediaInput, SoundOfAVideoIsConvertedAsAsked) {
    TempDir dir;
    const std::string clip = dir.file("tone.avi");
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 "
                          "-f lavfi -i testsrc2=size=32x32:rate=10:duration=2 -ac 2 -c:a pcm_s16le "
                          "-c:v mjpeg",
                          clip));
    std::string error;
    EXPECT_EQ(CountSoundTracks(clip, error), 1);

    struct Case {
        int rate, channels;
        int64_t startMs, endMs;
        int wantRate, wantChannels;
        double seconds;
    } cases[] = {
        {0, 0, 0, 0, 44100, 2, 2.0},
        {22050, 1, 0, 0, 22050, 1, 2.0},
        {11025, 2, 500, 1500, 11025, 2, 1.0},
        {8000, 1, 1500, 0, 8000, 1, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SoundOptions options;
        options.rate = c.rate;
        options.channels = c.channels;
        options.startMs = c.startMs;
        options.endMs = c.endMs;
        auto in = SoundInput::Open(clip, options, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(in->SourceFormat().rate, 44100);
        EXPECT_EQ(in->SourceFormat().channels, 2);
        EXPECT_EQ(in->SourceFormat().bits, 16);
        Sound sound = ReadSound(clip, options, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(sound.rate, c.wantRate);
        EXPECT_EQ(sound.channels, c.wantChannels);
        EXPECT_NEAR(double(sound.Frames()) / sound.rate, c.seconds, 0.01);
        EXPECT_NEAR(mediatest::ToneFrequency(sound), 1000.0, 5.0);
        if (in->Frames()) {
            EXPECT_NEAR(double(*in->Frames()), double(sound.Frames()), c.wantRate * 0.01);
        }
    }
}

TEST(MediaInput, ChosenTrackAndRawSound) {
    TempDir dir;
    const std::string two = dir.file("two.mkv");
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:duration=1 -f lavfi -i "
                          "sine=frequency=1500:duration=1 -map 0 -map 1 -c:a pcm_s16le",
                          two));
    std::string error;
    EXPECT_EQ(CountSoundTracks(two, error), 2);
    SoundOptions options;
    EXPECT_NEAR(mediatest::ToneFrequency(ReadSound(two, options, error)), 440.0, 5.0);
    options.track = 1;
    EXPECT_NEAR(mediatest::ToneFrequency(ReadSound(two, options, error)), 1500.0, 5.0);
    options.track = 2;
    EXPECT_FALSE(SoundInput::Open(two, options, error));
    EXPECT_NE(error.find("has no sound track 3 (it has 2)"), std::string::npos) << error;

    // Raw 16-bit stereo after a skipped header of 6 bytes; a last odd byte is not a sample.
    std::string bytes = "HEADER";
    for (int16_t v : {100, -100, 2000, -2000, 32767, -32768})
        bytes += std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
    bytes += "x";
    dir.write("voice.raw", bytes);
    SoundOptions raw;
    raw.raw = RawLayout{8000, 16, 2, 6};
    Sound sound = ReadSound(dir.file("voice.raw"), raw, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{100, -100, 2000, -2000, 32767, -32768}));
    raw.raw = RawLayout{8000, 8, 1, 0};
    dir.write("eight.raw", std::string("\x80\xFF\x00", 3));
    EXPECT_EQ(ReadSound(dir.file("eight.raw"), raw, error).samples,
              (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
}

TEST(MediaInput, BadInputIsAReportLineNamingTheFile) {
    TempDir dir;
    dir.write("junk.avi", std::string(5000, 'j'));
    dir.write("empty.bmp", "");
    dir.mkdir("folder.avi");
    dir.write("pic0001.bmp", "x");
    dir.write("pic0003.bmp", "x");
    dir.write("nothing.lst", "\r\n  \r\n");
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=32x32 -frames:v 1", dir.file("still.png")));
    struct Case {
        std::string arg;
        bool sound;
        const char* says;
    } cases[] = {
        {dir.file("missing.avi"), false, "cannot find"},
        {dir.file("junk.avi"), false, "junk.avi"},
        {dir.file("empty.bmp"), false, "empty.bmp"},
        {dir.file("folder.avi"), false, "is a directory"},
        {dir.file("pic????.bmp*1-3"), false, "pic0002.bmp, part of the sequence"},
        {dir.file("nothing.lst"), false, "names no files"},
        {dir.file("missing.lst"), false, "missing.lst"},
        {dir.file("still.png"), true, "still.png holds no sound"},
        {dir.file("junk.avi"), true, "junk.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string error;
        if (c.sound)
            EXPECT_FALSE(SoundInput::Open(c.arg, {}, error));
        else
            EXPECT_FALSE(PictureInput::Open(c.arg, {}, error));
        EXPECT_EQ(error.rfind("Error, ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
