// The player, the self-running program and the script runner as the program starts them: separate
// processes, here under SDL's dummy video and sound drivers, so that they run through without a
// display and report what they played.
#include "player/clipmaker.h"
#include "support/testsupport.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using testsupport::TempDir;

namespace {

using Ran = testsupport::ProcessRun;

Ran Start(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
          const std::string& video = "dummy", const std::string& audio = "dummy") {
    std::vector<std::string> env{"HOME=" + cwd, "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=" + video,
                                 "SDL_AUDIODRIVER=" + audio};
    // A sanitizer build's children keep the suppressions of the run.
    for (const char* keep : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(keep);
        if (!value) continue;
        std::string setting = keep + std::string("=") + value;
        // SDL's offscreen driver loads the system's EGL and graphics drivers and unloads them
        // again at the end; what they keep can then no longer be told from a leak of ours, since
        // their frames belong to no module any more.
        if (video == "offscreen" && std::string(keep) == "ASAN_OPTIONS")
            setting += ":detect_leaks=0";
        env.push_back(setting);
    }
    return testsupport::RunProcess(program, args, cwd, env);
}

class PlayerToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        playertest::ClipShape shape;
        shape.soundRate = 8000;
        std::string error;
        ASSERT_TRUE(playertest::MakeClip(dir.file("clip.qrv"), shape, error)) << error;
    }
    Ran Tool(const std::string& name, const std::vector<std::string>& args,
             const std::string& video = "dummy", const std::string& audio = "dummy") {
        return Start(testsupport::binDir() + "/" + name, args, dir.path(), video, audio);
    }
    static bool Has(const Ran& run, const std::string& text) {
        return run.output.find(text) != std::string::npos;
    }

    TempDir dir;
};

TEST_F(PlayerToolTest, PlaysWithoutADisplayAndReportsWhatItShowed) {
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* video;
        const char* audio;
        std::vector<std::string> says;
    } cases[] = {
        {"QuarvPlW",
         {"clip.qrv", "/S/N/L2"},
         "dummy",
         "dummy",
         {"QuarvPlW: played clip.qrv, 20 frames in ", "Frames shown 20, dropped 0",
          "2 passes through the file.", "Sound: track 1, 16,000 sample frames",
          "Shown in a window of 32 x 24 with dummy"}},
        {"QuarvPly",
         {"clip.qrv", "/S/F/B/Q/K/V387/Z"},
         "offscreen",
         "dummy",
         {"QuarvPly: played clip.qrv, 10 frames in ", "Frame rate asked as fast as possible",
          "Shown in a window of 64 x 48 with offscreen (software drawing)",
          "/Z (DirectSound) has no meaning here"}},
        {"QuarvPlW", {"clip.qrv", "/S/F/V1/W-300"}, "dummy", "dummy", {"Shown full screen at "}},
        // No sound device: the pictures play alone.
        {"QuarvPW6",
         {"clip.qrv", "/S/F20/N"},
         "dummy",
         "nosuchdriver",
         {"QuarvPW6: played clip.qrv, 10 frames in ", "No sound device (", "Sound: none played."}},
        // No display: the time runs and the sound plays.
        {"QuarvPlW",
         {"clip.qrv", "/S/F20/N"},
         "nosuchdriver",
         "dummy",
         {"played clip.qrv, 10 frames in ", "No display (", "Sound: track 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args[1]);
        Ran run = Tool(c.tool, c.args, c.video, c.audio);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const std::string& text : c.says)
            EXPECT_TRUE(Has(run, text)) << text << "\n" << run.output;
    }
}

TEST_F(PlayerToolTest, DamagedFilesAndBadSwitchesEndWithAReport) {
    std::string bytes = testsupport::readFile(dir.file("clip.qrv"));
    // Frame 1 begins after the header and the table: its first chunk runs past the frame.
    std::string damaged = bytes;
    damaged[104 + 4 * 10 + 4] = char(0x7F);
    dir.write("damaged.qrv", damaged);
    dir.write("short.qrv", bytes.substr(0, 150));
    dir.write("fake.qrv", "QRV2 and then nothing that holds");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    } cases[] = {
        {{"damaged.qrv", "/F"},
         {"Error, damaged.qrv is damaged: frame 1: ", "played damaged.qrv, 10 frames"}},
        {{"short.qrv"}, {"Error, cannot play short.qrv: frame 1 runs past the end of the file."}},
        {{"fake.qrv"}, {"Error, cannot play fake.qrv: its header is cut short."}},
        {{"missing.qrv"}, {"Error, cannot play missing.qrv: it does not exist."}},
        {{"clip.qrv", "/Lmany"}, {"Error, /Lmany is not a number from 0 to 99999."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Ran run = Tool("QuarvPlW", c.args);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        for (const std::string& text : c.says)
            EXPECT_TRUE(Has(run, text)) << text << "\n" << run.output;
    }
    EXPECT_EQ(testsupport::readFile(dir.file("damaged.qrv")), damaged);
}

TEST_F(PlayerToolTest, TheSwitchListShowsEverySwitch) {
    // "List" of the program's maker starts the DOS player with "/& /?".
    Ran list = Tool("QuarvPly", {"/&", "/?"});
    EXPECT_EQ(list.exitCode, 0);
    for (const char* s : {"/L[n]", "/F[rate]", "/P ", "/S ", "/N ", "/Xn", "/Wn", "/O ", "/B ",
                          "/In",   "/C ",      "/Rn", "/G ", "/K ", "/J ", "/Q ", "/Vn", "/Dn",
                          "/Tn",   "/An",      "/Un", "/Mn", "/En", "/Z",  "/@",  "Esc"})
        EXPECT_TRUE(Has(list, s)) << s << "\n" << list.output;
}

TEST_F(PlayerToolTest, ASelfRunningProgramPlaysWhatItHoldsFromAnyFolder) {
    std::string player = plat::ProgramPath(testsupport::binDir() + "/QuarvPlW") + ".exe";
    Ran compile = Tool("QrvCompi", {player, "show.exe", "/L2/F/S", "clip.qrv"});
    ASSERT_EQ(compile.exitCode, 0) << compile.output;
    // Copied alone to another folder, it still has everything it needs.
    TempDir elsewhere;
    std::string copy = elsewhere.write("show.exe", testsupport::readFile(dir.file("show.exe")));
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    Ran self = Start(copy, {}, elsewhere.path());
    EXPECT_EQ(self.exitCode, 0) << self.output;
    EXPECT_TRUE(Has(self, "QuarvPlW: played clip.qrv (attached), 20 frames in ")) << self.output;
    EXPECT_TRUE(Has(self, "2 passes through the file.")) << self.output;
    // Switches on its command line come after the attached ones and win.
    Ran once = Start(copy, {"/L1"}, elsewhere.path());
    EXPECT_TRUE(Has(once, "played clip.qrv (attached), 10 frames in ")) << once.output;
}

TEST_F(PlayerToolTest, ScriptsPlayTheirFilesInOrderAndStopAtABadLine) {
    std::string error;
    playertest::ClipShape other;
    other.frames = 3;
    ASSERT_TRUE(playertest::MakeClip(dir.file("other clip.qrv"), other, error)) << error;
    dir.write("show.qs", "; the show\r\n:start\r\nplay clip.qrv /F\r\nwait 0.05\r\n"
                         "PLAY \"other clip.qrv\" /F\r\ngoto start 1\r\nend\r\nplay never.qrv\r\n");
    Ran show = Tool("QuarvScW", {"show.qs"});
    EXPECT_EQ(show.exitCode, 0) << show.output;
    EXPECT_TRUE(Has(show, "QuarvScW: ran show.qs: 4 files played, 2 waits, 1 jump, 26 frames "
                          "shown."))
        << show.output;
    EXPECT_TRUE(Has(show, "Played: clip.qrv, other clip.qrv, clip.qrv, other clip.qrv."))
        << show.output;

    dir.write("bad.qs", "play clip.qrv\r\n\r\nplya clip.qrv\r\n");
    Ran bad = Tool("QuarvScW", {"bad.qs"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(Has(bad, "Error, line 3 of bad.qs is not understood: plya clip.qrv")) << bad.output;
    EXPECT_FALSE(Has(bad, "played")) << bad.output;

    dir.write("gone.qs", "play clip.qrv /F\r\n; then\r\nplay gone.qrv\r\nplay clip.qrv\r\n");
    Ran gone = Tool("QuarvScW", {"gone.qs"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(Has(gone, "Error, line 3: cannot play gone.qrv: it does not exist."))
        << gone.output;
    EXPECT_TRUE(Has(gone, "1 file played")) << gone.output;
}

} // namespace
