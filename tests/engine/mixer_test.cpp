// The mixer tab's rules: its switch block and command line, where its options are kept, and when
// its buttons work.
#include "engine/mixer.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/settings.h"
#include "tests/engine/enginefixture.h"

namespace {

using qv::MixerOptions;
using qvtest::EngineTest;

TEST(MixerSwitches, PiecesFollowTheirControls) {
    struct Case {
        const char* what;
        std::function<void(MixerOptions&)> set;
        const char* switches;
    } cases[] = {
        {"defaults", [](MixerOptions&) {}, ""},
        {"Track 1", [](MixerOptions& o) { o.mixtrack = 0; }, ""},
        {"Track 3", [](MixerOptions& o) { o.mixtrack = 2; }, "/M3"},
        {"lossy 9", [](MixerOptions& o) { o.mixlossy = 9; }, "/L9"},
        {"forced input with its fields",
         [](MixerOptions& o) {
             o.inputtype = 3;
             o.forcerate = "22050 ";
             o.skipbytes = " 44";
         },
         "/Y3/D22050/K44"},
        {"forced input with empty fields",
         [](MixerOptions& o) {
             o.inputtype = 5;
             o.forcerate = "      ";
         },
         "/Y5"},
        {"default input type with filled fields",
         [](MixerOptions& o) {
             o.forcerate = "22050";
             o.skipbytes = "44";
         },
         ""},
        {"rate entries", [](MixerOptions& o) { o.mixrate = 2; }, "/R22050"},
        {"a typed rate",
         [](MixerOptions& o) {
             o.mixrate = -1;
             o.mixratetext = " 32000 ";
         },
         "/R32000"},
        {"the typing entry itself", [](MixerOptions& o) { o.mixrate = 4; }, ""},
        {"a rate text under an entry",
         [](MixerOptions& o) {
             o.mixrate = 0;
             o.mixratetext = "32000";
         },
         ""},
        {"bits and channels",
         [](MixerOptions& o) {
             o.mixbits = 2;
             o.mixchannels = 1;
         },
         "/B16/C1"},
        {"frame rate ticked but blank",
         [](MixerOptions& o) {
             o.mixframerate = true;
             o.mixframeratenum = "      ";
         },
         ""},
    };
    for (const auto& c : cases) {
        MixerOptions options;
        c.set(options);
        EXPECT_EQ(qv::MixerSwitches(options), c.switches) << c.what;
    }
}

TEST(MixerSwitches, EveryPieceInItsPlace) {
    MixerOptions o;
    o.mixlossy = 4;
    o.mixtrack = 6;
    o.mixframerate = true;
    o.mixframeratenum = "-6667";
    o.mixstart = true;
    o.mixstartnum = "10";
    o.mixloop = o.mixover = true;
    o.mixrate = 3;
    o.mixbits = 1;
    o.mixchannels = 2;
    o.mixintrack = true;
    o.mixintracknum = "2";
    o.mixstartm = true;
    o.mixstartmnum = "500";
    o.mixendm = true;
    o.mixendmnum = "9000";
    o.inputtype = 1;
    o.forcerate = "8000";
    o.skipbytes = "100";
    EXPECT_EQ(qv::MixerSwitches(o),
              "/L4/M7/F-6667/G10/P/O/R44100/B8/C2/T2/S500/E9000/Y1/D8000/K100");
}

TEST(MixerCommand, FilesAsArgumentsOfTheVideoDirectory) {
    struct Case {
        const char* selection; // ProcessSelection's result for the sound list
        const char* soundDirectory;
        const char* output;
        const char* command;
    } cases[] = {
        {"music.wav", "C:\\V", "Mix_clip.qrv", "QuarvMix clip.qrv music.wav Mix_clip.qrv "},
        {" music.wav ", "c:\\v\\", "Mix_clip.qrv", "QuarvMix clip.qrv music.wav Mix_clip.qrv "},
        {"\"my music.wav\"", "D:\\Snd", "Mix_clip.qrv",
         "QuarvMix clip.qrv \"D:\\Snd\\my music.wav\" Mix_clip.qrv "},
        {"\"my music.wav\"", "C:\\V", "Mix_clip.qrv",
         "QuarvMix clip.qrv \"my music.wav\" Mix_clip.qrv "},
        {"voice??.wav*1-12", "C:\\V", "Mix_clip.qrv",
         "QuarvMix clip.qrv voice??.wav*1-12 Mix_clip.qrv "},
        {"voice??.wav*1-12", "D:\\Snd", "D:\\Out\\new.qrv",
         "QuarvMix clip.qrv D:\\Snd\\voice??.wav*1-12 D:\\Out\\new.qrv "},
        {"music.wav", "C:\\V", "", "QuarvMix clip.qrv music.wav  "},
    };
    for (const auto& c : cases) {
        MixerOptions options;
        options.mixout = c.output;
        const std::string sound = qv::MixSoundFile(c.selection, c.soundDirectory);
        EXPECT_EQ(qv::MixCommand(options, "C:\\V\\clip.qrv", "C:\\V", sound), c.command)
            << c.selection;
    }
    EXPECT_EQ(qv::MixSoundFile("   ", "C:\\V"), "");
}

TEST(MixerButtons, MixNeedsAVideoAndASound) {
    struct Case {
        bool video;
        int sounds;
        bool mix, analyze, propose;
    } cases[] = {
        {false, 0, false, false, false}, {false, 2, false, false, false},
        {true, 0, false, true, false},   {true, 1, true, true, true},
        {true, 3, true, true, true},
    };
    for (const auto& c : cases) {
        const qv::MixerButtons b = qv::MixerButtonState(c.video, c.sounds);
        EXPECT_EQ(b.mixmix, c.mix) << c.video << c.sounds;
        EXPECT_EQ(b.mixtune, c.analyze) << c.video << c.sounds;
        EXPECT_EQ(b.proposeOutput, c.propose) << c.video << c.sounds;
    }
}

TEST(MixerButtons, TypedRateStandsOnlyAsANumberAboveZero) {
    struct Case {
        const char* text;
        bool stands;
    } cases[] = {{"32000", true}, {" 8000 ", true}, {"-5", true},  {"0", false},
                 {"", false},     {"abc", false},   {"1.5", false}};
    for (const auto& c : cases)
        EXPECT_EQ(qv::IsTypedRate(c.text), c.stands) << c.text;
}

TEST(MixerOptions, TrackIsStoredAsTheTrackNumber) {
    qv::GlobalSettings settings;
    EXPECT_EQ(settings.Mix.Track, 1);
    EXPECT_EQ(qv::LoadMixerOptions(settings), MixerOptions{});

    MixerOptions o;
    o.mixtrack = 2;
    o.mixrate = -1; // a typed rate is not kept
    o.mixratetext = "32000";
    qv::StoreMixerOptions(o, settings);
    EXPECT_EQ(settings.Mix.Track, 3);
    EXPECT_EQ(settings.Mix.Rate, 0);
    const MixerOptions back = qv::LoadMixerOptions(settings);
    EXPECT_EQ(back.mixtrack, 2);
    EXPECT_EQ(back.mixrate, 0);
    EXPECT_EQ(back.mixratetext, "");

    // Out of the list's reach: "Track" 0 or 9, a lossy position beyond the bar.
    for (uint8_t track : {0, 8, 9}) {
        settings.Mix.Track = track;
        EXPECT_EQ(qv::LoadMixerOptions(settings).mixtrack, 0) << int{track};
    }
    settings.Mix.Lossy = 12;
    EXPECT_EQ(qv::LoadMixerOptions(settings).mixlossy, qv::kMixLossyMax);
}

TEST(MixerOptions, EveryOptionSurvivesClosingAndReopening) {
    MixerOptions o;
    o.mixout = "D:\\Out\\a long output name.qrv";
    o.mixtrack = 6;
    o.mixlossy = 9;
    o.mixframerate = o.mixstart = o.mixloop = o.mixover = true;
    o.mixframeratenum = "-6667";
    o.mixstartnum = "12";
    o.mixrate = 4;
    o.mixbits = 2;
    o.mixchannels = 1;
    o.inputtype = 5;
    o.forcerate = "44100";
    o.skipbytes = "1000";
    o.mixintrack = o.mixstartm = o.mixendm = true;
    o.mixintracknum = "3";
    o.mixstartmnum = "100";
    o.mixendmnum = "9999999";
    o.mixtab = 2;
    qv::GlobalSettings settings;
    qv::StoreMixerOptions(o, settings);
    EXPECT_EQ(settings.Mix.Format, 5);
    EXPECT_EQ(settings.Mix.SkipIntoNum, "1000");
    EXPECT_EQ(settings.Mix.OutputName, o.mixout);
    EXPECT_EQ(qv::LoadMixerOptions(settings), o);

    qv::ResetMixerOptions(o);
    MixerOptions expected;
    expected.mixtab = 2;
    EXPECT_EQ(o, expected);
}

class MixerTest : public EngineTest {
protected:
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        for (const std::string& line : Lines()) {
            const std::size_t at = line.find("> ");
            if (at == std::string::npos || at + 2 == line.size()) continue;
            const std::string command = line.substr(at + 2);
            if (command.rfind("CD ", 0) != 0) commands.push_back(command);
        }
        return commands;
    }
};

TEST_F(MixerTest, MixRunsInTheVideoDirectoryAndRemembersTheFiles) {
    c.mkdir("V");
    MixerOptions o;
    o.mixout = "Mix_clip.qrv";
    o.mixtrack = 2;
    EXPECT_TRUE(qv::RunMix(engine, o, "C:\\V\\clip.qrv", "C:\\V", "voice??.wav*1-12", "C:\\V",
                           "C:\\V\\voice05.wav"));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"QuarvMix clip.qrv voice??.wav*1-12 "
                                                    "Mix_clip.qrv /M3"}));
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\V");
    EXPECT_EQ(engine.settings.RecentFiles,
              (qv::TextList{"c:\\v\\mix_clip.qrv", "c:\\v\\voice05.wav", "c:\\v\\clip.qrv"}));
}

TEST_F(MixerTest, NothingRunsWithoutASoundArgumentOrRemembersAnEmptyOutput) {
    c.mkdir("V");
    // Several sound files: ProcessSelection made (or was refused) a list file and gave nothing.
    EXPECT_FALSE(qv::RunMix(engine, MixerOptions{}, "C:\\V\\clip.qrv", "C:\\V", "", "C:\\V",
                            "C:\\V\\a.wav"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(engine.settings.RecentFiles.empty());

    EXPECT_TRUE(qv::RunMix(engine, MixerOptions{}, "C:\\V\\clip.qrv", "C:\\V", "a.wav", "C:\\V",
                           "C:\\V\\a.wav"));
    EXPECT_EQ(engine.settings.RecentFiles, (qv::TextList{"c:\\v\\a.wav", "c:\\v\\clip.qrv"}));
}

} // namespace
