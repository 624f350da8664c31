// QuarvC on real clips: made with ffmpeg, compressed, decoded back through the container and the
// decoder, and compared with what ffmpeg itself decodes from the source.
#include "analysis/core/qrvfile.h"
#include "mediafixture.h"
#include "mediatest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <set>

using namespace mediafixture;
using mediatest::ToolRun;

namespace {

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    return mediatest::Psnr(a.data(), b.data(), a.size());
}

class QuarvCTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    // 320 x 240 at 15 frames per second with a 440 hz tone at 22050 hz, 4 seconds.
    void MakeClip(const std::string& name = "clip.avi", const std::string& seconds = "4") {
        ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=320x240:rate=15 -f lavfi -i "
                                           "sine=frequency=440:sample_rate=22050 -t " +
                                               seconds + " -c:v ffv1 -c:a pcm_s16le",
                                           dir.file(name)));
    }
    ToolRun Compress(const std::string& args) {
        return mediatest::RunTool("QuarvC", args, dir.path());
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.path().c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(QuarvCTest, RoundTripKeepsFramesSizeRateAndPicture) {
    MakeClip();
    ToolRun r = Compress("clip.avi clip.qrv /N0/K0/V95/L0");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("60 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("320 x 240"), std::string::npos) << r.output;
    Decoded d = Decode(dir.file("clip.qrv"));
    ASSERT_TRUE(d.error.empty()) << d.error;
    EXPECT_EQ(d.header.width, 320);
    EXPECT_EQ(d.header.height, 240);
    EXPECT_EQ(d.header.rateField, -6667);
    ASSERT_EQ(d.rgb.size(), 60u);
    EXPECT_TRUE(d.key[0]);
    auto source = SourceFrames(dir, "-i " + dir.file("clip.avi"), 320, 240);
    ASSERT_EQ(source.size(), 60u);
    double worst = 99;
    for (size_t i = 0; i < source.size(); ++i)
        worst = std::min(worst, Psnr(source[i], d.rgb[i]));
    // 256 colours of a true-colour source: the palette is all that is lost.
    EXPECT_GE(worst, 26.0);

    // The frame table accounts for every byte of the file.
    uint64_t total = 104 + 4 * d.sizes.size();
    for (int32_t s : d.sizes)
        total += uint64_t(s);
    EXPECT_EQ(total, testsupport::readFile(dir.file("clip.qrv")).size());
}

TEST_F(QuarvCTest, LosslessDecodesExactlyToThePaletteInput) {
    // A sequence of 8-bit pictures: their own palette is copied and every index kept.
    ASSERT_TRUE(testsupport::makeMedia(
        "-f lavfi -i testsrc2=size=160x120:rate=10:duration=2 -vf "
        "\"split[a][b];[a]palettegen=max_colors=200[p];[b][p]paletteuse\" -c:v bmp -pix_fmt pal8",
        dir.file("pic%04d.bmp")));
    ToolRun r = Compress("'pic????.bmp*1-20' anim.qrv /N0/K0/V95/L-1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Decoded d = Decode(dir.file("anim.qrv"));
    ASSERT_TRUE(d.error.empty()) << d.error;
    auto source = SourceFrames(dir, "-start_number 1 -i " + dir.file("pic%04d.bmp"), 160, 120);
    ASSERT_EQ(d.rgb.size(), 20u);
    ASSERT_EQ(d.rgb.size(), source.size());
    ASSERT_FALSE(source.empty());
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(d.rgb[i], source[i]) << "frame " << i + 1;

    // Compressed again from its own output, a lossless file gives the very same pictures.
    r = Compress("anim.qrv again.qrv /N0/K0/L-1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Decoded again = Decode(dir.file("again.qrv"));
    ASSERT_EQ(again.rgb, d.rgb);
}

TEST_F(QuarvCTest, EverySecondStaysUnderTheDataRate) {
    MakeClip();
    for (int rate : {40000, 90000, 240000}) {
        SCOPED_TRACE(rate);
        ToolRun r = Compress("clip.avi rated.qrv /O/N" + std::to_string(rate) + "/K20/V95/L4");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        qv::RateSeries series;
        ASSERT_TRUE(qv::LoadRateSeries(plat::ProgramPath(dir.file("rated.qrv")), true, series));
        ASSERT_EQ(series.averageValues.size(), 60u);
        for (size_t i = 0; i < series.averageValues.size(); ++i)
            ASSERT_LE(series.averageValues[i], rate) << "frame " << i + 1;
        // Real one-second windows too, the first frame counted with its size.
        const size_t window = 14;
        for (size_t i = 0; i + window <= series.frameValues.size(); ++i) {
            double sum = 0;
            for (size_t k = i; k < i + window; ++k)
                sum += series.frameValues[k] * 6667 / 100000;
            EXPECT_LE(sum, double(rate) * 1.0001) << "window from frame " << i + 1;
        }
        Decoded d = Decode(dir.file("rated.qrv"));
        ASSERT_TRUE(d.error.empty()) << d.error;
        EXPECT_EQ(d.rgb.size(), 60u);
    }
    // A lower rate cannot give a larger file.
    Compress("clip.avi low.qrv /N40000/L4");
    Compress("clip.avi high.qrv /N240000/L4");
    EXPECT_LT(testsupport::readFile(dir.file("low.qrv")).size(),
              testsupport::readFile(dir.file("high.qrv")).size());
}

TEST_F(QuarvCTest, TotalErrorBoundsThePictureError) {
    MakeClip("clip.avi", "2");
    ToolRun lossless = Compress("clip.avi exact.qrv /N0/K0/L-1");
    ASSERT_EQ(lossless.exitCode, 0) << lossless.output;
    Decoded exact = Decode(dir.file("exact.qrv"));
    for (int percent : {5, 30}) {
        SCOPED_TRACE(percent);
        ToolRun r = Compress("clip.avi err.qrv /O/N" + std::to_string(percent) + "/K" +
                             std::to_string(percent) + "/L-1");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Decoded d = Decode(dir.file("err.qrv"));
        ASSERT_EQ(d.rgb.size(), exact.rgb.size());
        // The error is measured against the palette pictures, which the lossless file holds:
        // root-mean-square channel difference as a share of 64 levels.
        for (size_t i = 0; i < d.rgb.size(); ++i) {
            double sum = 0;
            for (size_t k = 0; k < d.rgb[i].size(); ++k) {
                double diff = double(d.rgb[i][k]) - double(exact.rgb[i][k]);
                sum += diff * diff;
            }
            double rms = std::sqrt(sum / double(d.rgb[i].size()));
            EXPECT_LE(rms * 100 / 64, percent) << "frame " << i + 1;
        }
        EXPECT_LT(testsupport::readFile(dir.file("err.qrv")).size(),
                  testsupport::readFile(dir.file("exact.qrv")).size());
    }
}

TEST_F(QuarvCTest, SoundKeepsItsLengthAndTone) {
    MakeClip();
    struct Case {
        const char* switches;
        int rate, channels, bits;
        double tolerance; // Hz
    } cases[] = {
        {"/L0", 22050, 1, 16, 1},
        {"/L0 /R11025/B8/C2", 11025, 2, 8, 1},
        {"/L3", 22050, 1, 16, 1},
        {"/L9", 22050, 1, 16, 3},
    };
    size_t losslessBytes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        ToolRun r = Compress(std::string("clip.avi tone.qrv /O/N0/K0 ") + c.switches);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Decoded d = Decode(dir.file("tone.qrv"));
        ASSERT_TRUE(d.error.empty()) << d.error;
        EXPECT_EQ(int(d.header.soundRate), c.rate);
        EXPECT_EQ(d.header.soundChannels, c.channels);
        EXPECT_EQ(d.header.soundBits, c.bits);
        double seconds = double(d.sound.Frames()) / c.rate;
        EXPECT_NEAR(seconds, 4.0, 0.07);
        EXPECT_NEAR(mediatest::ToneFrequency(d.sound), 440.0, c.tolerance);
        size_t bytes = testsupport::readFile(dir.file("tone.qrv")).size();
        if (std::string(c.switches) == "/L0") losslessBytes = bytes;
        if (c.switches[2] != '0') {
            EXPECT_LT(bytes, losslessBytes);
        }
    }
    ToolRun none = Compress("clip.avi silent.qrv /N0/K0/L-1");
    ASSERT_EQ(none.exitCode, 0) << none.output;
    EXPECT_FALSE(Decode(dir.file("silent.qrv")).header.HasSound());
}

TEST_F(QuarvCTest, SwitchesDoWhatTheySay) {
    MakeClip("clip.avi", "2"); // 30 frames
    using Check = std::function<void(const Decoded&)>;
    auto distinct = [](const qv::media::Picture& p) {
        return std::set<uint8_t>(p.indices.begin(), p.indices.end());
    };
    struct Case {
        const char* switches;
        Check check;
    } cases[] = {
        {"/S11/E20", [](const Decoded& d) { EXPECT_EQ(d.rgb.size(), 10u); }},
        {"/F30",
         [](const Decoded& d) {
             EXPECT_EQ(d.rgb.size(), 30u);
             EXPECT_EQ(d.header.rateField, -3333);
         }},
        {"/A30",
         [](const Decoded& d) {
             EXPECT_EQ(d.rgb.size(), 60u);
             EXPECT_EQ(d.header.rateField, -3333);
             EXPECT_EQ(d.rgb[2], d.rgb[3]); // each frame shown twice
         }},
        {"/A7.5", [](const Decoded& d) { EXPECT_EQ(d.rgb.size(), 15u); }},
        {"/G",
         [](const Decoded& d) {
             ASSERT_EQ(d.rgb.size(), 31u);
             EXPECT_TRUE(d.header.flags & qv::media::qrv::kFlagRing);
             EXPECT_EQ(d.rgb.front(), d.rgb.back());
         }},
        {"/X10/Y20/W160/H100",
         [](const Decoded& d) {
             EXPECT_EQ(d.header.width, 160);
             EXPECT_EQ(d.header.height, 100);
         }},
        {"/Z1",
         [](const Decoded& d) {
             EXPECT_EQ(d.header.heightMode, qv::media::qrv::HeightMode::Interlace);
             EXPECT_EQ(d.header.height, 240);
             ASSERT_FALSE(d.rgb.empty());
             EXPECT_EQ(d.rgb[0][320 * 3 + 5], 0); // the odd rows are black
         }},
        {"/Z2",
         [](const Decoded& d) {
             EXPECT_EQ(d.header.heightMode, qv::media::qrv::HeightMode::Double);
             ASSERT_FALSE(d.rgb.empty());
             EXPECT_TRUE(std::equal(d.rgb[0].begin(), d.rgb[0].begin() + 960,
                                    d.rgb[0].begin() + 960)); // every line twice
         }},
        {"/Q16", [&](const Decoded& d) { EXPECT_LE(distinct(d.pictures[0]).size(), 16u); }},
        {"/I100/Q50/D2",
         [&](const Decoded& d) {
             for (uint8_t i : distinct(d.pictures[5])) {
                 EXPECT_GE(i, 100);
                 EXPECT_LT(i, 150);
             }
         }},
        {"'/$8/D2'",
         [&](const Decoded& d) {
             EXPECT_EQ(d.header.rotationFirst, 248);
             EXPECT_EQ(d.header.rotationCount, 8);
             EXPECT_LT(*distinct(d.pictures[0]).rbegin(), 248);
         }},
        {"/D1",
         [](const Decoded& d) {
             EXPECT_EQ(d.pictures[0].palette[255], (qv::media::Rgb{255, 255, 255}));
             EXPECT_EQ(d.pictures[0].palette[1], (qv::media::Rgb{128, 0, 0}));
         }},
        {"/J5/V0",
         [](const Decoded& d) {
             for (size_t i = 0; i < d.key.size(); ++i)
                 EXPECT_EQ(d.key[i], i % 5 == 0) << "frame " << i + 1;
         }},
        {"/U10/P1",
         [](const Decoded& d) {
             EXPECT_NE(d.pictures[9].palette, d.pictures[10].palette);
             EXPECT_EQ(d.pictures[10].palette, d.pictures[19].palette);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        ToolRun r = Compress(std::string("clip.avi out.qrv /O/N0/K0/V0/L-1 ") + c.switches);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        Decoded d = Decode(dir.file("out.qrv"));
        ASSERT_TRUE(d.error.empty()) << d.error;
        ASSERT_FALSE(d.rgb.empty());
        c.check(d);
    }
}

TEST_F(QuarvCTest, PerFrameSettingsAndPaletteFile) {
    MakeClip("clip.avi", "2");
    dir.write("frames.txt", "5 8 0 1\r\n");
    ToolRun r = Compress("clip.avi set.qrv /N20/K20/V0/L-1 /@*frames.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Decoded d = Decode(dir.file("set.qrv"));
    for (size_t i = 4; i < 8; ++i)
        EXPECT_TRUE(d.key[i]) << "frame " << i + 1;
    EXPECT_FALSE(d.key[8]);

    std::string pal = "JASC-PAL\r\n0100\r\n4\r\n0 0 0\r\n255 0 0\r\n0 255 0\r\n0 0 255\r\n";
    dir.write("four.pal", pal);
    r = Compress("clip.avi pal.qrv /N0/K0/L-1/Q4 '/&four.pal'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Decoded p = Decode(dir.file("pal.qrv"));
    ASSERT_FALSE(p.pictures.empty());
    EXPECT_EQ(p.pictures[0].palette[1], (qv::media::Rgb{255, 0, 0}));
    for (uint8_t i : std::set<uint8_t>(p.pictures[0].indices.begin(), p.pictures[0].indices.end()))
        EXPECT_LT(i, 4);
}

TEST_F(QuarvCTest, OtherOutputKindsGoThroughTheSamePalette) {
    MakeClip("clip.avi", "1");
    ToolRun r = Compress("clip.avi clip.gif /S1/E3");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(testsupport::exists(dir.file("clip0001.gif")));
    EXPECT_TRUE(testsupport::exists(dir.file("clip0003.gif")));
    EXPECT_FALSE(testsupport::exists(dir.file("clip0004.gif")));
    r = Compress("clip.avi clip.flc");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // FLC players loop through a last frame that turns the picture back into the first.
    size_t flcFrames = SourceFrames(dir, "-i " + dir.file("clip.flc"), 320, 240).size();
    EXPECT_GE(flcFrames, 15u);
    EXPECT_LE(flcFrames, 16u);
    r = Compress("clip.avi clip.mkv");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("cannot write .mkv files"), std::string::npos) << r.output;
}

TEST_F(QuarvCTest, ErrorsLeaveNothingBehind) {
    MakeClip("clip.avi", "1");
    dir.write("garbage.avi", std::string(5000, 'x'));
    dir.write("taken.qrv", "keep me");
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"missing.avi out.qrv", "cannot find missing.avi"},
        {"garbage.avi out.qrv", "garbage.avi"},
        {"clip.avi taken.qrv", "taken.qrv already exists"},
        {"clip.avi out.qrv /Nabc", "/Nabc"},
        {"clip.avi out.qrv /Z7", "/Z7"},
        {"clip.avi out.qrv /B12", "/B12"},
        {"clip.avi out.qrv /S9/E3", "/S9"},
        {"clip.avi out.qrv /N1000/L0", "the sound alone needs"},
        {"clip.avi out.qrv '/&nosuch.pal'", "nosuch.pal"},
    };
    std::vector<std::string> before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = Compress(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.output.find("Error"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(Files(), before); // no output, no temporary file
    }
    EXPECT_EQ(testsupport::readFile(dir.file("taken.qrv")), "keep me");
    ToolRun r = Compress("clip.avi taken.qrv /O/L-1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(testsupport::readFile(dir.file("taken.qrv")).substr(0, 4), "QRV2");
}

} // namespace
