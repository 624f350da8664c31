// The sound processor tab: the command "&Convert" runs from the controls, the input type and the
// typed rate, the defaults and the values that survive a change of tab.
#include "tabs/Tosnd.h"
#include "toolformfixture.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class TosndTabTest : public ToolFormFixture<qv::Ttosndform> {
protected:
    void SetUp() override {
        ToolFormFixture::SetUp();
        engine.settings.Sound.Directory = "C:\\work";
    }
    qv::MaskEdit* number(const char* name) { return find<qv::MaskEdit>(name); }
    qv::RateCombo* rate() { return find<qv::RateCombo>("tosndrate"); }
    std::string output() { return edit("tosndout")->text().toStdString(); }
    // The user picks an entry of the rate list; its timer finishes the choice.
    void chooseRate(int index) {
        rate()->setCurrentIndex(index);
        emit rate()->activated(index);
        ASSERT_TRUE(rate()->timer()->isActive());
        finishRateTimer();
    }
    // Lets the rate list's timer fire (a generous limit instead of a fixed delay).
    void finishRateTimer() {
        for (int waited = 0; rate()->timer()->isActive() && waited < 10000; waited += 5)
            QTest::qWait(5);
        ASSERT_FALSE(rate()->timer()->isActive());
    }
    // The user types into the rate list and leaves it.
    void typeRate(const QString& text) {
        QApplication::setActiveWindow(&form());
        rate()->setFocus();
        rate()->setEditText(text);
        button("tosnddef")->setFocus();
        QApplication::processEvents();
    }
};

TEST_F(TosndTabTest, ProposalAndConvertEnabled) {
    files({"music.avi", "music.wav"});
    open();
    EXPECT_EQ(output(), "music.wav");
    EXPECT_TRUE(button("tosndtosnd")->isEnabled());
    highlight("tosndfile", {"music.wav"});
    EXPECT_EQ(output(), "New_music.wav");
    highlight("tosndfile", {});
    EXPECT_FALSE(button("tosndtosnd")->isEnabled());
    EXPECT_EQ(output(), "");
}

TEST_F(TosndTabTest, CommandFromTheControls) {
    files({"music.avi"});
    open();
    struct Row {
        int rate, bits, channels;
        bool over;
        int inputType;
        const char* command;
    };
    const Row rows[] = {
        {0, 0, 0, false, 0, "AudProc music.avi music.wav"},
        {3, 2, 1, false, 0, "AudProc music.avi music.wav /R44100/B16/C1"},
        {3, 2, 1, true, 0, "AudProc music.avi music.wav /O/R44100/B16/C1"},
        {1, 1, 2, false, 0, "AudProc music.avi music.wav /R11025/B8/C2"},
        {0, 0, 0, false, 4, "AudProc music.avi music.wav /Y4/D22050/K44"},
        {2, 0, 0, false, 1, "AudProc music.avi music.wav /R22050/Y1/D22050/K44"},
    };
    number("forcerate")->SetText("22050");
    number("skipbytes")->SetText("44");
    for (const Row& row : rows) {
        rate()->SetListOnly(row.rate);
        combo("tosndbits")->setCurrentIndex(row.bits);
        combo("tosndchannels")->setCurrentIndex(row.channels);
        check("tosndover")->setChecked(row.over);
        combo("inputtype")->setCurrentIndex(row.inputType);
        button("tosndtosnd")->click();
        EXPECT_EQ(lastCommand(), row.command);
    }

    // A ticked start and an unticked end give the start only; track and end when ticked.
    combo("inputtype")->setCurrentIndex(0);
    rate()->SetListOnly(0);
    check("tosndstart")->setChecked(true);
    number("tosndstartnum")->SetText("1000");
    number("tosndendnum")->SetText("2000");
    EXPECT_EQ(form().SwitchBlock(), "/S1000");
    check("tosndtrack")->setChecked(true);
    number("tosndtracknum")->SetText("2");
    check("tosndend")->setChecked(true);
    EXPECT_EQ(form().SwitchBlock(), "/T2/S1000/E2000");

    EXPECT_EQ(engine.settings.RecentFiles[0], "c:\\work\\music.wav");
    EXPECT_EQ(engine.settings.RecentFiles[1], "c:\\work\\music.avi");
}

TEST_F(TosndTabTest, InputTypeEnablesItsFields) {
    open();
    const char* fields[] = {"forcerate", "skipbytes", "fLabel", "sLabel"};
    for (const char* name : fields)
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    combo("inputtype")->setCurrentIndex(4);
    for (const char* name : fields)
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    number("forcerate")->SetText("22050");
    number("skipbytes")->SetText("44");
    EXPECT_EQ(form().SwitchBlock(), "/Y4/D22050/K44");
    // Back to the default type: the fields keep their values but count no more.
    combo("inputtype")->setCurrentIndex(0);
    for (const char* name : fields)
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(number("forcerate")->Text().trimmed(), "22050");
    EXPECT_EQ(form().SwitchBlock(), "");
}

TEST_F(TosndTabTest, TypedRate) {
    open();
    chooseRate(4);
    EXPECT_TRUE(rate()->isEditable());
    EXPECT_TRUE(rate()->Typed());
    EXPECT_EQ(rate()->currentText(), "");

    // What does not read as a rate goes back to copying the input's rate.
    for (const char* wrong : {"abc", "0", "  "}) {
        chooseRate(4);
        typeRate(wrong);
        EXPECT_FALSE(rate()->isEditable()) << wrong;
        EXPECT_EQ(rate()->currentIndex(), 0) << wrong;
        EXPECT_EQ(form().SwitchBlock(), "") << wrong;
    }

    chooseRate(4);
    typeRate(" 32000 ");
    EXPECT_TRUE(rate()->Typed());
    EXPECT_EQ(form().SwitchBlock(), "/R32000");

    // Another entry makes the list list-only again; a typed rate is not kept.
    chooseRate(2);
    EXPECT_FALSE(rate()->isEditable());
    EXPECT_EQ(form().SwitchBlock(), "/R22050");
    chooseRate(4);
    typeRate("32000");
    close();
    EXPECT_EQ(engine.settings.Sound.Rate, 0);
}

TEST_F(TosndTabTest, RememberedRateAboveTheListComesBackAsCopy) {
    for (int stored : {4, 7, 255}) {
        engine.settings.Sound.Rate = static_cast<uint8_t>(stored);
        open();
        EXPECT_EQ(rate()->currentIndex(), 0) << stored;
        EXPECT_FALSE(rate()->isEditable());
        close();
    }
    engine.settings.Sound.Rate = 3;
    open();
    EXPECT_EQ(rate()->currentIndex(), 3);
}

TEST_F(TosndTabTest, OneByOneBatchLinesCarryTheSwitches) {
    files({"a.avi", "b.avi"});
    open();
    check("tosndover")->setChecked(true);
    highlight("tosndfile", {"a.avi", "b.avi"});
    ui.Answer(qv::drSecond); // "&One by one"
    button("tosndtosnd")->click();
    ASSERT_EQ(ui.editedTexts.size(), 1u);
    EXPECT_EQ(ui.editedTexts[0].first, "C:\r\nCD C:\\work\r\n"
                                       "AudProc C:\\work\\a.avi C:\\work\\a.wav /O\r\n"
                                       "AudProc C:\\work\\b.avi C:\\work\\b.wav /O\r\n");
    // The editor was closed without saving: nothing runs.
    EXPECT_TRUE(engine.settings.RecentCommands.empty());
}

TEST_F(TosndTabTest, DefaultsAfterConfirmation) {
    files({"music.avi", "notes.txt"});
    engine.settings.Sound.Filter = 13; // "All files"
    engine.settings.Sound.CurrentTab = 1;
    open();
    EXPECT_EQ(list("tosndfile")->Count(), 2);
    chooseRate(4);
    typeRate("32000");
    combo("tosndbits")->setCurrentIndex(2);
    combo("tosndchannels")->setCurrentIndex(1);
    check("tosndover")->setChecked(true);
    combo("inputtype")->setCurrentIndex(3);
    number("forcerate")->SetText("8000");
    check("tosndend")->setChecked(true);
    number("tosndendnum")->SetText("99");
    edit("tosndout")->setText("D:\\Out\\x.wav");
    const qv::TosndOptions before = form().Options();

    ui.AnswerNo();
    button("tosnddef")->click();
    EXPECT_EQ(form().Options(), before);

    ui.AnswerYes();
    button("tosnddef")->click();
    finishRateTimer();
    qv::TosndOptions expected;
    expected.tosndtab = 1;
    expected.tosndout = "music.wav";
    EXPECT_EQ(form().Options(), expected);
    EXPECT_FALSE(rate()->isEditable());
    EXPECT_FALSE(find<QWidget>("forcerate")->isEnabled());
    // The filter is "Sound files" again and the list shows what its mask matches.
    EXPECT_EQ(combo("tosndfilter")->currentText(), "Sound files");
    EXPECT_EQ(list("tosndfile")->Count(), 1);
}

TEST_F(TosndTabTest, ValuesSurviveAChangeOfTab) {
    files({"a.wav", "b.avi"});
    open();
    highlight("tosndfile", {"b.avi"});
    rate()->SetListOnly(2);
    combo("tosndbits")->setCurrentIndex(1);
    combo("tosndchannels")->setCurrentIndex(2);
    check("tosndover")->setChecked(true);
    combo("inputtype")->setCurrentIndex(2);
    number("forcerate")->SetText("11025");
    number("skipbytes")->SetText("128");
    int n = 1;
    for (const char* box : {"tosndtrack", "tosndstart", "tosndend"})
        check(box)->setChecked(true);
    for (const char* field : {"tosndtracknum", "tosndstartnum", "tosndendnum"})
        number(field)->SetText(QString::number(n++ * 1000));
    qobject_cast<qv::Notebook*>(find<QWidget>("tosndtab"))->setCurrentIndex(1);
    const qv::TosndOptions before = form().Options();

    close();
    EXPECT_EQ(engine.settings.Sound.Filename, "b.avi");
    EXPECT_EQ(engine.settings.Sound.OutputName, "b.wav");
    EXPECT_EQ(engine.settings.Sound.InputType, 2);
    open();
    EXPECT_EQ(form().Options(), before);
    EXPECT_TRUE(find<QWidget>("forcerate")->isEnabled());
    EXPECT_EQ(list("tosndfile")->highlightedFile(), "C:\\work\\b.avi");
}

TEST_F(TosndTabTest, PageChangeMovesTheFocus) {
    engine.settings.Sound.CurrentTab = 1;
    open();
    auto* tab = qobject_cast<qv::Notebook*>(find<QWidget>("tosndtab"));
    EXPECT_EQ(tab->currentIndex(), 1);
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(tab->RequestPage(0));
    EXPECT_EQ(QApplication::focusWidget(), rate());
    ASSERT_TRUE(tab->RequestPage(1));
    EXPECT_EQ(QApplication::focusWidget(), check("tosndstart"));
}

} // namespace
