// The sound processor tab without its form: the switch block of "&Convert", the typed rate, the
// defaults and the settings the tab keeps.
#include "engine/tosnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/profilefixture.h"

namespace {

using qv::TosndOptions;

TEST(Tosnd, SwitchBlockFollowsTheControls) {
    struct Case {
        const char* what;
        std::function<void(TosndOptions&)> set;
        const char* switches;
    } cases[] = {
        {"defaults", [](TosndOptions&) {}, ""},
        {"44,100 hz, 16 bit, mono",
         [](TosndOptions& o) {
             o.tosndrate = 3;
             o.tosndbits = 2;
             o.tosndchannels = 1;
         },
         "/R44100/B16/C1"},
        {"overwrite comes first",
         [](TosndOptions& o) {
             o.tosndover = true;
             o.tosndrate = 3;
             o.tosndbits = 2;
             o.tosndchannels = 1;
         },
         "/O/R44100/B16/C1"},
        {"11,025 hz, 8 bit, stereo",
         [](TosndOptions& o) {
             o.tosndrate = 1;
             o.tosndbits = 1;
             o.tosndchannels = 2;
         },
         "/R11025/B8/C2"},
        {"forced 16 bit stereo input",
         [](TosndOptions& o) {
             o.inputtype = 4;
             o.forcerate = "22050";
             o.skipbytes = "44";
         },
         "/Y4/D22050/K44"},
        {"default input type drops the kept fields",
         [](TosndOptions& o) {
             o.forcerate = "22050";
             o.skipbytes = "44";
         },
         ""},
        {"forced input with empty fields",
         [](TosndOptions& o) {
             o.inputtype = 1;
             o.forcerate = "  ";
         },
         "/Y1"},
        {"start ticked, end not",
         [](TosndOptions& o) {
             o.tosndstart = true;
             o.tosndstartnum = "1000";
             o.tosndendnum = "5000";
         },
         "/S1000"},
        {"typed rate",
         [](TosndOptions& o) {
             o.tosndrate = qv::kTosndRateNoEntry;
             o.tosndratetext = " 32000 ";
         },
         "/R32000"},
        {"typed rate left blank", [](TosndOptions& o) { o.tosndrate = qv::kTosndRateNoEntry; }, ""},
        {"\"Let me enter a specific rate.\" with nothing typed",
         [](TosndOptions& o) { o.tosndrate = qv::kTosndRateTyped; }, ""},
        {"every option, in the tool's order",
         [](TosndOptions& o) {
             o.tosndover = true;
             o.tosndrate = 2;
             o.tosndbits = 1;
             o.tosndchannels = 2;
             o.tosndtrack = o.tosndstart = o.tosndend = true;
             o.tosndtracknum = "3";
             o.tosndstartnum = "10";
             o.tosndendnum = "20";
             o.inputtype = 2;
             o.forcerate = "11025";
             o.skipbytes = "100";
         },
         "/O/R22050/B8/C2/T3/S10/E20/Y2/D11025/K100"},
    };
    for (const Case& c : cases) {
        TosndOptions options;
        c.set(options);
        EXPECT_EQ(qv::TosndSwitches(options), c.switches) << c.what;
    }
    EXPECT_EQ(qv::TosndCommandLine("music.avi music.wav", qv::TosndSwitches(TosndOptions{})),
              "AudProc music.avi music.wav ");
}

TEST(Tosnd, TypedRateList) {
    struct Case {
        const char* typed;
        bool kept;
    } cases[] = {
        {"32000", true},      {" 8000 ", true},      {"+8000", true},       {"-5", true},
        {"abc", false},       {"0", false},          {"-0", false},         {"", false},
        {"   ", false},       {"12a", false},        {"1 2", false},        {"-", false},
        {"2147483647", true}, {"2147483648", false}, {"-2147483648", true}, {"99999999999", false},
    };
    for (const auto& c : cases) {
        TosndOptions options;
        options.tosndrate = qv::kTosndRateNoEntry;
        options.tosndratetext = c.typed;
        EXPECT_EQ(qv::TosndRateLeft(options), !c.kept) << '"' << c.typed << '"';
        EXPECT_EQ(options.tosndrate, c.kept ? qv::kTosndRateNoEntry : qv::kTosndRateCopy);
        EXPECT_EQ(options.tosndratetext, c.kept ? c.typed : "");
    }

    // Leaving the list while an entry is selected changes nothing.
    TosndOptions listed;
    listed.tosndrate = 2;
    listed.tosndratetext = "Output as 22,050 hz.";
    EXPECT_FALSE(qv::TosndRateLeft(listed));
    EXPECT_EQ(listed.tosndrate, 2);

    // Choosing "Let me enter a specific rate." opens an empty typed rate; other entries do not.
    TosndOptions chosen;
    chosen.tosndrate = qv::kTosndRateTyped;
    chosen.tosndratetext = "Let me enter a specific rate.";
    EXPECT_TRUE(qv::TosndRateChosen(chosen));
    EXPECT_EQ(chosen.tosndrate, qv::kTosndRateNoEntry);
    EXPECT_EQ(chosen.tosndratetext, "");
    EXPECT_FALSE(qv::TosndRateChosen(listed));
    EXPECT_EQ(listed.tosndrate, 2);
}

TEST(Tosnd, DefaultsKeepOnlyThePage) {
    TosndOptions options;
    options.tosndout = "D:\\Out\\song.wav";
    options.tosndfilter = 5;
    options.tosndtab = 1;
    options.tosndrate = qv::kTosndRateNoEntry;
    options.tosndratetext = "32000";
    options.tosndbits = options.tosndchannels = 2;
    options.tosndover = options.tosndtrack = options.tosndstart = options.tosndend = true;
    options.tosndtracknum = options.tosndstartnum = options.tosndendnum = "9";
    options.inputtype = 3;
    options.forcerate = "22050";
    options.skipbytes = "44";

    qv::ResetTosndDefaults(options);

    TosndOptions expected;
    expected.tosndtab = 1;
    EXPECT_EQ(options, expected);
    EXPECT_EQ(options.tosndfilter, 0);
    EXPECT_FALSE(qv::TosndInputFieldsEnabled(options.inputtype));
    EXPECT_STREQ(qv::kTosndFilters[0].caption, "Sound files");
    EXPECT_TRUE(qv::TosndInputFieldsEnabled(1));
    EXPECT_STREQ(qv::TosndPageFocus(0), "tosndrate");
    EXPECT_STREQ(qv::TosndPageFocus(1), "tosndstart");
}

class TosndSettings : public qvtest::ProfileTest {};

TEST_F(TosndSettings, EveryControlHasItsKey) {
    TosndOptions o;
    o.tosndout = "song.wav";
    o.tosndfilter = 13;
    o.tosndtab = 1;
    o.tosndrate = 2;
    o.tosndbits = 1;
    o.tosndchannels = 0;
    o.tosndover = true;
    o.inputtype = 4;
    o.forcerate = "22050";
    o.skipbytes = "44";
    o.tosndtrack = true;
    o.tosndtracknum = "3";
    o.tosndstartnum = "1000";
    o.tosndend = true;
    o.tosndendnum = "5000";

    qv::GlobalSettings settings = load();
    qv::StoreTosndOptions(o, settings.Sound);
    EXPECT_EQ(qv::LoadTosndOptions(settings.Sound), o);
    ASSERT_TRUE(qv::SaveSettings(settings));

    const std::pair<const char*, const char*> keys[] = {
        {"OutputName", "song.wav"},
        {"Filter", "13"},
        {"CurrentTab", "1"},
        {"Rate", "2"},
        {"Quality", "1"},
        {"Channels", "0"},
        {"Overwrite", "1"},
        {"InputType", "4"},
        {"ForceRate", "22050"},
        {"SkipBytes", "44"},
        {"Track", "1"},
        {"TrackNum", "3"},
        {"Start", "0"},
        {"StartNum", "1000"},
        {"End", "1"},
        {"EndNum", "5000"},
    };
    plat::IniFile file = stored();
    for (const auto& [key, value] : keys)
        EXPECT_EQ(file.ReadString("SoundProcessor", key, "missing"), value) << key;
    EXPECT_EQ(qv::LoadTosndOptions(load().Sound), o);
}

TEST_F(TosndSettings, RememberedRateAndDamagedChoices) {
    EXPECT_EQ(qv::LoadTosndOptions(load().Sound), TosndOptions{});

    struct Case {
        const char* stored;
        int rate;
    } rates[] = {{"3", 3}, {"4", 0}, {"255", 0}, {"-1", 0}};
    for (const auto& c : rates) {
        put(std::string("[SoundProcessor]\nRate=") + c.stored + "\n");
        EXPECT_EQ(qv::LoadTosndOptions(load().Sound).tosndrate, c.rate) << c.stored;
    }

    put("[SoundProcessor]\nQuality=3\nChannels=9\nInputType=5\nCurrentTab=2\nFilter=14\n");
    EXPECT_EQ(qv::LoadTosndOptions(load().Sound), TosndOptions{});

    // A typed rate is not kept: entry 0 is stored.
    qv::SoundProcessor section;
    TosndOptions typed;
    typed.tosndrate = qv::kTosndRateNoEntry;
    typed.tosndratetext = "32000";
    qv::StoreTosndOptions(typed, section);
    EXPECT_EQ(section.Rate, 0);
}

} // namespace
