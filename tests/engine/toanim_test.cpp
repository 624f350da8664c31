// The graphics processor tab without its form: the switch block of "&Convert", the output type
// menu and its proposals, the palette choices, the defaults and the settings the tab keeps.
#include "engine/toanim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/profilefixture.h"

namespace {

using qv::ToanimOptions;

TEST(Toanim, SwitchBlockFollowsTheControls) {
    struct Case {
        const char* what;
        std::function<void(ToanimOptions&)> set;
        const char* switches;
    } cases[] = {
        {"defaults", [](ToanimOptions&) {}, ""},
        {"true colour drops the ticked palette options and says /Z",
         [](ToanimOptions& o) {
             o.paletteSource = 2;
             o.toanimpalcol = true;
             o.toanimpalcolnum = "256";
             o.halftone = 1;
             o.toanimpalevery = true;
             o.toanimpaleverynum = "5";
         },
         "/Z"},
        {"palette file that stands for the input file",
         [](ToanimOptions& o) { o.paletteSource = 1; }, ""},
        {"palette file left blank",
         [](ToanimOptions& o) {
             o.paletteSource = 1;
             o.palname = "   ";
         },
         ""},
        {"a name that mentions the input file counts as none",
         [](ToanimOptions& o) {
             o.paletteSource = 1;
             o.palname = "C:\\Pal\\My Input File.bmp";
         },
         ""},
        {"palette file elsewhere, with a blank",
         [](ToanimOptions& o) {
             o.paletteSource = 1;
             o.palname = "C:\\Pal\\my pal.bmp";
         },
         "/&\"C:\\Pal\\my pal.bmp\""},
        {"palette file beside the inputs",
         [](ToanimOptions& o) {
             o.paletteSource = 1;
             o.palname = "c:\\work\\pal.bmp";
         },
         "/&pal.bmp"},
        {"a palette file is ignored unless its source is chosen",
         [](ToanimOptions& o) { o.palname = "C:\\Pal\\pal.bmp"; }, ""},
        {"overwrite, forced rate and start",
         [](ToanimOptions& o) {
             o.overwrite = true;
             o.toanimframe = true;
             o.toanimframenum = "12.5";
             o.toanimstart = true;
             o.toanimstartnum = "10";
         },
         "/O/F12.5/S10"},
        {"halftone always", [](ToanimOptions& o) { o.halftone = 1; }, "/T1"},
        {"ticked with a blank field, and a field without its tick",
         [](ToanimOptions& o) {
             o.toanimend = true;
             o.toanimendnum = "     ";
             o.toanimw = false;
             o.toanimwnum = "320";
         },
         ""},
        {"every option, in the tool's order",
         [](ToanimOptions& o) {
             o.paletteSource = 1;
             o.palname = "C:\\Work\\pal.bmp";
             o.overwrite = true;
             o.toanimpalcol = o.toanimpalstart = o.toanimrot = o.toanimpalevery = true;
             o.toanimpalcolnum = "236";
             o.toanimpalstartnum = " 10 ";
             o.toanimrotnum = "16";
             o.toanimpaleverynum = "30";
             o.halftone = 2;
             o.palcontrol = 1;
             o.toanimwincol = 2;
             o.toanimframe = o.toanimadj = o.toanimstart = o.toanimend = true;
             o.toanimframenum = "-6667";
             o.toanimadjnum = "15";
             o.toanimstartnum = "1";
             o.toanimendnum = "99999";
             o.toanimx = o.toanimy = o.toanimw = o.toanimh = true;
             o.toanimxnum = "0";
             o.toanimynum = "8";
             o.toanimwnum = "320";
             o.toanimhnum = "200";
         },
         "/Q236/I10/$16/T2/P1/D2/U30/&pal.bmp/O/F-6667/A15/S1/E99999/X0/Y8/W320/H200"},
    };
    for (const Case& c : cases) {
        ToanimOptions options;
        c.set(options);
        EXPECT_EQ(qv::ToanimSwitches(options, "C:\\Work"), c.switches) << c.what;
    }
    EXPECT_EQ(qv::ToanimCommandLine("clip.avi clip.flc", ""), "ImgProc clip.avi clip.flc ");
    EXPECT_EQ(qv::ToanimCommandLine("clip.avi clip.bmp", "/O"), "ImgProc clip.avi clip.bmp /O");
}

TEST(Toanim, ProposalExtensionFollowsTheOutputType) {
    struct Case {
        int type;
        const char* file;
        const char* extension;
        const char* basedOnAfter; // from "C:\V\old.avi"
    } cases[] = {
        {0, "C:\\V\\clip.BMP", "BMP", "C:\\V\\old.avi"},
        {0, "C:\\V\\clip.gif", "gif", "C:\\V\\old.avi"},
        {0, "C:\\V\\clip.mov", "flc", "C:\\V\\old"},
        {0, "C:\\V\\clip", "flc", "C:\\V\\old"},
        {0, "C:\\V.new\\clip", "flc", "C:\\V\\old"},
        {0, "C:\\V\\clip.", "flc", "C:\\V\\old"},
        {0, "C:\\V\\clip.vi", "vi", "C:\\V\\old.avi"}, // part of "avi": passes as it stands
        {1, "C:\\V\\clip.bmp", "flc", "C:\\V\\old.avi"},
        {2, "C:\\V\\clip.mov", "avi", "C:\\V\\old.avi"},
        {4, "C:\\V\\clip.mov", "jpg", "C:\\V\\old.avi"},
        {8, "C:\\V\\clip.mov", "gif", "C:\\V\\old.avi"},
    };
    for (const auto& c : cases) {
        std::string basedOn = "C:\\V\\old.avi";
        EXPECT_EQ(qv::GraphicsProposalExtension(c.type, c.file, basedOn), c.extension)
            << c.type << " " << c.file;
        EXPECT_EQ(basedOn, c.basedOnAfter) << c.type << " " << c.file;
    }

    EXPECT_EQ(qv::GraphicsTypeExtension(6), "tif");
    EXPECT_EQ(qv::GraphicsTypeExtension(0, "kept"), "");
    EXPECT_EQ(qv::GraphicsTypeExtension(9, "kept"), "kept");
    EXPECT_EQ(qv::GraphicsTypeExtension(-1, "kept"), "kept");
}

TEST(Toanim, TypeChangeDropsTheBasedOnExtensionAndKeepsOverwrite) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"C:\\V\\next.avi", "C:\\V\\next"},
        {"C:\\V\\next.tar.avi", "C:\\V\\next.tar"},
        {"C:\\V\\next", "C:\\V\\next"},
        {"C:\\V.d\\next", "C:\\V.d\\next"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ToanimOptions options;
        options.overwrite = true;
        std::string basedOn = c.before;
        qv::SetGraphicsOutputType(options, basedOn, 3);
        EXPECT_EQ(basedOn, c.after);
        EXPECT_EQ(options.outputType, 3);
        EXPECT_TRUE(options.overwrite);
    }
}

TEST(Toanim, DefaultsKeepOnlyThePickerPlaces) {
    ToanimOptions options;
    options.toanimout = "D:\\Out\\next.bmp";
    options.toanimfilter = 4;
    options.toanimtab = 1;
    options.outputType = 3;
    options.overwrite = true;
    options.paletteSource = 1;
    options.palname = "C:\\Pal\\pal.bmp";
    options.toanimpalcol = true;
    options.toanimpalcolnum = "256";
    options.halftone = options.palcontrol = options.toanimwincol = 2;
    options.toanimh = true;
    options.toanimhnum = "200";
    std::string basedOn = "C:\\V\\next.avi";

    qv::ResetToanimDefaults(options, basedOn);

    ToanimOptions expected;
    expected.toanimfilter = 4;
    expected.toanimtab = 1;
    EXPECT_EQ(options, expected);
    EXPECT_EQ(options.palname, "The input file.");
    EXPECT_FALSE(options.overwrite);
    EXPECT_EQ(basedOn, "C:\\V\\next");
}

TEST(Toanim, PaletteChoices) {
    EXPECT_TRUE(qv::PaletteSourceView(0).dependentEnabled);
    EXPECT_FALSE(qv::PaletteSourceView(0).palnameShown);
    EXPECT_STREQ(qv::PaletteSourceView(0).buttonCaption,
                 "    Use/Create palette from the input file.");
    EXPECT_TRUE(qv::PaletteSourceView(1).palnameShown);
    EXPECT_EQ(qv::PaletteSourceView(1).buttonWidth, 70);
    EXPECT_FALSE(qv::PaletteSourceView(2).dependentEnabled);
    EXPECT_STREQ(qv::PaletteSourceView(7).entry, "palm0");

    EXPECT_EQ(qv::PaletteNameAfterEdit(" \t "), "The input file.");
    EXPECT_EQ(qv::PaletteNameAfterEdit("C:\\Pal\\a.bmp"), "C:\\Pal\\a.bmp");
    EXPECT_EQ(qv::PaletteDialogStartName("C:\\Work\\clip.avi", "C:\\Work"), "C:\\Work\\clip.avi");
    EXPECT_EQ(qv::PaletteDialogStartName("", "C:\\Work"), "C:\\Work\\untitled");
    EXPECT_EQ(qv::PaletteDialogStartName("", "C:\\"), "C:\\untitled");
    EXPECT_STREQ(qv::ToanimPageFocus(0), "paltype");
    EXPECT_STREQ(qv::ToanimPageFocus(1), "toanimstart");
}

class ToanimSettings : public qvtest::ProfileTest {};

// Every control lands in the key its tab names, comes back from it on the next start, and the
// palette file does not outlive the run.
TEST_F(ToanimSettings, EveryControlHasItsKey) {
    ToanimOptions o;
    o.toanimout = "out.flc";
    o.toanimfilter = 3;
    o.toanimtab = 1;
    o.outputType = 5;
    o.overwrite = true;
    o.paletteSource = 2;
    o.palname = "C:\\Pal\\pal.bmp";
    o.toanimpalcol = true;
    o.toanimpalcolnum = "11";
    o.toanimpalstartnum = "12";
    o.toanimrot = true;
    o.toanimrotnum = "13";
    o.toanimwincol = 1;
    o.halftone = 2;
    o.palcontrol = 0;
    o.toanimstart = true;
    o.toanimstartnum = "21";
    o.toanimendnum = "22";
    o.toanimframe = true;
    o.toanimframenum = "12.5";
    o.toanimadjnum = "15";
    o.toanimpalevery = true;
    o.toanimpaleverynum = "31";
    o.toanimx = true;
    o.toanimxnum = "41";
    o.toanimynum = "42";
    o.toanimw = true;
    o.toanimwnum = "43";
    o.toanimhnum = "44";

    qv::GlobalSettings settings = load();
    qv::StoreToanimOptions(o, settings);
    EXPECT_EQ(qv::LoadToanimOptions(settings), o);
    ASSERT_TRUE(qv::SaveSettings(settings));

    const std::pair<const char*, const char*> keys[] = {
        {"OutputName", "out.flc"},
        {"Filter", "3"},
        {"CurrentTab", "1"},
        {"OutputType", "5"},
        {"Overwrite", "1"},
        {"PaletteType", "2"},
        {"PaletteColors", "1"},
        {"PaletteColorsNum", "11"},
        {"PaletteStart", "0"},
        {"PaletteStartNum", "12"},
        {"PaletteRotate", "1"},
        {"PaletteRotateNum", "13"},
        {"WindowsColors", "1"},
        {"Halftone", "2"},
        {"PaletteControl", "0"},
        {"Start", "1"},
        {"StartNum", "21"},
        {"End", "0"},
        {"EndNum", "22"},
        {"FrameRate", "1"},
        {"FrameRateNum", "12.5"},
        {"AdjustFrameRate", "0"},
        {"AdjustFrameRateNum", "15"},
        {"PaletteEvery", "1"},
        {"PaletteEveryNum", "31"},
        {"XOffset", "1"},
        {"XOffsetNum", "41"},
        {"YOffset", "0"},
        {"YOffsetNum", "42"},
        {"Width", "1"},
        {"WidthNum", "43"},
        {"Height", "0"},
        {"HeightNum", "44"},
    };
    plat::IniFile file = stored();
    for (const auto& [key, value] : keys)
        EXPECT_EQ(file.ReadString("GraphicsProcessor", key, "missing"), value) << key;

    ToanimOptions next = qv::LoadToanimOptions(load());
    ToanimOptions expected = o;
    expected.palname = "The input file.";
    EXPECT_EQ(next, expected);
}

TEST_F(ToanimSettings, FirstStartAndDamagedChoices) {
    EXPECT_EQ(qv::LoadToanimOptions(load()), ToanimOptions{});

    put("[GraphicsProcessor]\nOutputType=9\nPaletteType=3\nHalftone=7\nPaletteControl=3\n"
        "WindowsColors=255\nCurrentTab=2\nFilter=19\n");
    EXPECT_EQ(qv::LoadToanimOptions(load()), ToanimOptions{});

    put("[GraphicsProcessor]\nOutputType=8\nPaletteType=2\nHalftone=2\nFilter=18\n");
    ToanimOptions last = qv::LoadToanimOptions(load());
    EXPECT_EQ(last.outputType, 8);
    EXPECT_EQ(last.paletteSource, 2);
    EXPECT_EQ(last.halftone, 2);
    EXPECT_EQ(last.toanimfilter, 18);
}

TEST(Toanim, PaletteFileKeptForTheRun) {
    qv::GlobalSettings settings;
    settings.GraphicsPaletteName = "  ";
    EXPECT_EQ(qv::LoadToanimOptions(settings).palname, "The input file.");
    settings.GraphicsPaletteName = "C:\\Pal\\pal.bmp";
    EXPECT_EQ(qv::LoadToanimOptions(settings).palname, "C:\\Pal\\pal.bmp");
}

} // namespace
