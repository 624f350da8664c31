// The player tab's rules: its switch block, where its options are kept, playing a file or the most
// recent video, the analysis, and the permanent frame-rate change.
#include "engine/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/settings.h"
#include "engine/textutil.h"
#include "tests/engine/enginefixture.h"

namespace {

using qv::PlayerOptions;
using qvtest::EngineTest;

// Each case starts from default options, applies one change and checks the whole switch text. The
// cases show that a count or number appears only when its box is ticked: counts typed without a
// ticked box give nothing, and a ticked X box with a blank field gives nothing either.
TEST(PlayerSwitches, PiecesFollowTheirControls) {
    struct Case {
        const char* what;
        std::function<void(PlayerOptions&)> set;
        const char* switches;
    } cases[] = {
        {"defaults", [](PlayerOptions&) {}, ""},
        {"loop without a count, rate 15",
         [](PlayerOptions& o) {
             o.playloop = true;
             // A blank loop count still yields a bare /L. The frame text "15   " comes out as
             // /F15, so the blanks around a number are dropped.
             o.playloopnum = "     ";
             o.playframe = true;
             o.playframenum = "15   ";
         },
         "/L/F15"},
        {"counts without their boxes",
         [](PlayerOptions& o) {
             o.playloopnum = "3";
             o.playframenum = "15";
             o.playxnum = "10";
         },
         ""},
        {"X ticked with an empty field",
         [](PlayerOptions& o) {
             o.playx = true;
             o.playxnum = "     ";
         },
         ""},
        {"DIBs, smoothed 2x",
         [](PlayerOptions& o) {
             // The /V value is built from the display list index, the 2x choice and the blit box
             // together; these cases pin the expected numbers for each combination.
             o.playdisplay = 3;
             o.play2x = 2;
         },
         "/V259"},
        {"DIBs, smoothed 2x, no blit acceleration",
         [](PlayerOptions& o) {
             o.playdisplay = 3;
             o.play2x = 2;
             o.playnodd = true;
         },
         "/V387"},
        {"no blit acceleration on automatic display", [](PlayerOptions& o) { o.playnodd = true; },
         "/V384"},
        {"interlaced 2x alone", [](PlayerOptions& o) { o.play2x = 1; }, "/V128"},
        {"track 3 off", [](PlayerOptions& o) { o.setPlaytrack(3, false); }, "/T123"},
        {"track 3 off and on again",
         [](PlayerOptions& o) {
             // Re-ticking the box restores the full mask, and the /T switch disappears again.
             o.setPlaytrack(3, false);
             o.setPlaytrack(3, true);
         },
         ""},
        {"every track off",
         [](PlayerOptions& o) {
             // Clearing all seven bits still writes the switch, as /T0, rather than leaving it
             // out.
             for (int t = 1; t <= 7; ++t)
                 o.setPlaytrack(t, false);
         },
         "/T0"},
        {"no pause, no skip", [](PlayerOptions& o) { o.playcont = 3; }, "/U3"},
        {"a negative frame time",
         [](PlayerOptions& o) {
             // A leading minus passes straight through into the /F switch.
             o.playframe = true;
             o.playframenum = "-6667";
         },
         "/F-6667"},
    };
    // A fresh PlayerOptions for each case keeps one case's changes from leaking into the next.
    for (const auto& c : cases) {
        PlayerOptions options;
        c.set(options);
        EXPECT_EQ(qv::PlayerSwitches(options), c.switches) << c.what;
    }
}

// The expected string fixes the order of every switch. A new switch must be placed in this
// sequence or the text changes. T63 is 127 with track 7's bit (64) cleared.
TEST(PlayerSwitches, EveryPieceInItsPlace) {
    PlayerOptions o;
    o.playloop = true;
    o.playloopnum = "2";
    o.playframe = true;
    o.playframenum = "12";
    o.playpreload = o.playsummary = o.playnodrop = true;
    o.playx = o.playy = o.playw = o.playh = true;
    o.playxnum = "1";
    o.playynum = "2";
    o.playwnum = "-3";
    o.playhnum = "4";
    o.playsoundonly = o.playdouble = true;
    o.playnotitle = 4;
    o.playnoclear = true;
    o.playnoremap = 2;
    o.playloadex = o.deltasonly = o.nopause = o.directsound = o.shownums = o.playnommx = true;
    o.playdisplay = 1;
    o.playuse = 4;
    o.setPlaytrack(7, false);
    o.playcont = 7;
    o.playyscale = 3;
    o.playsimulate = true;
    o.playsimulatenum = "300000";
    o.playextra = true;
    o.playextranum = "64";
    EXPECT_EQ(qv::PlayerSwitches(o),
              "/L2/F12/P/S/N/X1/Y2/W-3/H4/O/B/I4/C/R2/G/K/J/Z/Q/@/V1/D4/T63/U7/A3/M300000/E64");
}

// Track t is bit t-1 of the mask. Starting from all seven on, clearing tracks 1 and 7 leaves 127 -
// 1 - 64 = 62.
TEST(PlayerSwitches, TrackBoxesAreTheMaskBits) {
    PlayerOptions o;
    for (int t = 1; t <= 7; ++t)
        EXPECT_TRUE(o.playtrack(t)) << t;
    o.setPlaytrack(1, false);
    o.setPlaytrack(7, false);
    EXPECT_EQ(o.trackmask, 62);
    EXPECT_FALSE(o.playtrack(1));
    EXPECT_TRUE(o.playtrack(2));
    // Numbers beside the seven boxes neither read nor change a bit.
    o.setPlaytrack(0, false);
    o.setPlaytrack(8, true);
    EXPECT_EQ(o.trackmask, 62);
    EXPECT_FALSE(o.playtrack(8));
}

// A file inside the given directory is named bare, and a file elsewhere keeps its full path,
// quoted because of the blank. The blank after the name is kept even when there are no switches.
TEST(PlayerSwitches, PlayCommandEndsWithTheBlankBeforeTheSwitches) {
    PlayerOptions o;
    EXPECT_EQ(qv::PlayCommand(o, "C:\\V\\clip.qrv", "C:\\V"), "QuarvPly clip.qrv ");
    o.playloop = true;
    EXPECT_EQ(qv::PlayCommand(o, "D:\\My V\\a.qrv", "C:\\V"), "QuarvPly \"D:\\My V\\a.qrv\" /L");
}

// Default settings load as default options. The loaded values land on the same switches as the
// matching PlayerOptions fields; for example, Style becomes /I, DisabledControls becomes /U and
// Use becomes /D. The display, 2x and blit inputs give /V387 as in the switch test.
TEST(PlayerOptions, SettingsKeysReachTheSwitches) {
    qv::GlobalSettings settings;
    EXPECT_EQ(qv::LoadPlayerOptions(settings), PlayerOptions{});

    qv::QuarvPlay& s = settings.Play;
    s.Display = 3;
    s.DirectDrawOff = true;
    s.Tracks = 123;
    s.DisabledControls = 3;
    s.Style = 2;
    s.NoRemap = 1;
    s.YScale = 2;
    s.Use = 1;
    s.X = true;
    s.XNum = "10";
    s.Simulate = true;
    s.SimulateNum = "300000";
    s.MMXOff = true;
    settings.Play2x = 2;
    const PlayerOptions loaded = qv::LoadPlayerOptions(settings);
    EXPECT_EQ(qv::PlayerSwitches(loaded), "/X10/I2/R1/@/V387/D1/T123/U3/A2/M300000");

    // Everything goes back where it came from; 2x stays out of the file's section.
    qv::GlobalSettings back;
    // Storing into fresh settings writes the Play section exactly as it was set, while Play2x goes
    // to its own key.
    qv::StorePlayerOptions(loaded, back);
    EXPECT_EQ(back.Play, s);
    EXPECT_EQ(back.Play2x, 2);
}

// Round trip over every field, including the page index and a mask written directly rather than
// through setPlaytrack.
TEST(PlayerOptions, EveryOptionSurvivesClosingAndReopening) {
    PlayerOptions o;
    o.playloop = o.playframe = o.playpreload = o.playsummary = o.playnodrop = o.playnommx = true;
    o.playloopnum = "1";
    o.playframenum = "-6667";
    o.playdisplay = 4;
    o.playuse = 2;
    o.playx = o.playy = o.playw = o.playh = o.playdouble = o.playnodd = true;
    o.playxnum = "11";
    o.playynum = "12";
    o.playwnum = "13";
    o.playhnum = "14";
    o.playnoremap = 2;
    o.playyscale = 3;
    o.play2x = 1;
    o.directsound = o.playsoundonly = true;
    o.trackmask = 0x55;
    o.playnoclear = o.shownums = o.deltasonly = o.nopause = o.playloadex = true;
    o.playsimulate = o.playextra = true;
    o.playsimulatenum = "300000";
    o.playextranum = "9999999";
    o.playnotitle = 4;
    o.playcont = 7;
    o.playtab = 3;
    qv::GlobalSettings settings;
    qv::StorePlayerOptions(o, settings);
    EXPECT_EQ(qv::LoadPlayerOptions(settings), o);
}

// Each index outside its list's range loads as 0. The mask is not range-checked, so bit 7 (value
// 128) survives in 255.
TEST(PlayerOptions, IndexesTheListsDoNotHoldComeBackAsTheFirstEntry) {
    qv::GlobalSettings settings;
    settings.Play.Display = 5;
    settings.Play.DisabledControls = 8;
    settings.Play.CurrentTab = 4;
    settings.Play.Style = 200;
    settings.Play2x = 3;
    settings.Play.Tracks = 255; // a bit no box shows is kept, not dropped
    const PlayerOptions o = qv::LoadPlayerOptions(settings);
    EXPECT_EQ(o.playdisplay, 0);
    EXPECT_EQ(o.playcont, 0);
    EXPECT_EQ(o.playtab, 0);
    EXPECT_EQ(o.playnotitle, 0);
    EXPECT_EQ(o.play2x, 0);
    EXPECT_EQ(o.trackmask, 255);

    // A list with no entry selected is stored as its first entry.
    PlayerOptions none;
    // The value -1 stands for no selection in a list and is written as index 0.
    none.playuse = -1;
    qv::StorePlayerOptions(none, settings);
    EXPECT_EQ(settings.Play.Use, 0);
}

// The reset restores every default except the current page, and the track mask returns to all
// tracks on.
TEST(PlayerOptions, DefaultsKeepThePage) {
    PlayerOptions o;
    o.playtab = 2;
    o.playloop = true;
    o.playxnum = "5";
    o.play2x = 2;
    o.playcont = 4;
    o.setPlaytrack(2, false);
    qv::ResetPlayerOptions(o);
    PlayerOptions expected;
    expected.playtab = 2;
    EXPECT_EQ(o, expected);
    EXPECT_EQ(o.trackmask, qv::kAllTracks);
}

// Blanks around the number and one leading sign are accepted. Inner blanks, a second sign, a lone
// sign, a fraction and an empty or blank text are rejected. So is 99999999999, which is beyond a
// 32-bit int.
TEST(PlayerOptions, DecimalValue) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"15", 15},
        {" -6667 ", -6667},
        {"+15", 15},
        {"0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1 5", std::nullopt},
        {"+-5", std::nullopt},
        {"-", std::nullopt},
        {"15.5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::DecimalValue(c.text), c.value) << "'" << c.text << "'";
}

// Files in C:\V, and the history line a command run there leaves.
class PlayerTest : public EngineTest {
protected:
    // Of these files, the tests expect only a.qrv to play. The other .qrv files are too short,
    // have another header or are missing, and "My V" gives a directory with a blank.
    void SetUp() override {
        EngineTest::SetUp();
        c.write("V/a.qrv", std::string("QRV2") + std::string(100, '\0'));
        c.write("V/x.qrv", "RIFF....AVI ");
        c.write("V/short.qrv", "QRV");
        c.write("V/notes.txt", "text");
        c.write("My V/a b.qrv", "QRV2");
    }
    // The command lines echoed after the prompts, without the directory changes.
    std::vector<std::string> Commands() const {
        // Keeps the text after the first "> " on each history line. Prompts with nothing after
        // them and CD lines are skipped.
        std::vector<std::string> commands;
        for (const std::string& line : Lines()) {
            const std::size_t at = line.find("> ");
            if (at == std::string::npos || at + 2 == line.size()) continue;
            const std::string command = line.substr(at + 2);
            // An rfind starting at position 0 is a starts-with test.
            if (command.rfind("CD ", 0) != 0) commands.push_back(command);
        }
        return commands;
    }
};

// An empty name does nothing. Every other file that cannot be played is handed to the viewer, so
// exactly one command is logged. A played file also sets the command directory and enters the
// recent list lower-cased.
TEST_F(PlayerTest, PlayRunsTheTrueQuarverFilesAndViewsTheRest) {
    PlayerOptions options;
    options.playloop = true;
    struct Case {
        const char* file;
        qv::PlayOutcome outcome;
    } cases[] = {
        {"", qv::PlayOutcome::Nothing},
        {"C:\\V\\x.qrv", qv::PlayOutcome::ViewFile},
        {"C:\\V\\short.qrv", qv::PlayOutcome::ViewFile},
        {"C:\\V\\gone.qrv", qv::PlayOutcome::ViewFile},
        {"C:\\V\\notes.txt", qv::PlayOutcome::ViewFile},
        {"C:\\V\\a.qrv", qv::PlayOutcome::Played},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::PlayFile(engine, options, c.file, "C:\\V"), c.outcome) << c.file;
    EXPECT_EQ(Commands(), (std::vector<std::string>{"QuarvPly a.qrv /L"}));
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\V");
    EXPECT_EQ(engine.settings.RecentFiles, (qv::TextList{"c:\\v\\a.qrv"}));
}

// Entries that are not videos (notes.txt) are skipped but kept, and missing videos met before the
// played one are removed. The extension match ignores case, the command keeps the stored spelling,
// and entries after the played file, even missing ones, stay untouched.
TEST_F(PlayerTest, PlayLastSkipsOtherFilesAndDropsVanishedVideos) {
    engine.settings.RecentFiles = {"c:\\v\\notes.txt", "c:\\v\\gone.qrv", "c:\\v\\short.QRV",
                                   "c:\\v\\gone2.qrv"};
    // The first existing video is played whatever it holds, and the list keeps its order.
    EXPECT_TRUE(qv::PlayLast(engine, PlayerOptions{}, "C:\\V"));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"QuarvPly short.QRV"}));
    EXPECT_EQ(engine.settings.RecentFiles,
              (qv::TextList{"c:\\v\\notes.txt", "c:\\v\\short.QRV", "c:\\v\\gone2.qrv"}));
    EXPECT_TRUE(ui.errors.empty());
}

// With no playable video the missing one is still removed, the error is shown and no command runs.
TEST_F(PlayerTest, PlayLastWithoutAnyVideoLeft) {
    engine.settings.RecentFiles = {"c:\\v\\gone.qrv", "c:\\v\\notes.txt"};
    EXPECT_FALSE(qv::PlayLast(engine, PlayerOptions{}, "C:\\V"));
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"Sorry, no recent Quarver file found."}));
    EXPECT_EQ(engine.settings.RecentFiles, (qv::TextList{"c:\\v\\notes.txt"}));
    EXPECT_TRUE(Commands().empty());
}

// An empty name records no analysis. Otherwise QrvTune runs on the bare name, and the file is
// recorded and added to the recent list.
TEST_F(PlayerTest, AnalyzeRunsQrvTuneAndRemembersTheFile) {
    qv::AnalyzeFile(engine, "", "C:\\V");
    EXPECT_TRUE(ui.analysisFiles.empty());
    qv::AnalyzeFile(engine, "C:\\V\\a.qrv", "C:\\V");
    EXPECT_EQ(Commands(), (std::vector<std::string>{"QrvTune a.qrv"}));
    EXPECT_EQ(ui.analysisFiles.size(), 1u);
    EXPECT_EQ(engine.settings.RecentFiles, (qv::TextList{"c:\\v\\a.qrv"}));
}

// The rate is checked before the file: an empty file with an empty rate reports the rate error.
// Zero, "00" and fractions count as no rate, and no failure reaches the question.
TEST_F(PlayerTest, PermanentFrameRateChecksTheRateFirstThenTheFileThenAsks) {
    struct Case {
        const char* file;
        const char* rate;
        const char* error; // empty: the question comes
    } cases[] = {
        {"", "", "Error, a frame rate number must be entered."},
        {"", "   ", "Error, a frame rate number must be entered."},
        {"C:\\V\\a.qrv", "0", "Error, a frame rate number must be entered."},
        {"C:\\V\\a.qrv", " 00 ", "Error, a frame rate number must be entered."},
        {"C:\\V\\a.qrv", "1.5", "Error, a frame rate number must be entered."},
        {"", "15", "Error, no file is highlighted."},
        {"   ", "15", "Error, no file is highlighted."},
    };
    for (const auto& c : cases) {
        ui.errors.clear();
        EXPECT_FALSE(qv::ChangeFrameRatePermanently(engine, c.file, c.rate)) << c.rate;
        EXPECT_EQ(ui.errors, (std::vector<std::string>{c.error})) << c.file << " " << c.rate;
    }
    EXPECT_TRUE(ui.questions.empty());

    // Answering No to the confirmation returns false without running anything. The question
    // preselects button 1.
    ui.AnswerNo();
    EXPECT_FALSE(qv::ChangeFrameRatePermanently(engine, "C:\\V\\a.qrv", "15"));
    EXPECT_EQ(ui.log.back(),
              "AskYesNo: Are you sure you want to change the frame rate permanently? default 1");
    EXPECT_TRUE(Commands().empty());
}

// QuarvFR gets the bare file name, quoted if it holds a blank. The rate is trimmed but keeps its
// sign, as "+25" shows, and the command directory becomes the file's own.
TEST_F(PlayerTest, PermanentFrameRateRunsQuarvFRInTheFilesDirectory) {
    struct Case {
        const char* file;
        const char* rate;
        const char* command;
        const char* directory;
    } cases[] = {
        {"C:\\V\\a.qrv", "-6667", "QuarvFR a.qrv /f-6667", "C:\\V"},
        {"C:\\My V\\a b.qrv", " 15  ", "QuarvFR \"a b.qrv\" /f15", "C:\\My V"},
        {"D:\\a.qrv", "+25", "QuarvFR a.qrv /f+25", "D:\\"},
    };
    for (const auto& c : cases) {
        StartIn("C:\\");
        ui.AnswerYes();
        EXPECT_TRUE(qv::ChangeFrameRatePermanently(engine, c.file, c.rate));
        EXPECT_EQ(Commands(), (std::vector<std::string>{c.command})) << c.file;
        // The directory is compared case-insensitively with a trailing backslash added to both
        // sides, since "D:\" already ends in one.
        EXPECT_TRUE(plat::SameText(qv::AddBackslash(engine.settings.CommandDirectory),
                                   qv::AddBackslash(c.directory)))
            << engine.settings.CommandDirectory;
    }
}

} // namespace
