// The graphics processor tab: output names from the type menu, the palette choices on the page,
// the command "&Convert" runs, the defaults and the values that survive a change of tab.
#include "dialogs/dialoglayer.h"
#include "tabs/Toanim.h"
#include "toolformfixture.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

class ToanimTabTest : public ToolFormFixture<qv::Ttoanimform> {
protected:
    void SetUp() override {
        ToolFormFixture::SetUp();
        engine.settings.Graphics.Directory = "C:\\work";
    }
    qv::MaskEdit* number(const char* name) { return find<qv::MaskEdit>(name); }
    void typeMenu(int type) { form().outputTypes[type]->trigger(); }
    void paletteMenu(int source) { form().paletteSources[source]->trigger(); }
    std::string output() { return edit("toanimout")->text().toStdString(); }
};

TEST_F(ToanimTabTest, ProposalTakesTheTypeExtension) {
    engine.settings.Graphics.Filter = 18; // "All files *.*"
    files({"clip.BMP", "clip.mov", "clip", "take.vi", "next.avi"});
    open();
    // Output type 0 keeps an output type's extension as written (the proposal then clashes with
    // the input and takes the prefix), makes a Flic of anything else, and passes an extension
    // that is part of one of the listed ones.
    const struct {
        const char* file;
        const char* proposal;
    } sameFormat[] = {
        {"clip.BMP", "New_clip.BMP"},
        {"clip.mov", "clip.flc"},
        {"clip", "clip.flc"},
        {"take.vi", "New_take.vi"},
    };
    for (const auto& row : sameFormat) {
        highlight("toanimfile", {row.file});
        EXPECT_EQ(output(), row.proposal) << row.file;
    }

    // A type chosen from the menu proposes its own extension at once, even where the user kept
    // the proposal's directory; the overwrite tick stays as it was.
    highlight("toanimfile", {"next.avi"});
    EXPECT_EQ(output(), "New_next.avi");
    form().overwrite->trigger();
    const struct {
        int type;
        const char* proposal;
    } types[] = {{1, "next.flc"}, {3, "next.bmp"}, {8, "next.gif"}, {2, "New_next.avi"}};
    for (const auto& row : types) {
        typeMenu(row.type);
        EXPECT_EQ(output(), row.proposal) << row.type;
        EXPECT_EQ(engine.settings.Graphics.OutputType, row.type);
        for (int i = 0; i < qv::kGraphicsOutputTypeCount; ++i)
            EXPECT_EQ(form().outputTypes[i]->isChecked(), i == row.type) << row.type;
        EXPECT_TRUE(form().overwrite->isChecked());
        EXPECT_TRUE(engine.settings.Graphics.Overwrite);
    }
}

TEST_F(ToanimTabTest, NothingHighlightedDisablesConvert) {
    files({"clip.avi"});
    open();
    EXPECT_TRUE(button("toanimtoanim")->isEnabled());
    EXPECT_EQ(output(), "New_clip.avi");
    highlight("toanimfile", {});
    EXPECT_FALSE(button("toanimtoanim")->isEnabled());
    EXPECT_EQ(output(), "");
}

TEST_F(ToanimTabTest, TypeMenuCaptionsAndOpeners) {
    open();
    QStringList captions;
    for (QAction* item : form().typemenu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions,
              (QStringList{"Output as Input Format", "Output as a Flic", "Output as an AVI file",
                           "Output as BMPs", "Output as JPEGs", "Output as TGAs", "Output as TIFs",
                           "Output as PCXs", "Output as GIFs", "-", "Overwrite without asking?"}));
    // The group, the button and the field all open it.
    for (const char* opener : {"toanimoutgroup", "outtype", "toanimout"})
        EXPECT_EQ(find<QWidget>(opener)->contextMenuPolicy(), Qt::CustomContextMenu) << opener;
}

TEST_F(ToanimTabTest, PaletteSourceShapesThePalettePage) {
    open();
    const struct {
        int source;
        const char* caption;
        QSize size;
        bool palname;
        bool dependent;
    } rows[] = {
        {1, "Use/Create palette from:", {70, 36}, true, true},
        {2, "Process as true color - don't use palettes.", {206, 26}, false, false},
        {0, "    Use/Create palette from the input file.", {206, 26}, false, true},
    };
    for (const auto& row : rows) {
        paletteMenu(row.source);
        EXPECT_EQ(engine.settings.Graphics.PaletteType, row.source);
        EXPECT_EQ(button("paltype")->text(), row.caption);
        // At least the size given; it grows where the font needs more room for the caption.
        QPushButton* paltype = button("paltype");
        EXPECT_GE(paltype->width(), row.size.width()) << row.source;
        EXPECT_GE(paltype->height(), row.size.height()) << row.source;
        EXPECT_GE(paltype->height(), paltype->heightForWidth(paltype->width())) << row.source;
        EXPECT_EQ(!edit("palname")->isHidden(), row.palname) << row.source;
        EXPECT_EQ(!button("browsepal")->isHidden(), row.palname) << row.source;
        for (const char* name : {"toanimpalcol", "toanimpalcolnum", "toanimpalstart", "toanimrot",
                                 "toanimwincol", "wincollbl", "halftone", "halftonelbl",
                                 "palcontrol", "bit8lbl", "toanimpalevery", "toanimpaleverynum"})
            EXPECT_EQ(find<QWidget>(name)->isEnabled(), row.dependent) << name << row.source;
        for (int i = 0; i < qv::kPaletteSourceCount; ++i)
            EXPECT_EQ(form().paletteSources[i]->isChecked(), i == row.source);
    }
}

TEST_F(ToanimTabTest, SwitchesFromTheControls) {
    files({"clip.avi"});
    open();
    check("toanimpalcol")->setChecked(true);
    number("toanimpalcolnum")->SetText("256");
    combo("halftone")->setCurrentIndex(1);

    // True colour: the palette options drop out and /Z comes in.
    paletteMenu(2);
    EXPECT_EQ(form().SwitchBlock(), "/Z");
    paletteMenu(0);
    EXPECT_EQ(form().SwitchBlock(), "/Q256/T1");
    combo("halftone")->setCurrentIndex(0);

    // A palette file lying elsewhere is named in full; "The input file." names none.
    paletteMenu(1);
    EXPECT_EQ(form().SwitchBlock(), "/Q256");
    edit("palname")->setText("C:\\Pal\\my pal.bmp");
    EXPECT_EQ(form().SwitchBlock(), "/Q256/&\"C:\\Pal\\my pal.bmp\"");
    check("toanimpalcol")->setChecked(false);
    paletteMenu(0);

    form().overwrite->trigger();
    check("toanimframe")->setChecked(true);
    edit("toanimframenum")->setText("12.5");
    check("toanimstart")->setChecked(true);
    number("toanimstartnum")->SetText("10");
    // An unticked option leaves its number out.
    number("toanimendnum")->SetText("20");
    EXPECT_EQ(form().SwitchBlock(), "/O/F12.5/S10");
}

TEST_F(ToanimTabTest, ConvertRunsImgProcAndRemembersTheFiles) {
    files({"clip.avi"});
    open();
    typeMenu(3);
    check("toanimstart")->setChecked(true);
    number("toanimstartnum")->SetText("10");
    paletteMenu(1);
    edit("palname")->setText("C:\\Pal\\my pal.bmp");
    button("toanimtoanim")->click();
    EXPECT_EQ(lastCommand(), "ImgProc clip.avi clip.bmp /&\"C:\\Pal\\my pal.bmp\"/S10");
    ASSERT_GE(engine.settings.RecentFiles.size(), 2u);
    EXPECT_EQ(engine.settings.RecentFiles[0], "c:\\work\\clip.bmp");
    EXPECT_EQ(engine.settings.RecentFiles[1], "c:\\work\\clip.avi");
}

TEST_F(ToanimTabTest, NumberedSeriesBecomesOneSequence) {
    files({"pic0001.bmp", "pic0002.bmp", "pic0003.bmp"});
    open();
    typeMenu(4);
    highlight("toanimfile", {"pic0002.bmp"});
    EXPECT_EQ(output(), "pic0002.jpg");
    ui.AnswerYes();
    button("toanimtoanim")->click();
    EXPECT_EQ(ui.questions.back(), "This file appears to be part of a sequence of files (1 to "
                                   "3).\r\nDo you want to treat the sequence as a single "
                                   "animation?");
    EXPECT_EQ(lastCommand(), "ImgProc pic????.bmp*1-3 pic.jpg");
}

TEST_F(ToanimTabTest, SeveralFilesCancelledRunNothing) {
    files({"a.avi", "b.avi"});
    open();
    highlight("toanimfile", {"a.avi", "b.avi"});
    ui.AnswerCancel();
    button("toanimtoanim")->click();
    EXPECT_TRUE(engine.settings.RecentCommands.empty());
    EXPECT_TRUE(engine.settings.RecentFiles.empty());
}

TEST_F(ToanimTabTest, PaletteFileFromTheOpenDialog) {
    files({"clip.avi", "warm.bmp"});
    open();
    paletteMenu(1);
    // The dialog starts at the highlighted file.
    qv::DialogLayer::queueAnswer(qv::DialogAnswer::OpenFile("warm.bmp"));
    button("browsepal")->click();
    ASSERT_FALSE(qv::DialogLayer::shown().empty());
    EXPECT_EQ(qv::DialogLayer::shown().back().caption, "Use the palette from:");
    EXPECT_EQ(qv::DialogLayer::shown().back().text, "C:\\work\\clip.avi");
    EXPECT_EQ(edit("palname")->text(), "C:\\work\\warm.bmp");

    // Cancelled: the name stays.
    qv::DialogLayer::queueAnswer(qv::DialogAnswer::OpenFile({}));
    button("browsepal")->click();
    EXPECT_EQ(edit("palname")->text(), "C:\\work\\warm.bmp");

    // Emptied and left: "The input file." comes back.
    edit("palname")->setText("   ");
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit("palname"), &left);
    EXPECT_EQ(edit("palname")->text(), "The input file.");
}

TEST_F(ToanimTabTest, DefaultsAfterConfirmation) {
    files({"clip.avi"});
    engine.settings.Graphics.Filter = 1;
    engine.settings.Graphics.CurrentTab = 1;
    open();
    typeMenu(5);
    paletteMenu(1);
    form().overwrite->trigger();
    edit("palname")->setText("C:\\Pal\\warm.bmp");
    combo("palcontrol")->setCurrentIndex(2);
    check("toanimh")->setChecked(true);
    number("toanimhnum")->SetText("200");
    edit("toanimout")->setText("D:\\Out\\mine.tga");
    const qv::ToanimOptions before = form().Options();

    ui.AnswerNo();
    button("toanimdef")->click();
    EXPECT_EQ(ui.questions.back(), "Reset all options to their default values?");
    EXPECT_EQ(form().Options(), before);

    ui.AnswerYes();
    button("toanimdef")->click();
    // Everything as on a first start but the filter, the page and a fresh proposal.
    qv::ToanimOptions expected;
    expected.toanimfilter = 1;
    expected.toanimtab = 1;
    expected.toanimout = "New_clip.avi";
    EXPECT_EQ(form().Options(), expected);
    EXPECT_FALSE(form().overwrite->isChecked());
    EXPECT_TRUE(form().outputTypes[0]->isChecked());
    EXPECT_TRUE(form().paletteSources[0]->isChecked());
    EXPECT_EQ(qobject_cast<qv::Notebook*>(find<QWidget>("toanimtab"))->currentIndex(), 1);
}

TEST_F(ToanimTabTest, ValuesSurviveAChangeOfTab) {
    files({"a.avi", "b.avi"});
    open();
    highlight("toanimfile", {"b.avi"});
    typeMenu(7);
    paletteMenu(1);
    form().overwrite->trigger();
    edit("palname")->setText("C:\\Pal\\warm.bmp");
    combo("toanimwincol")->setCurrentIndex(2);
    combo("halftone")->setCurrentIndex(1);
    combo("palcontrol")->setCurrentIndex(2);
    const char* boxes[] = {"toanimpalcol", "toanimpalstart", "toanimrot", "toanimstart",
                           "toanimend",    "toanimpalevery", "toanimx",   "toanimy",
                           "toanimw",      "toanimh"};
    for (const char* box : boxes)
        check(box)->setChecked(true);
    int n = 1;
    for (const char* field :
         {"toanimpalcolnum", "toanimpalstartnum", "toanimrotnum", "toanimstartnum", "toanimendnum",
          "toanimpaleverynum", "toanimxnum", "toanimynum", "toanimwnum", "toanimhnum"})
        number(field)->SetText(QString::number(n++));
    check("toanimframe")->setChecked(true);
    edit("toanimframenum")->setText("12.5");
    check("toanimadj")->setChecked(true);
    edit("toanimadjnum")->setText("+15");
    qobject_cast<qv::Notebook*>(find<QWidget>("toanimtab"))->setCurrentIndex(1);
    const qv::ToanimOptions before = form().Options();
    const std::string switches = form().SwitchBlock();

    close();
    EXPECT_EQ(engine.settings.Graphics.Filename, "b.avi");
    EXPECT_EQ(engine.settings.Graphics.OutputName, "b.pcx");
    EXPECT_EQ(engine.settings.GraphicsPaletteName, "C:\\Pal\\warm.bmp");
    open();
    EXPECT_EQ(form().Options(), before);
    EXPECT_EQ(form().SwitchBlock(), switches);
    EXPECT_EQ(list("toanimfile")->highlightedFile(), "C:\\work\\b.avi");
    EXPECT_TRUE(form().outputTypes[7]->isChecked());
    EXPECT_TRUE(form().overwrite->isChecked());
    EXPECT_FALSE(edit("palname")->isHidden());
}

TEST_F(ToanimTabTest, PageChangeMovesTheFocus) {
    engine.settings.Graphics.CurrentTab = 1;
    open();
    auto* tab = qobject_cast<qv::Notebook*>(find<QWidget>("toanimtab"));
    EXPECT_EQ(tab->currentIndex(), 1);
    EXPECT_FALSE(check("toanimstart")->hasFocus());
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(tab->RequestPage(0));
    EXPECT_EQ(QApplication::focusWidget(), button("paltype"));
    ASSERT_TRUE(tab->RequestPage(1));
    EXPECT_EQ(QApplication::focusWidget(), check("toanimstart"));
}

} // namespace
