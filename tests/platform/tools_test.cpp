// The tool stand-ins, run as the program runs them: as separate processes in a working directory,
// with QUARVER_TOOL_LOG set so that the exact arguments they received can be checked.
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/report.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::TempDir;

namespace {

using ToolRun = testsupport::ProcessRun; // output: the report when the tool has no "/#"

// Runs a program in `cwd` with QUARVER_TOOL_LOG pointing at `log`. `path` replaces PATH when given.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& log, const std::string& path = {}) {
    return testsupport::RunProcess(program, args, cwd,
                                   {"QUARVER_TOOL_LOG=" + log, "HOME=" + cwd,
                                    "PATH=" + (path.empty() ? "/usr/bin:/bin" : path)});
}

ToolRun RunTool(const std::string& name, const std::vector<std::string>& args,
                const std::string& cwd, const std::string& log, const std::string& path = {}) {
    return RunProgram(testsupport::binDir() + "/" + name, args, cwd, log, path);
}

uint32_t LE32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return v;
}

uint16_t LE16(const std::string& bytes, size_t offset) {
    return uint16_t(uint8_t(bytes[offset]) | (uint8_t(bytes[offset + 1]) << 8));
}

// The frame table as the analysis reads it, checked against the file's length.
std::vector<int32_t> CheckedFrameSizes(const std::string& qrv) {
    EXPECT_GE(qrv.size(), 104u);
    if (qrv.size() < 104) return {};
    EXPECT_EQ(qrv.substr(0, 4), "QRV2");
    int32_t count = int32_t(LE32(qrv, 12));
    std::vector<int32_t> sizes;
    uint64_t data = 0;
    for (int32_t i = 0; i < count; ++i) {
        sizes.push_back(int32_t(LE32(qrv, 104 + 4 * size_t(i))));
        EXPECT_GE(sizes.back(), 0);
        data += uint64_t(sizes.back());
    }
    uint64_t sound = LE32(qrv, 28);
    EXPECT_EQ(qrv.size(), 104 + 4 * uint64_t(count) + data + sound);
    return sizes;
}

std::string Bytes(size_t count, unsigned seed) {
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

class ToolsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string log = dir.file("tools.log");

    ToolRun run(const std::string& name, const std::vector<std::string>& args) {
        return RunTool(name, args, dir.path(), log);
    }
    std::string read(const std::string& relative) {
        return testsupport::readFile(dir.file(relative));
    }
};

TEST_F(ToolsTest, EveryToolAnswersItsSwitchList) {
    for (const char* name :
         {"QuarvC", "QuarvMix", "QuarvPlW", "QuarvPly", "QuarvPW6", "QuarvScW", "ImgProc",
          "AudProc", "QrvInfo", "QuarvFR", "QrvCompi", "RodUDU", "webgo"}) {
        ToolRun r = run(name, {"/?"});
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_NE(r.output.find(name), std::string::npos) << name << ": " << r.output;
    }
}

TEST_F(ToolsTest, CompressorWritesAFrameTableThatAccountsForEveryByte) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 4",
                                       dir.file("clip.avi")));
    ToolRun r = run("QuarvC", {"clip.avi", "clip.qrv", "/N240000/K20/V95/L0", "/R22050/B16/C2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(read("tools.log"),
              "QuarvC\tclip.avi\tclip.qrv\t/N240000/K20/V95/L0\t/R22050/B16/C2\n");
    std::string qrv = read("clip.qrv");
    std::vector<int32_t> sizes = CheckedFrameSizes(qrv);
    EXPECT_EQ(sizes.size(), 4u);
    EXPECT_EQ(int32_t(LE32(qrv, 16)), -10000) << "the clip's own 10 frames per second";
    EXPECT_NE(r.output.find("clip.qrv"), std::string::npos);

    // The same input gives the same file.
    ASSERT_EQ(run("QuarvC", {"clip.avi", "again.qrv"}).exitCode, 0);
    ASSERT_EQ(run("QuarvC", {"clip.avi", "again2.qrv"}).exitCode, 0);
    EXPECT_EQ(read("again.qrv"), read("again2.qrv"));
}

TEST_F(ToolsTest, CompressorTakesOneFramePerMemberOfASequenceOrList) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 12",
                                       dir.file("pic%04d.bmp")));
    ToolRun r = run("QuarvC", {"pic????.bmp*1-12", "/F15"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string qrv = read("pic.qrv"); // the default output name drops the pattern
    EXPECT_EQ(CheckedFrameSizes(qrv).size(), 12u);
    EXPECT_EQ(int32_t(LE32(qrv, 16)), -6667) << "15 frames per second as a negated frame time";

    // A list beside its entries, run from another directory: bare entries are found beside the
    // list, and "/s" and "/e" cut the video entry to frames 2 to 3.
    dir.mkdir("v");
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 5",
                                       dir.file("v/clip.avi")));
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=32x24:rate=10 -frames:v 1",
                                       dir.file("v/pic0001.bmp")));
    dir.write("v/movie.lst", "pic0001.bmp\r\n\r\nclip.avi /S2 /e3\r\n");
    r = run("QuarvC", {"v\\movie.lst", "listed.qrv"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(CheckedFrameSizes(read("listed.qrv")).size(), 3u);
}

TEST_F(ToolsTest, CompressorHonoursTheCompressionAmounts) {
    // Eight frames of a busy picture, so that every amount has something to take away.
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i mandelbrot=size=96x72:rate=10 -frames:v 8",
                                       dir.file("clip.avi")));
    ASSERT_EQ(run("QuarvC", {"clip.avi", "full.qrv", "/N0/K0"}).exitCode, 0);
    std::vector<int32_t> full = CheckedFrameSizes(read("full.qrv"));
    ASSERT_EQ(full.size(), 8u);
    int64_t fullBytes = 0;
    for (int32_t size : full)
        fullBytes += size;

    struct Case {
        const char* switches;
        std::function<void(const std::vector<int32_t>&)> check;
    } cases[] = {
        // 24000 bytes per second at 10 frames per second: the eight frames are less than a
        // second, so all of them together stay within it.
        {"/N24000/K20/F10",
         [](const std::vector<int32_t>& cut) {
             int64_t second = 0;
             for (int32_t size : cut)
                 second += size;
             EXPECT_LE(second, 24000);
         }},
        {"/N40/K40", [](const std::vector<int32_t>&) {}},     // 40 % total error
        {"/N-25/K-25", [](const std::vector<int32_t>&) {}},   // 25 % of the average frame
        {"/N-430/K-430", [](const std::vector<int32_t>&) {}}, // 30 % of its size
        // Regular frames cut, the key frame lossless: the first frame as in the lossless file.
        {"/N-430/K0", [&](const std::vector<int32_t>& cut) { EXPECT_EQ(cut[0], full[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        std::remove(dir.file("cut.qrv").c_str());
        ToolRun r = run("QuarvC", {"clip.avi", "cut.qrv", c.switches});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::vector<int32_t> cut = CheckedFrameSizes(read("cut.qrv"));
        ASSERT_EQ(cut.size(), full.size());
        int64_t bytes = 0;
        for (int32_t size : cut)
            bytes += size;
        EXPECT_LT(bytes, fullBytes);
        c.check(cut);
    }
}

TEST_F(ToolsTest, FrameRateChangerRewritesOnlyTheRateField) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 3",
                                       dir.file("clip.avi")));
    ASSERT_EQ(run("QuarvC", {"clip.avi"}).exitCode, 0);
    std::string before = read("clip.qrv");
    ToolRun r = run("QuarvFR", {"clip.qrv", "/f-6667"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string after = read("clip.qrv");
    EXPECT_EQ(int32_t(LE32(after, 16)), -6667);
    after.replace(16, 4, before.substr(16, 4));
    EXPECT_EQ(after, before);

    ASSERT_EQ(run("QuarvFR", {"clip.qrv", "/f25"}).exitCode, 0);
    EXPECT_EQ(int32_t(LE32(read("clip.qrv"), 16)), -4000);
    ToolRun info = run("QrvInfo", {"clip.qrv"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("3 frames at 25 frames per second"), std::string::npos)
        << info.output;
}

// Every picture type of the graphics processor's type menu gives one picture per frame, numbered
// under the output's own name and extension, so that a refreshed file list shows the series; a
// single picture keeps the output name as it stands.
TEST_F(ToolsTest, GraphicsProcessorWritesTheSeriesItsOutputNamePromises) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 3",
                                       dir.file("clip.avi")));
    struct Case {
        const char* extension;
        std::string head;
        std::string tail;
    } cases[] = {
        {"bmp", "BM", ""},
        {"jpg", "\xFF\xD8\xFF", "\xFF\xD9"},
        {"tga", std::string("\0\x01\x09", 3), ""}, // colour-mapped: palettes are the default
        {"tif", std::string("II*\0", 4), ""},
        {"pcx", "\x0A\x05\x01", ""},
        {"gif", "GIF89a", ";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        std::string ext = std::string(".") + c.extension;
        ToolRun r = run("ImgProc", {"clip.avi", "clip" + ext, "/O"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("3 pictures, clip0001" + ext + " to clip0003" + ext),
                  std::string::npos)
            << r.output;
        for (const char* number : {"0001", "0002", "0003"}) {
            std::string picture = read(std::string("clip") + number + ext);
            ASSERT_GT(picture.size(), c.head.size() + c.tail.size()) << number;
            EXPECT_EQ(picture.substr(0, c.head.size()), c.head) << number;
            EXPECT_EQ(picture.substr(picture.size() - c.tail.size()), c.tail) << number;
        }
        EXPECT_NE(read("clip0001" + ext), read("clip0002" + ext));
        EXPECT_FALSE(testsupport::exists(dir.file("clip" + ext)));
        EXPECT_FALSE(testsupport::exists(dir.file("clip0004" + ext)));

        // A picture is one frame: its conversion is one file under the name given.
        ASSERT_EQ(run("ImgProc", {"clip0001" + ext, "single" + ext}).exitCode, 0);
        EXPECT_EQ(read("single" + ext).substr(0, c.head.size()), c.head);
        EXPECT_FALSE(testsupport::exists(dir.file("single0001" + ext)));
    }
}

TEST_F(ToolsTest, SoundProcessorWritesPcmWav) {
    // 8-bit mono raw input at the default 11025 hz, doubled in rate, depth and channels.
    dir.write("voice.raw", Bytes(11025, 2));
    ToolRun r = run("AudProc", {"voice.raw", "voice.wav", "/R22050/B16/C2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string wav = read("voice.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LE32(wav, 4), wav.size() - 8);
    EXPECT_EQ(LE16(wav, 20), 1); // PCM
    EXPECT_EQ(LE16(wav, 22), 2); // stereo
    EXPECT_EQ(LE32(wav, 24), 22050u);
    EXPECT_EQ(LE32(wav, 28), 22050u * 4);
    EXPECT_EQ(LE16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(LE32(wav, 40), 22050u * 4); // one second

    // Its own output reads back as WAV and converts down again.
    ASSERT_EQ(run("AudProc", {"voice.wav", "small.wav", "/R11025/B8/C1"}).exitCode, 0);
    EXPECT_EQ(LE32(read("small.wav"), 40), 11025u);
}

TEST_F(ToolsTest, ExistingOutputIsReplacedOnlyWithOverwrite) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 2",
                                       dir.file("clip.avi")));
    dir.write("clip.qrv", "keep me");
    ToolRun r = run("QuarvC", {"clip.avi", "clip.qrv"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("clip.qrv already exists"), std::string::npos) << r.output;
    EXPECT_EQ(read("clip.qrv"), "keep me");
    ASSERT_EQ(run("QuarvC", {"clip.avi", "clip.qrv", "/O"}).exitCode, 0);
    EXPECT_EQ(read("clip.qrv").substr(0, 4), "QRV2");
}

TEST_F(ToolsTest, BadInputIsReportedAndChangesNothing) {
    std::string damaged =
        std::string("QRV2") + std::string(8, '\0') + "\x05" + std::string(91, '\0');
    damaged.resize(110); // five frames announced, the table cut short
    dir.write("damaged.qrv", damaged);
    dir.write("fake.qrv", "RIFF and not a video at all");
    dir.write("broken.wav", std::string("RIFF\x20\0\0\0WAVEfmt \x10\0\0\0", 20) + "\x55\0");
    dir.write("pic0001.bmp", "one");
    dir.write("pic0003.bmp", "three");
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* says; // part of the report
    } cases[] = {
        {"QuarvC", {"missing.avi", "out.qrv"}, "cannot find missing.avi"},
        {"QuarvC", {"nolist.lst", "out.qrv"}, "nolist.lst"},
        {"QuarvC", {"pic????.bmp*1-3", "out.qrv"}, "pic0002.bmp"},
        {"QuarvC", {"damaged.qrv", "out.qrv"}, "damaged.qrv: its frame table is cut short"},
        {"QuarvC", {"pic0001.bmp", "out.qrv", "/Nabc"}, "/Nabc"},
        {"QuarvFR", {"damaged.qrv", "/f15"}, "damaged.qrv"},
        {"QuarvFR", {"fake.qrv", "/f15"}, "not a Quarver file"},
        {"QuarvFR", {"pic0001.bmp", "/f0"}, "/F0"},
        {"QrvInfo", {"damaged.qrv"}, "damaged.qrv is damaged"},
        {"QuarvMix", {"fake.qrv", "pic0001.bmp", "out.qrv"}, "fake.qrv"},
        {"QuarvPlW", {"missing.qrv"}, "missing.qrv"},
        {"QuarvPly", {"damaged.qrv"}, "cannot play damaged.qrv"},
        {"AudProc", {"broken.wav", "out.wav"}, "broken.wav"},
        {"ImgProc", {"missing.bmp", "out.bmp"}, "missing.bmp"},
        {"QrvCompi", {"nosuchplayer.exe", "out.exe", "", "damaged.qrv"}, "nosuchplayer"},
        {"QuarvScW", {"missing.qs"}, "missing.qs"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.tool, c.args);
        EXPECT_NE(r.exitCode, 0) << c.tool << " " << c.args[0];
        EXPECT_NE(r.output.find("Error"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.tool << ": " << r.output;
        EXPECT_FALSE(testsupport::exists(dir.file("out.qrv"))) << c.tool << " " << c.args[0];
    }
    EXPECT_EQ(read("damaged.qrv"), damaged);
    EXPECT_EQ(read("fake.qrv"), "RIFF and not a video at all");
}

TEST_F(ToolsTest, PlayersAndHelpersReportWhatTheyDid) {
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 2",
                                       dir.file("clip.avi")));
    ASSERT_EQ(run("QuarvC", {"clip.avi", "/F12.5"}).exitCode, 0);
    // The players, the maker of self-running programs and the script runner have tests of their
    // own (tests/player), which play files made by the codec.

    ToolRun info = run("RodUDU", {});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("Memory:"), std::string::npos) << info.output;

    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 2",
                                       dir.file("clip.avi")));
    ASSERT_EQ(run("ImgProc", {"clip.avi", "clip.bmp"}).exitCode, 0);
    std::string bmp = read("clip0001.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(LE32(bmp, 2), bmp.size());
    EXPECT_TRUE(testsupport::exists(dir.file("clip0002.bmp")));
}

TEST_F(ToolsTest, WebgoHandsTheAddressToXdgOpen) {
    std::string bin = dir.mkdir("fakebin");
    std::string opened = dir.file("opened.txt");
    dir.write("fakebin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + opened + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    ToolRun r =
        RunTool("webgo", {">https://example.org/quarver"}, dir.path(), log, bin + ":/usr/bin:/bin");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(testsupport::readFile(opened), "https://example.org/quarver\n");

    ToolRun missing =
        RunTool("webgo", {">https://example.org"}, dir.path(), log, dir.file("empty"));
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("xdg-open was not found"), std::string::npos) << missing.output;
}

// A tool started the way the program starts it reports back through the channel to the window
// named after "/#".
TEST(ToolsEndToEnd, StartedToolReportsToTheWindowOfItsHandle) {
    TempDir dir;
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 2",
                                       dir.file("clip.avi")));
    std::string log = dir.file("tools.log");
    testsupport::ScopedEnv logEnv("QUARVER_TOOL_LOG", log.c_str());

    plat::ReportServer server;
    ASSERT_TRUE(server.Listen());
    std::vector<plat::ReportRecord> received;
    // Progress records may come first; the report is the one that counts.
    plat::WindowHandle handle = server.RegisterWindow([&](const plat::ReportRecord& record) {
        if (record.identifier != plat::kToolProgressIdentifier) received.push_back(record);
        return 1;
    });
    std::string tool = plat::ProgramPath(testsupport::binDir() + "/QuarvC");
    std::string marker = "/#" + std::to_string(handle) + "/#";
    ASSERT_TRUE(plat::StartProcess("\"" + tool + "\" clip.avi clip.qrv /N0 " + marker,
                                   plat::ProgramPath(dir.path())));

    // A safety limit so that a lost report fails the test instead of hanging it.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.empty() && std::chrono::steady_clock::now() < limit) {
        pollfd p{server.fd(), POLLIN, 0};
        poll(&p, 1, 100);
        server.ProcessPending();
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, plat::kCopyDataMessage);
    EXPECT_EQ(received[0].identifier, plat::kToolReportIdentifier);
    EXPECT_NE(received[0].text.find("clip.qrv"), std::string::npos) << received[0].text;
    EXPECT_EQ(testsupport::readFile(dir.file("clip.qrv")).substr(0, 4), "QRV2");
    EXPECT_EQ(testsupport::readFile(log), "QuarvC\tclip.avi\tclip.qrv\t/N0\t" + marker + "\n");
}

} // namespace
