// AudProc run as the program runs it: the sound of videos and sound files the ffmpeg command
// makes, into WAV files checked field by field and by their tone.
#include "mediatest.h"

#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace qv::media;
using mediatest::Le;
using mediatest::RunTool;
using testsupport::makeMedia;
using testsupport::TempDir;

namespace {

class AudProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 "
                              "-f lavfi -i testsrc2=size=32x32:rate=10:duration=2 -ac 2 "
                              "-c:a pcm_s16le -c:v mjpeg",
                              dir.file("music.avi")));
    }
    mediatest::ToolRun run(const std::string& args) { return RunTool("AudProc", args, dir.path()); }
    TempDir dir;
};

TEST_F(AudProcTest, SoundIsWrittenAtTheRateDepthAndChannelsAsked) {
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:duration=1 -f lavfi -i "
                          "sine=frequency=1500:duration=1 -map 0 -map 1 -c:a libmp3lame",
                          dir.file("two.mkv")));
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=700:sample_rate=22050:duration=1 -c:a mp2",
                          dir.file("voice.mp2")));
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=700:sample_rate=8000:duration=1 -c:a "
                          "pcm_s8",
                          dir.file("low.au")));
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=300:sample_rate=16000:duration=1 -ac 2",
                          dir.file("tone.aiff")));
    struct Case {
        const char* args;
        int rate, bits, channels;
        double seconds, tone;
    } cases[] = {
        {"music.avi music.wav", 44100, 16, 2, 2.0, 1000},
        {"music.avi music.wav /O/R22050/B16/C1", 22050, 16, 1, 2.0, 1000},
        {"music.avi music.wav /O/R11025/B8/C2/S500/E1500", 11025, 8, 2, 1.0, 1000},
        {"two.mkv two.wav /T2/R44100", 44100, 16, 1, 1.0, 1500},
        {"two.mkv two.wav /O/T1/C2", 44100, 16, 2, 1.0, 440},
        {"voice.mp2 voice.wav /B8", 22050, 8, 1, 1.0, 700},
        {"low.au low.wav", 8000, 8, 1, 1.0, 700},
        {"tone.aiff tone.wav /R8000", 8000, 16, 2, 1.0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        mediatest::ToolRun r = run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::string out = c.args;
        out = out.substr(out.find(' ') + 1);
        out = out.substr(0, out.find(' '));
        const std::string wav = testsupport::readFile(dir.file(out));
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(wav, 20, 2), 1u);
        EXPECT_EQ(int(Le(wav, 22, 2)), c.channels);
        EXPECT_EQ(int(Le(wav, 24, 4)), c.rate);
        EXPECT_EQ(int(Le(wav, 28, 4)), c.rate * c.channels * c.bits / 8);
        EXPECT_EQ(int(Le(wav, 34, 2)), c.bits);
        const double seconds = double(Le(wav, 40, 4)) / (c.rate * c.channels * c.bits / 8);
        // Coded sound may carry a few milliseconds of the coder's own delay.
        EXPECT_NEAR(seconds, c.seconds, 0.06);
        std::string error;
        Sound sound = mediatest::ReadSound(dir.file(out), {}, error);
        EXPECT_NEAR(mediatest::ToneFrequency(sound), c.tone, c.tone * 0.01);
        const std::string says = std::to_string(c.rate) + " hz, " + std::to_string(c.bits) +
                                 " bit, " + (c.channels == 1 ? "mono" : "stereo");
        EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
    }
}

// A list file's entries follow each other; a Quarver file's sound comes through its decoder.
TEST_F(AudProcTest, ListsAndQuarverFiles) {
    dir.write("both.lst", "music.avi\r\nmusic.avi /s11\r\n"); // the second from its 11th frame
    mediatest::ToolRun r = run("both.lst both.wav /R8000/C1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string wav = testsupport::readFile(dir.file("both.wav"));
    EXPECT_NEAR(double(Le(wav, 40, 4)) / 16000, 3.0, 0.01);

    qrv::Header header;
    header.width = 16;
    header.height = 16;
    header.rateField = -10000;
    header.soundRate = 8000;
    header.soundChannels = 1;
    header.soundBits = 16;
    header.soundCoding = qrv::SoundCoding::Pcm16;
    header.soundFrames = 8000;
    codec::EncoderOptions options;
    codec::Encoder encoder(options, 16, 16, header);
    qrv::Writer writer;
    std::vector<int16_t> tone(800);
    IndexedPicture picture;
    picture.width = picture.height = 16;
    picture.indices.assign(256, 1);
    picture.paletteChanged = true;
    for (int frame = 0; frame < 10; ++frame) {
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(8000 * std::sin(2 * 3.14159265358979 * 500 *
                                              double(size_t(frame) * tone.size() + i) / 8000));
        codec::FrameStats stats;
        writer.AddFrame(encoder.EncodeFrame(picture, tone, stats));
    }
    std::string error;
    ASSERT_TRUE(writer.Finish(dir.file("tone.qrv"), header, false, error)) << error;
    r = run("tone.qrv tone.wav");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Sound sound = mediatest::ReadSound(dir.file("tone.wav"), {}, error);
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.Frames(), 8000);
    EXPECT_NEAR(mediatest::ToneFrequency(sound), 500.0, 5.0);
}

TEST_F(AudProcTest, FailuresAreReportedAndLeaveNothingBehind) {
    dir.write("old.wav", "keep");
    dir.write("broken.wav", std::string("RIFF\x20\0\0\0WAVEfmt \x10\0\0\0", 20) + "\x55\0");
    ASSERT_TRUE(makeMedia("-f lavfi -i testsrc2=size=32x32 -frames:v 1", dir.file("still.png")));
    mediatest::ExpectRefusals("AudProc",
                              {
                                  {"missing.avi out.wav", "cannot find missing.avi"},
                                  {"broken.wav out.wav", "broken.wav"},
                                  {"still.png out.wav", "still.png holds no sound"},
                                  {"music.avi out.wav /T2", "has no sound track 2 (it has 1)"},
                                  {"music.avi old.wav", "old.wav already exists"},
                                  {"music.avi out.wav /B12", "/B takes 8 or 16"},
                                  {"music.avi out.wav /S3000", "no sound is left"},
                                  {"music.avi out.wav /S900/E200", "does not lie after"},
                              },
                              dir.path());
    EXPECT_EQ(testsupport::readFile(dir.file("old.wav")), "keep");
}

} // namespace
