// ImgProc run as the program runs it, on clips the ffmpeg command makes; its outputs are read back
// through FFmpeg.
#include "mediatest.h"

#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"
#include "media/input.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace qv::media;
using mediatest::Le;
using mediatest::ReadPictures;
using mediatest::RunTool;
using testsupport::makeMedia;
using testsupport::TempDir;

namespace {

class ImgProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 10 -c:v mjpeg "
                              "-q:v 2",
                              dir.file("clip.avi")));
    }
    mediatest::ToolRun run(const std::string& args) { return RunTool("ImgProc", args, dir.path()); }
    std::vector<Picture> pictures(const std::string& arg) {
        std::string error;
        std::vector<Picture> p = ReadPictures(dir.file(arg), error);
        EXPECT_EQ(error, "") << arg;
        return p;
    }
    TempDir dir;
};

TEST_F(ImgProcTest, AnimationsKeepTheRangeAndRateAsked) {
    std::vector<Picture> clip = pictures("clip.avi");
    ASSERT_EQ(clip.size(), 10u);
    struct Case {
        const char* args;
        const char* output;
        size_t frames;
        Rational rate;
        const char* says;
    } cases[] = {
        {"clip.avi out.flc /S3/E6/F12.5", "out.flc", 4, {25, 2}, "4 frames, 64 x 48, FLC"},
        {"clip.avi out.avi /O/A12.5", "out.avi", 5, {25, 2}, "AVI, 8-bit uncompressed"},
        {"clip.avi out.avi /O/Z/A50", "out.avi", 20, {50, 1}, "AVI, Motion JPEG"},
        {"clip.avi", "clip.flc", 10, {25, 1}, "clip.avi converted into clip.flc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        mediatest::ToolRun r = run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        std::string error;
        auto in = PictureInput::Open(dir.file(c.output), {}, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(in->FrameRate(), c.rate);
        std::vector<Picture> out = pictures(c.output);
        ASSERT_EQ(out.size(), c.frames);
        // The pictures are the clip's, through a palette made from them.
        const size_t first = c.frames == 4 ? 2 : 0;
        EXPECT_GT(mediatest::Psnr(out[0].rgb.data(), clip[first].rgb.data(), clip[0].rgb.size()),
                  24.0);
    }
}

// Palette switches on 8-bit BMP series; /Z gives true colour; the area switches cut the pictures.
TEST_F(ImgProcTest, PaletteAndAreaSwitches) {
    ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=16x16 -frames:v 1 -pix_fmt pal8",
                          dir.file("colours.pcx")));
    std::vector<Picture> source = pictures("colours.pcx");
    ASSERT_EQ(source.size(), 1u);
    struct Case {
        const char* switches;
        int bits;
        int width, height;
        int lowest, highest; // of the indices used
        size_t mostColours;
    } cases[] = {
        {"", 8, 64, 48, 0, 255, 256},
        {"/Z", 24, 64, 48, 0, 0, 0},
        {"/Q16", 8, 64, 48, 0, 255, 16},
        {"/I100/Q50/D2", 8, 64, 48, 100, 149, 50},
        {"/X8/Y4/W20/H10/T2", 8, 20, 10, 0, 255, 256},
        {"'/&colours.pcx'", 8, 64, 48, 0, 255, 256}, // quoted for the shell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        mediatest::ToolRun r = run(std::string("clip.avi p.bmp /O/S1/E2") + c.switches);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string bmp = testsupport::readFile(dir.file("p0001.bmp"));
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(int(Le(bmp, 28, 2)), c.bits);
        std::vector<Picture> out = pictures("p0001.bmp");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].width, c.width);
        EXPECT_EQ(out[0].height, c.height);
        EXPECT_EQ(out[0].hasPalette, c.bits == 8);
        if (c.bits != 8) continue;
        std::set<int> used(out[0].indices.begin(), out[0].indices.end());
        EXPECT_GE(*used.begin(), c.lowest);
        EXPECT_LE(*used.rbegin(), c.highest);
        EXPECT_LE(used.size(), c.mostColours);
        if (std::string(c.switches).find('&') != std::string::npos) {
            EXPECT_EQ(out[0].palette, source[0].palette);
        }
    }
    // The area is the clip's own, cut: compare with the true-colour conversion.
    ASSERT_EQ(run("clip.avi z.bmp /O/Z/S1/E1").exitCode, 0);
    ASSERT_EQ(run("clip.avi c.bmp /O/Z/S1/E1/X8/Y4/W20/H10").exitCode, 0);
    Picture whole = pictures("z.bmp")[0], cut = pictures("c.bmp")[0];
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(cut.rgb[size_t(y * 20 + x) * 3 + size_t(k)],
                          whole.rgb[size_t((y + 4) * 64 + x + 8) * 3 + size_t(k)]);
}

// Pictures of a palette source keep their indices and palette ("copy existing"), and a Quarver
// file's pictures come out as its decoder shows them.
TEST_F(ImgProcTest, PaletteInputsAndQuarverFilesKeepTheirColours) {
    ASSERT_TRUE(makeMedia("-f lavfi -i mandelbrot=size=40x30:rate=5 -frames:v 3 -pix_fmt pal8",
                          dir.file("m%02d.pcx")));
    mediatest::ToolRun r = run("m??.pcx*1-3 m.flc");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<Picture> in = pictures("m??.pcx*1-3"), out = pictures("m.flc");
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].indices, in[i].indices);
        EXPECT_EQ(out[i].palette, in[i].palette);
    }

    // A lossless Quarver file of those pictures.
    qrv::Header header;
    header.width = 40;
    header.height = 30;
    header.rateField = -20000; // 5 a second
    codec::EncoderOptions options;
    options.regular = codec::Amount{codec::Amount::Lossless, 0};
    options.key = codec::Amount{codec::Amount::Lossless, 0};
    options.frameTime = 20000;
    codec::Encoder encoder(options, 40, 30, header);
    qrv::Writer writer;
    for (const Picture& p : in) {
        IndexedPicture indexed;
        indexed.width = p.width;
        indexed.height = p.height;
        indexed.indices = p.indices;
        indexed.palette = p.palette;
        indexed.paletteChanged = true;
        codec::FrameStats stats;
        writer.AddFrame(encoder.EncodeFrame(indexed, {}, stats));
    }
    std::string error;
    ASSERT_TRUE(writer.Finish(dir.file("m.qrv"), header, false, error)) << error;
    r = run("m.qrv fromqrv.bmp");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("3 pictures, fromqrv0001.bmp to fromqrv0003.bmp"), std::string::npos)
        << r.output;
    for (int i = 0; i < 3; ++i) {
        std::vector<Picture> back = pictures("fromqrv000" + std::to_string(i + 1) + ".bmp");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].rgb, in[size_t(i)].rgb) << i;
    }
}

TEST_F(ImgProcTest, FailuresAreReportedAndLeaveNothingBehind) {
    dir.write("old.flc", "keep");
    dir.write("old0001.bmp", "keep");
    dir.write("junk.avi", std::string(3000, 'j'));
    mediatest::ExpectRefusals("ImgProc",
                              {
                                  {"missing.avi out.flc", "cannot find missing.avi"},
                                  {"junk.avi out.flc", "junk.avi"},
                                  {"clip.avi old.flc", "old.flc already exists"},
                                  {"clip.avi old.bmp", "old0001.bmp already exists"},
                                  {"clip.avi out.mov", "ImgProc writes .flc, .avi"},
                                  {"clip.avi out.qrv", "QuarvC"},
                                  {"clip.avi out.flc /S8/E3", "/S8 lies after /E3"},
                                  {"clip.avi out.flc /S20", "no frames are left"},
                                  {"clip.avi out.flc /Fquick", "/Fquick is not a frame rate"},
                                  {"clip.avi out.flc /Q999", "/Q999 is out of range"},
                                  {"clip.avi out.bmp /X60/W10", "does not fit"},
                                  {"clip.avi out.flc '/&nopal.pcx'", "nopal.pcx"},
                              },
                              dir.path());
    EXPECT_EQ(testsupport::readFile(dir.file("old.flc")), "keep");
    // With /O the old file is replaced.
    ASSERT_EQ(run("clip.avi old.flc /O").exitCode, 0);
    EXPECT_EQ(pictures("old.flc").size(), 10u);
}

} // namespace
