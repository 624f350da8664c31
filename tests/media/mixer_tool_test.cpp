// QuarvMix on real media: a tone made by ffmpeg mixed into a Quarver file made by the encoder,
// then decoded again, with the pictures copied untouched and every frame grown by its sound.
#include "media/codec/sound.h"
#include "mixtoolsfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/resource.h>

namespace {

namespace qrv = qv::media::qrv;
namespace codec = qv::media::codec;
using mixtools::Decode;
using mixtools::Decoded;
using testsupport::makeMedia;

// The first sample frame of frame `i`, as a player keeps sound and pictures together.
int64_t FrameStart(int64_t i, int64_t frameTime, int64_t rate) {
    return i * frameTime * rate / 100000;
}

class MixerToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        mixtools::MakeQrv(dir, dir.file("clip.qrv")); // 30 frames at 15 a second
        ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1.5",
                              dir.file("tone.wav")));
    }
    mediatest::ToolRun run(const std::string& args) {
        return mediatest::RunTool("QuarvMix", args, dir.path());
    }
    qv::media::Sound wav(const std::string& name, const qv::media::SoundOptions& options = {}) {
        std::string error;
        qv::media::Sound s = mediatest::ReadSound(dir.file(name), options, error);
        EXPECT_EQ(error, "");
        return s;
    }
    testsupport::TempDir dir;
};

TEST_F(MixerToolTest, AToneMixedInComesBackOutAndEveryFrameCarriesItsShare) {
    mediatest::ToolRun r = run("clip.qrv tone.wav Mix_clip.qrv /M3");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.rfind("QuarvMix: tone.wav mixed into clip.qrv, written to Mix_clip.qrv.", 0),
              0u)
        << r.output;
    const Decoded video = Decode(dir.file("clip.qrv"));
    const Decoded mixed = Decode(dir.file("Mix_clip.qrv"));
    ASSERT_EQ(mixed.error, "");
    ASSERT_EQ(mixed.sizes.size(), 30u);

    EXPECT_EQ(mixed.header.soundRate, 22050u);
    EXPECT_EQ(mixed.header.soundChannels, 1);
    EXPECT_EQ(mixed.header.soundBits, 16);
    EXPECT_EQ(mixed.header.soundCoding, qrv::SoundCoding::Pcm16);
    EXPECT_EQ(mixed.header.soundFrames, 33075u);
    EXPECT_EQ(mixtools::Le32(testsupport::readFile(dir.file("Mix_clip.qrv")), 32), 3u)
        << "the track word";
    EXPECT_EQ(mixed.header.rateField, video.header.rateField);
    EXPECT_EQ(mixed.header.keyFrames, video.header.keyFrames);
    uint64_t total = 0;
    for (int32_t s : mixed.sizes)
        total += uint64_t(s);
    EXPECT_EQ(mixed.header.frameBytes, total);
    EXPECT_EQ(mixed.header.largestFrame,
              uint32_t(*std::max_element(mixed.sizes.begin(), mixed.sizes.end())));

    // Lossless: the very samples of the WAV file, 1.5 seconds of a 440 hz tone.
    const qv::media::Sound tone = wav("tone.wav");
    EXPECT_EQ(mixed.sound.samples, tone.samples);
    EXPECT_NEAR(mediatest::ToneFrequency(mixed.sound), 440, 2);

    // The pictures are the video's own chunks; each frame grew by its sound chunk, whose samples
    // are those that play while the frame is shown.
    const int64_t frameTime = qrv::FrameTime(mixed.header.rateField);
    for (size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(mixed.withoutSound[i], video.withoutSound[i]);
        const int64_t share = std::max<int64_t>(
            0, std::min<int64_t>(FrameStart(int64_t(i) + 1, frameTime, 22050), 33075) -
                   FrameStart(int64_t(i), frameTime, 22050));
        EXPECT_EQ(int64_t(mixed.soundFrames[i]), share);
        const size_t grown =
            share > 0 ? 5 + codec::SoundBytes(size_t(share), 1, qrv::SoundCoding::Pcm16, 0) : 0;
        EXPECT_EQ(size_t(mixed.sizes[i]), size_t(video.sizes[i]) + grown);
    }

    // Taken back out through the media input, as the sound processor reads a Quarver file.
    EXPECT_EQ(wav("Mix_clip.qrv").samples, tone.samples);
}

// Each of the sound switches, on the same video and tone.
TEST_F(MixerToolTest, TheSoundSwitchesShapeTheTrack) {
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5",
                          dir.file("short.wav")));
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -f lavfi "
                          "-i sine=frequency=880:sample_rate=22050:duration=1 -map 0 -map 1 "
                          "-c:a pcm_s16le",
                          dir.file("two.mkv")));
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 -f s16le",
                          dir.file("tone.pcm")));
    for (const char* part : {"part01.wav", "part02.wav"})
        ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5",
                              dir.file(part)));
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += char((i * 37 + i / 7) & 0xFF);
    dir.write("data.bin", data);
    const std::string raw = testsupport::readFile(dir.file("tone.pcm"));
    const qv::media::Sound lossless = wav("tone.wav");
    const size_t losslessBytes = [&] {
        EXPECT_EQ(run("clip.qrv tone.wav plain.qrv").exitCode, 0);
        size_t total = 0;
        for (int32_t s : Decode(dir.file("plain.qrv")).sizes)
            total += size_t(s);
        return total;
    }();

    const int64_t room = FrameStart(30, 6667, 22050); // sample frames the video's 2 seconds hold
    struct Case {
        const char* args;
        std::function<void(const Decoded&, const std::string& report)> check;
    } cases[] = {
        {"tone.wav out.qrv /L5",
         [&](const Decoded& d, const std::string&) {
             EXPECT_EQ(d.header.soundCoding, qrv::SoundCoding::Adpcm);
             EXPECT_EQ(d.header.soundLevel, 5);
             EXPECT_EQ(d.sound.Frames(), 33075);
             EXPECT_NEAR(mediatest::ToneFrequency(d.sound), 440, 3);
             size_t total = 0;
             for (int32_t s : d.sizes)
                 total += size_t(s);
             EXPECT_LT(total, losslessBytes);
         }},
        {"tone.wav out.qrv /B8",
         [&](const Decoded& d, const std::string&) {
             EXPECT_EQ(d.header.soundCoding, qrv::SoundCoding::Pcm8);
             EXPECT_EQ(d.header.soundBits, 8);
             ASSERT_EQ(d.sound.samples.size(), lossless.samples.size());
             for (size_t i = 0; i < lossless.samples.size(); i += 97)
                 EXPECT_NEAR(d.sound.samples[i], lossless.samples[i], 256) << i;
         }},
        {"tone.wav out.qrv /R11025/C2",
         [&](const Decoded& d, const std::string&) {
             EXPECT_EQ(d.header.soundRate, 11025u);
             EXPECT_EQ(d.header.soundChannels, 2);
             EXPECT_NEAR(double(d.sound.Frames()), 16537.5, 2);
             EXPECT_NEAR(mediatest::ToneFrequency(d.sound, 1), 440, 3);
         }},
        {"tone.wav out.qrv /G11",
         [&](const Decoded& d, const std::string& report) {
             // Silent up to frame 11, then the tone until the video ends and cuts it.
             const int64_t start = FrameStart(10, 6667, 22050);
             ASSERT_EQ(d.sound.Frames(), room);
             for (int64_t i = 0; i < start; ++i)
                 ASSERT_EQ(d.sound.samples[size_t(i)], 0) << i;
             for (int64_t i = start; i < room; ++i)
                 ASSERT_EQ(d.sound.samples[size_t(i)], lossless.samples[size_t(i - start)]) << i;
             EXPECT_NE(report.find("from frame 11 (cut at the video's end)"), std::string::npos)
                 << report;
         }},
        {"short.wav out.qrv /P",
         [&](const Decoded& d, const std::string& report) {
             ASSERT_EQ(d.sound.Frames(), room);
             for (int64_t i = 11025; i < room; ++i)
                 ASSERT_EQ(d.sound.samples[size_t(i)], d.sound.samples[size_t(i % 11025)]) << i;
             EXPECT_NE(report.find("looped to the end"), std::string::npos) << report;
         }},
        {"tone.wav out.qrv /S500/E1000",
         [&](const Decoded& d, const std::string&) {
             ASSERT_EQ(d.sound.Frames(), 11025);
             EXPECT_TRUE(std::equal(d.sound.samples.begin(), d.sound.samples.end(),
                                    lossless.samples.begin() + 11025));
         }},
        {"tone.wav out.qrv /F10",
         [&](const Decoded& d, const std::string&) {
             EXPECT_EQ(d.header.rateField, -10000);
             for (size_t i = 0; i < 30; ++i)
                 EXPECT_EQ(d.soundFrames[i], i < 15 ? 2205u : 0u) << i;
         }},
        {"part??.wav*1-2 out.qrv",
         [&](const Decoded& d, const std::string&) {
             // A numbered series, as the tab hands it over, plays one part after the other.
             std::vector<int16_t> both = wav("part01.wav").samples;
             const std::vector<int16_t> second = wav("part02.wav").samples;
             both.insert(both.end(), second.begin(), second.end());
             EXPECT_EQ(d.sound.samples, both);
         }},
        {"two.mkv out.qrv /T2",
         [&](const Decoded& d, const std::string&) {
             EXPECT_NEAR(mediatest::ToneFrequency(d.sound), 880, 3);
         }},
        {"tone.pcm out.qrv /Y3/D8000/K100",
         [&](const Decoded& d, const std::string&) {
             EXPECT_EQ(d.header.soundRate, 8000u);
             ASSERT_EQ(d.sound.samples.size(), (raw.size() - 100) / 2);
             for (size_t i = 0; i < d.sound.samples.size(); ++i)
                 ASSERT_EQ(d.sound.samples[i], int16_t(mediatest::Le(raw, 100 + 2 * i, 2))) << i;
         }},
        {"data.bin out.qrv /Y5/D11025/L9/R44100",
         [&](const Decoded& d, const std::string&) {
             // Data is carried byte for byte, whatever the lossy level or rate asked.
             EXPECT_EQ(d.header.soundCoding, qrv::SoundCoding::Pcm8);
             EXPECT_EQ(d.header.soundRate, 11025u);
             std::string back;
             for (int16_t s : d.sound.samples)
                 back += char((s >> 8) + 128);
             EXPECT_EQ(back, data);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::remove(dir.file("out.qrv").c_str());
        mediatest::ToolRun r = run(std::string("clip.qrv ") + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Decoded d = Decode(dir.file("out.qrv"));
        ASSERT_EQ(d.error, "");
        c.check(d, r.output);
    }
}

// A file holds one sound track: mixing into its track replaces the sound, mixing into another
// would drop it and is refused.
TEST_F(MixerToolTest, TheTrackAFileHasIsReplacedAndNoOtherIsDropped) {
    ASSERT_TRUE(makeMedia("-f lavfi -i sine=frequency=1000:sample_rate=11025:duration=1",
                          dir.file("high.wav")));
    ASSERT_EQ(run("clip.qrv tone.wav one.qrv /M2").exitCode, 0);
    mediatest::ToolRun r = run("one.qrv high.wav two.qrv /M2");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Track 2 (its sound replaced)"), std::string::npos) << r.output;
    const Decoded two = Decode(dir.file("two.qrv"));
    EXPECT_EQ(two.header.soundRate, 11025u);
    EXPECT_EQ(two.sound.Frames(), 11025);
    EXPECT_NEAR(mediatest::ToneFrequency(two.sound), 1000, 5);
    EXPECT_EQ(two.withoutSound, Decode(dir.file("clip.qrv")).withoutSound);

    r = run("one.qrv high.wav three.qrv");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("already holds sound on track 2"), std::string::npos) << r.output;
    EXPECT_FALSE(testsupport::exists(dir.file("three.qrv")));

    // A file the compressor gave sound (its track word 0) has it on track 1.
    mixtools::MakeQrv(dir, dir.file("voiced.qrv"), {.frames = 5, .toneHz = 300});
    r = run("voiced.qrv tone.wav Mix_voiced.qrv");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NEAR(mediatest::ToneFrequency(Decode(dir.file("Mix_voiced.qrv")).sound), 440, 5);
}

TEST_F(MixerToolTest, FailuresAreReportedAndLeaveNothingBehind) {
    std::string damaged = testsupport::readFile(dir.file("clip.qrv"));
    damaged.resize(damaged.size() - 100); // the last frame runs past the end
    dir.write("damaged.qrv", damaged);
    dir.write("fake.qrv", "RIFF and not a video at all");
    dir.write("junk.wav", std::string(3000, 'j'));
    dir.write("taken.qrv", "keep me");
    // Sound chunks in a file whose header announces no sound.
    ASSERT_EQ(run("clip.qrv tone.wav voiced.qrv").exitCode, 0);
    std::string unannounced = testsupport::readFile(dir.file("voiced.qrv"));
    unannounced.replace(36, 4, std::string(4, '\0'));
    dir.write("unannounced.qrv", unannounced);
    std::remove(dir.file("voiced.qrv").c_str());
    qrv::Header empty;
    empty.width = 64;
    empty.height = 48;
    std::string error;
    ASSERT_TRUE(qrv::Writer().Finish(plat::ProgramPath(dir.file("empty.qrv")), empty, false, error))
        << error;
    mixtools::ExpectRefusals(
        "QuarvMix", dir,
        {
            {"missing.qrv tone.wav out.qrv", "cannot find missing.qrv"},
            {"clip.qrv missing.wav out.qrv", "missing.wav"},
            {"damaged.qrv tone.wav out.qrv", "damaged.qrv"},
            {"fake.qrv tone.wav out.qrv", "fake.qrv: it is not a Quarver file"},
            {"empty.qrv tone.wav out.qrv", "empty.qrv has no frames"},
            {"unannounced.qrv tone.wav out.qrv", "(frame 1: it holds sound of no track)"},
            {"clip.qrv junk.wav out.qrv", "junk.wav"},
            {"clip.qrv tone.wav taken.qrv", "taken.qrv already exists"},
            {"clip.qrv tone.wav out.qrv /M8", "/M8 is out of range"},
            {"clip.qrv tone.wav out.qrv /L10", "/L10 is out of range"},
            {"clip.qrv tone.wav out.qrv /G31", "/G31 lies after the last frame (30)"},
            {"clip.qrv tone.wav out.qrv /Ffast", "/Ffast is not a frame rate"},
            {"clip.qrv tone.wav out.qrv /B12", "/B takes 8 or 16"},
            {"clip.qrv tone.wav out.qrv /S9000", "no sound is left of tone.wav between /S and /E"},
            {"clip.qrv", "needs a Quarver file and a sound file"},
        });
    EXPECT_EQ(testsupport::readFile(dir.file("taken.qrv")), "keep me");

    // A disk that fills up half way: a file size limit of 20 kB, which the tool inherits,
    // stands in for it.
    const std::vector<std::string> before = mixtools::Files(dir.path());
    rlimit old{}, limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    limit = old;
    limit.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    mediatest::ToolRun full = run("clip.qrv tone.wav out.qrv");
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.output.rfind("Error, cannot write out.qrv: ", 0), 0u) << full.output;
    EXPECT_EQ(mixtools::Files(dir.path()), before);

    ASSERT_EQ(run("clip.qrv tone.wav taken.qrv /O").exitCode, 0);
    EXPECT_EQ(Decode(dir.file("taken.qrv")).sound.Frames(), 33075);
}

} // namespace
