// QrvInfo: the properties of a Quarver file made here, checked against what the file holds and
// what the data-rate analysis computes of it; other media as FFmpeg knows them; damaged files.
#include "analysis/core/qrvfile.h"
#include "mixtoolsfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace qrv = qv::media::qrv;

// 1234567 -> "1,234,567", as the reports write numbers.
std::string Thousands(uint64_t v) {
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

class QrvInfoTest : public ::testing::Test {
protected:
    mediatest::ToolRun run(const std::string& args) {
        return mediatest::RunTool("QrvInfo", args, dir.path());
    }
    testsupport::TempDir dir;
};

TEST_F(QrvInfoTest, TellsWhatAQuarverFileHolds) {
    mixtools::MakeQrv(dir, dir.file("clip.qrv"), {.frames = 30, .keyEvery = 10});
    ASSERT_TRUE(testsupport::makeMedia(
        "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1.5", dir.file("tone.wav")));
    mediatest::ToolRun mix =
        mediatest::RunTool("QuarvMix", "clip.qrv tone.wav mixed.qrv /M4", dir.path());
    ASSERT_EQ(mix.exitCode, 0) << mix.output;

    const mixtools::Decoded d = mixtools::Decode(dir.file("mixed.qrv"));
    ASSERT_EQ(d.error, "");
    std::string keys;
    size_t keyCount = 0;
    for (size_t i = 0; i < d.key.size(); ++i)
        if (d.key[i]) {
            keys += (keyCount++ ? ", " : "") + std::to_string(i + 1);
        }
    ASSERT_GE(keyCount, 3u) << "a key frame at least every 10 frames";
    const std::string bytes = testsupport::readFile(dir.file("mixed.qrv"));
    std::vector<qrv::Chunk> chunks;
    std::string why;
    ASSERT_TRUE(qrv::SplitChunks(d.withoutSound[0], chunks, why));
    ASSERT_EQ(chunks[0].type, qrv::ChunkType::Palette);
    const int entries = chunks[0].payload[1] + 1;
    uint64_t total = 0, soundBytes = 0;
    int32_t largest = 0;
    size_t largestAt = 0;
    for (size_t i = 0; i < d.sizes.size(); ++i) {
        total += uint64_t(d.sizes[i]);
        soundBytes += uint64_t(d.sizes[i]) - d.withoutSound[i].size();
        if (d.sizes[i] > largest) {
            largest = d.sizes[i];
            largestAt = i + 1;
        }
    }
    qv::RateSeries series;
    ASSERT_TRUE(qv::LoadRateSeries(plat::ProgramPath(dir.file("mixed.qrv")), true, series));
    const std::span<const int32_t> averages = series.averageValues.counts();
    const auto top = std::max_element(averages.begin(), averages.end());
    const double topValue = series.averageValues.ValueOf(*top);

    mediatest::ToolRun r = run("mixed.qrv");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string expected[] = {
        "QrvInfo: mixed.qrv: Quarver file, 64 x 48, 30 frames at 15 frames per second (frame "
        "rate field -6667), running time 2.00 seconds, " +
            Thousands(bytes.size()) + " bytes.",
        "Key frames: " + std::to_string(keyCount) + " (frames " + keys + ").",
        "Palette: " + std::to_string(entries) + " entries, never changed.",
        "Sound: 1 track (track 4), 22050 hz, 16 bit, mono, lossless (16-bit samples), 1.50 "
        "seconds, " +
            Thousands(soundBytes) + " bytes.",
        // 2.0001 seconds: 30 frames of 6667 10-microsecond units.
        "Data rate: " + Thousands(uint64_t(double(total) / 2.0001)) +
            " bytes per second on average, " + Thousands(uint64_t(topValue)) +
            " at most over one second (up to frame " + std::to_string(top - averages.begin() + 1) +
            "); largest frame " + Thousands(uint64_t(largest)) + " bytes (frame " +
            std::to_string(largestAt) + ").",
    };
    for (const std::string& line : expected)
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    // The video without sound says so.
    r = run("clip.qrv");
    EXPECT_NE(r.output.find("Sound: none."), std::string::npos) << r.output;
}

TEST_F(QrvInfoTest, OtherMediaAsFfmpegKnowsThem) {
    ASSERT_TRUE(testsupport::makeMedia(
        "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1.5", dir.file("tone.wav")));
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=15:duration=2 -f "
                                       "lavfi -i sine=sample_rate=11025:duration=2 -c:v ffv1 "
                                       "-c:a pcm_u8 -ac 2",
                                       dir.file("clip.avi")));
    dir.write("notes.txt", "just some words\n");
    mediatest::ToolRun r = run("tone.wav clip.avi notes.txt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* line : {
             "QrvInfo: tone.wav: WAV / WAVE (Waveform Audio), running time 1.50 seconds",
             "Sound: PCM signed 16-bit little-endian, 22050 hz, 16 bit, mono, 1.50 seconds",
             "clip.avi: AVI (Audio Video Interleaved), running time 2.00 seconds",
             "Video: FFmpeg video codec #1, 64 x 48 (yuv420p), 15.000 frames per second, 30 frames",
             "Sound: PCM unsigned 8-bit, 11025 hz, 8 bit, stereo",
             "notes.txt: 16 bytes, neither a Quarver file nor media that FFmpeg can read.",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST_F(QrvInfoTest, DamagedAndMissingFilesAreErrors) {
    mixtools::MakeQrv(dir, dir.file("clip.qrv"), {.frames = 4});
    const std::string whole = testsupport::readFile(dir.file("clip.qrv"));
    dir.write("cut.qrv", whole.substr(0, 110)); // the frame table cut short
    // Frame 2's first chunk claims more bytes than its frame holds.
    std::string chunk = whole;
    const size_t frame2 = 104 + 4 * 4 + mixtools::Le32(whole, 104);
    chunk[frame2 + 4] = char(0x7F);
    dir.write("chunk.qrv", chunk);
    mixtools::ExpectRefusals(
        "QrvInfo", dir,
        {
            {"missing.qrv", "Error, cannot find missing.qrv."},
            {"cut.qrv", "Error, cut.qrv is damaged (its frame table is cut short)."},
            {"chunk.qrv", "Error, chunk.qrv is damaged (frame 2: a chunk runs past the end of its "
                          "frame)."},
            // The good file is still described.
            {"clip.qrv chunk.qrv", "clip.qrv: Quarver file, 64 x 48, 4 frames"},
        });
    EXPECT_EQ(testsupport::readFile(dir.file("chunk.qrv")), chunk);
}

} // namespace
