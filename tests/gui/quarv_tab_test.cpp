// The compressor tab: its command line from the options of its five pages, the defaults, and the
// values that survive a change of tab.
#include "dialogfixture.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/testsupport.h"
#include "tabs/Quarv.h"
#include "tests/engine/fakeui.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

namespace {

class QuarvTabTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        savedDirectory_ = plat::GetCurrentDir();
        work.write("clip.avi", "video");
        work.write("a b.avi", "video");
        engine.settings.Quarv.Directory = directory();
        engine.settings.Quarv.Filename = "clip.avi";
        // No tools there: the command is recorded and its start fails quietly.
        engine.settings.ProgramDirectory = plat::ProgramPath(tools.path()) + "\\";
        engine.settings.CommandDirectory = directory();
        open();
    }
    void TearDown() override {
        form_.reset();
        // Running a command moved the working directory into this test's folder.
        plat::SetCurrentDir(savedDirectory_);
        DialogFixture::TearDown();
    }
    qv::Tquarvform& open() {
        if (form_) form_->close();
        form_ = std::make_unique<qv::Tquarvform>(engine);
        form_->show();
        return *form_;
    }
    qv::Tquarvform& form() { return *form_; }
    template <typename T = QWidget> T* find(const char* name) {
        T* widget = form_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    qv::MaskEdit* edit(const char* name) { return find<qv::MaskEdit>(name); }
    QComboBox* combo(const char* name) { return find<QComboBox>(name); }
    QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
    // Types into a masked field from its first place, as the user would after clearing it.
    void type(const char* name, const QString& text) {
        qv::MaskEdit* field = edit(name);
        field->SetText({});
        field->setFocus();
        field->setCursorPosition(0);
        QTest::keyClicks(field, text);
    }
    void resetDefaults() {
        ui.AnswerYes();
        form_->quarvdefClick();
    }

    std::string directory() const { return plat::ProgramPath(work.path()); }
    // Presses "&Quarv" and gives the command line it ran (empty when none ran).
    std::string quarv() {
        engine.settings.RecentCommands.clear();
        find<QPushButton>("quarvquarv")->click();
        const auto& recent = engine.settings.RecentCommands;
        return recent.empty() ? std::string() : recent.front();
    }

    testsupport::TempDir work;
    testsupport::TempDir tools;
    testsupport::ScopedEnv tmpdir{"TMPDIR", work.path().c_str()};
    qvtest::FakeUI ui;
    qv::Engine engine{&ui};
    std::unique_ptr<qv::Tquarvform> form_;
    std::string savedDirectory_;
};

TEST_F(QuarvTabTest, DefaultsGiveTheBasicSwitchBlock) {
    resetDefaults();
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K20/V95/L0 ");
    EXPECT_EQ(ui.questions, std::vector<std::string>{"Reset all options to their default values?"});
    // "&No" changes nothing.
    combo("quarvyscale")->setCurrentIndex(2);
    ui.AnswerNo();
    form().quarvdefClick();
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K20/V95/Z2/L0 ");
}

TEST_F(QuarvTabTest, CompressionTypeBoxesShowEveryEntryWhole) {
    for (const char* name : {"regcomptype", "keycomptype"}) {
        QComboBox* box = combo(name);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field.width())
                << name << ": " << box->itemText(i).toStdString();
        // Still beside its amount field, inside the page.
        EXPECT_LT(box->geometry().right(), edit(name[0] == 'r' ? "regedit" : "keyedit")->x());
    }
}

TEST_F(QuarvTabTest, SoundSwitches) {
    resetDefaults();
    combo("mixrate")->setCurrentIndex(2);
    combo("mixbits")->setCurrentIndex(2);
    combo("mixchannels")->setCurrentIndex(2);
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K20/V95/L0 /R22050/B16/C2");
    find<QScrollBar>("mixlossy")->setValue(7);
    EXPECT_EQ(find<QLabel>("mixlossylabel")->text(), QStringLiteral("Lossy (7):"));
    check("dosound")->setChecked(true);
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K20/V95/L-1 ");
    for (const char* name : {"mixlossy", "mixrate", "mixbits", "mixchannels", "tosndratelabel"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    check("dosound")->setChecked(false);
    EXPECT_TRUE(find("mixrate")->isEnabled());
}

TEST_F(QuarvTabTest, CompressionTypesAndTheirAmounts) {
    resetDefaults();
    const struct {
        int type;
        const char* typed; // nullptr: the remembered amount stays
        const char* n;
        bool fieldShown;
    } cases[] = {
        {2, "75", "/N-475", true},
        {1, "75", "/N-75", true},
        {4, nullptr, "/N0", false},
        {3, nullptr, "/N65", true},
        {0, "1234567", "/N1234567", true},
        // Each type remembers its own amount.
        {1, nullptr, "/N-75", true},
        {2, nullptr, "/N-475", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        combo("regcomptype")->setCurrentIndex(c.type);
        if (c.typed) type("regedit", QString::fromLatin1(c.typed));
        EXPECT_EQ(form().SwitchBlock().substr(0, form().SwitchBlock().find("/K")), c.n);
        EXPECT_EQ(edit("regedit")->isVisibleTo(&form()), c.fieldShown);
    }
    EXPECT_EQ(engine.settings.Quarv.NormalFramePerc, "75");
    EXPECT_EQ(edit("regedit")->editMask(), QStringLiteral("999\\ \\%"));
    combo("regcomptype")->setCurrentIndex(0);
    EXPECT_EQ(edit("regedit")->editMask(), QStringLiteral("99999999"));
}

TEST_F(QuarvTabTest, PaletteFile) {
    resetDefaults();
    QLineEdit* palname = find<QLineEdit>("palname");
    const struct {
        const char* text;
        const char* sw;
    } cases[] = {
        {"The input file.", ""},
        {"THE INPUT FILE.", ""},
        {"C:\\My Pal\\pal.bmp", "/&\"C:\\My Pal\\pal.bmp\""},
        {"D:\\pal.bmp", "/&D:\\pal.bmp"},
        {"C:\\input files\\pal.bmp", ""},
    };
    for (const auto& c : cases) {
        palname->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(form().SwitchBlock(), std::string("/N240000/K20/V95/L0 ") + c.sw) << c.text;
    }
    // An emptied field says "The input file." again.
    palname->setText(QStringLiteral("   "));
    EXPECT_EQ(palname->text(), QStringLiteral("The input file."));
}

TEST_F(QuarvTabTest, TypedRate) {
    resetDefaults();
    auto* rate = find<qv::RateCombo>("mixrate");
    auto* other = find<QWidget>("mixbits");
    form().activateWindow();
    const struct {
        const char* typed;
        const char* sw;
        int entry;
    } cases[] = {{"32000", "/R32000", -1}, {"abc", "", 0}};
    for (const auto& c : cases) {
        rate->setFocus();
        rate->setCurrentIndex(4);
        emit rate->activated(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rate->timer()->isActive(); }, 2000));
        ASSERT_TRUE(rate->isEditable() && rate->currentIndex() < 0);
        QTest::keyClicks(rate, QString::fromLatin1(c.typed));
        other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(rate->currentIndex(), c.entry) << c.typed;
        EXPECT_EQ(form().SwitchBlock(), std::string("/N240000/K20/V95/L0 ") + c.sw);
    }
    EXPECT_FALSE(rate->isEditable());
}

TEST_F(QuarvTabTest, SwitchOrderWithEveryOptionOn) {
    resetDefaults();
    combo("keycomptype")->setCurrentIndex(1);
    check("quarvkey")->setChecked(true);
    type("quarvkeynum", "12");
    combo("quarvyscale")->setCurrentIndex(1);
    engine.settings.Quarv.MixOriginal = true;
    engine.settings.Quarv.Overwrite = true;
    const struct {
        const char* box;
        const char* number;
        const char* typed;
    } numbers[] = {
        {"quarvring", nullptr, nullptr},
        {"quarvstart", "quarvstartnum", "5"},
        {"quarvend", "quarvendnum", "99"},
        {"quarvframe", "quarvframenum", "29.97"},
        {"quarvadj", "quarvadjnum", "15"},
        {"quarvx", "quarvxnum", "1"},
        {"quarvy", "quarvynum", "2"},
        {"quarvw", "quarvwnum", "320"},
        {"quarvh", "quarvhnum", "240"},
        {"quarvpalcol", "quarvpalcolnum", "236"},
        {"quarvrot", "quarvrotnum", "16"},
        {"quarvpalstart", "quarvpalstartnum", "10"},
        {"quarvpalevery", "quarvpaleverynum", "30"},
    };
    for (const auto& n : numbers) {
        check(n.box)->setChecked(true);
        if (n.number) type(n.number, QString::fromLatin1(n.typed));
    }
    combo("halftone")->setCurrentIndex(1);
    combo("palcontrol")->setCurrentIndex(2);
    combo("quarvwincol")->setCurrentIndex(2);
    combo("mixrate")->setCurrentIndex(3);
    combo("mixbits")->setCurrentIndex(1);
    combo("mixchannels")->setCurrentIndex(1);
    find<QScrollBar>("mixlossy")->setValue(9);
    find<QLineEdit>("palname")->setText(QStringLiteral("D:\\p.bmp"));
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K-90/V95/J12/Z1/M/G/S5/E99/F29.97/A15/X1/Y2/W320/"
                                    "H240/L9 /R44100/B8/C1/Q236/$16/I10/T1/P2/D2/U30/&D:\\p.bmp/O");
    // A ticked box with an empty number gives no switch.
    edit("quarvstartnum")->SetText({});
    EXPECT_EQ(form().SwitchBlock().find("/S"), std::string::npos);
}

TEST_F(QuarvTabTest, OutputTypeMenu) {
    resetDefaults();
    EXPECT_FALSE(form().mixorig->isEnabled());
    // The next proposal takes the new type's extension.
    engine.settings.Quarv.OutputBasedOn = "C:\\V\\clip.avi";
    form().SetOutputType(2);
    EXPECT_EQ(engine.settings.Quarv.OutputBasedOn, "C:\\V\\clip");
    form().outputTypes[3]->trigger();
    EXPECT_EQ(engine.settings.Quarv.OutputType, 3);
    EXPECT_TRUE(form().mixorig->isEnabled());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form().outputTypes[i]->isChecked(), i == 3);
    form().mixorig->trigger();
    form().overwrite->trigger();
    EXPECT_TRUE(engine.settings.Quarv.MixOriginal);
    EXPECT_TRUE(form().mixorig->isChecked());
    EXPECT_EQ(form().SwitchBlock(), "/N240000/K20/V95/M/L0 /O");
    form().overwrite->trigger();
    EXPECT_FALSE(engine.settings.Quarv.Overwrite);
    EXPECT_FALSE(form().overwrite->isChecked());
    const QStringList names = {"oorg", "oflic", "oavi", "obmp", "ojpg",
                               "otga", "otif",  "opcx", "ogif"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form().outputTypes[i]->objectName(), names[i]);
}

TEST_F(QuarvTabTest, DefaultsButtonResetsEveryOption) {
    combo("regcomptype")->setCurrentIndex(3);
    type("regedit", "12");
    check("quarvx")->setChecked(true);
    type("quarvxnum", "7");
    check("quarvring")->setChecked(true);
    find<QPlainTextEdit>("quarvframeinfo")->setPlainText(QStringLiteral("1 2 3 0"));
    find<QLineEdit>("palname")->setText(QStringLiteral("D:\\p.bmp"));
    engine.settings.Quarv.Overwrite = true;
    form().outputTypes[2]->trigger();
    resetDefaults();
    const qv::Quarv& s = engine.settings.Quarv;
    EXPECT_EQ(s.NormalErrorPerc, "65");
    EXPECT_EQ(s.NormalRate, "240000");
    EXPECT_EQ(s.KeyErrorPerc, "20");
    EXPECT_EQ(s.OutputType, 0);
    EXPECT_FALSE(s.Overwrite);
    EXPECT_EQ(combo("regcomptype")->currentIndex(), 0);
    EXPECT_EQ(combo("keycomptype")->currentIndex(), 3);
    EXPECT_EQ(edit("keyedit")->Text().trimmed(), QStringLiteral("20  %").trimmed());
    EXPECT_EQ(edit("regedit")->Text().trimmed(), QStringLiteral("240000"));
    EXPECT_EQ(edit("quarvxnum")->Text().trimmed(), QString());
    EXPECT_FALSE(check("quarvx")->isChecked());
    EXPECT_FALSE(check("quarvring")->isChecked());
    EXPECT_TRUE(find<QPlainTextEdit>("quarvframeinfo")->toPlainText().isEmpty());
    EXPECT_EQ(find<QLineEdit>("palname")->text(), QStringLiteral("The input file."));
    EXPECT_EQ(edit("autokey")->Text(), QStringLiteral("95  %"));
    combo("regcomptype")->setCurrentIndex(3);
    EXPECT_EQ(form().SwitchBlock().substr(0, 5), "/N65/");
}

TEST_F(QuarvTabTest, ValuesSurviveAChangeOfTab) {
    combo("regcomptype")->setCurrentIndex(2);
    type("regedit", "70");
    check("quarvkey")->setChecked(true);
    type("quarvkeynum", "30");
    check("quarvframe")->setChecked(true);
    type("quarvframenum", "12.5");
    combo("palcontrol")->setCurrentIndex(1);
    check("dosound")->setChecked(true);
    find<QScrollBar>("mixlossy")->setValue(4);
    combo("mixbits")->setCurrentIndex(1);
    find<QPlainTextEdit>("quarvframeinfo")
        ->setPlainText(QStringLiteral("50 60 300000 0\n1 2 3 1\n"));
    find<qv::Notebook>("quarvtab")->setCurrentIndex(3);
    form().outputTypes[4]->trigger();
    const std::string before = form().SwitchBlock();

    open();
    EXPECT_EQ(form().SwitchBlock(), before);
    EXPECT_EQ(combo("regcomptype")->currentIndex(), 2);
    EXPECT_EQ(edit("regedit")->Text().left(2), QStringLiteral("70"));
    EXPECT_EQ(find<qv::Notebook>("quarvtab")->currentIndex(), 3);
    EXPECT_EQ(find<QLabel>("mixlossylabel")->text(), QStringLiteral("Lossy (4):"));
    EXPECT_FALSE(find("mixbits")->isEnabled());
    EXPECT_TRUE(form().outputTypes[4]->isChecked());
    EXPECT_EQ(engine.settings.FrameSpecificLines,
              (std::vector<std::string>{"50 60 300000 0", "1 2 3 1"}));
    EXPECT_EQ(find<QPlainTextEdit>("quarvframeinfo")->toPlainText(),
              QStringLiteral("50 60 300000 0\n1 2 3 1"));
    EXPECT_EQ(engine.settings.Quarv.KeyFramesNum.substr(0, 2), "30");
}

TEST_F(QuarvTabTest, PageChangeMovesTheFocus) {
    auto* book = find<qv::Notebook>("quarvtab");
    form().activateWindow();
    const char* const first[] = {"regcomptype", "palname", "quarvstart", "dosound",
                                 "quarvframeinfo"};
    for (int page : {1, 2, 3, 4, 0}) {
        EXPECT_TRUE(book->RequestPage(page) || book->currentIndex() == page);
        EXPECT_EQ(book->currentIndex(), page);
        EXPECT_EQ(form().focusWidget(), find(first[page])) << page;
    }
}

TEST_F(QuarvTabTest, CtrlPageDownInTheExpertText) {
    auto* text = find<QPlainTextEdit>("quarvframeinfo");
    find<qv::Notebook>("quarvtab")->setCurrentIndex(4);
    text->setPlainText(QStringLiteral("1 2 3 0\n4 5 6 0\n7 8 9 1"));
    text->moveCursor(QTextCursor::Start);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().position(), text->toPlainText().size());
}

TEST_F(QuarvTabTest, CommandForTheHighlightedFile) {
    resetDefaults();
    EXPECT_EQ(find<QLineEdit>("quarvout")->text(), QStringLiteral("clip.qrv"));
    EXPECT_EQ(quarv(), "QuarvC clip.avi clip.qrv /N240000/K20/V95/L0");
    const std::string full = plat::ToLower(directory() + "\\clip.avi");
    ASSERT_GE(engine.settings.RecentFiles.size(), 2u);
    EXPECT_EQ(engine.settings.RecentFiles[0], plat::ToLower(directory() + "\\clip.qrv"));
    EXPECT_EQ(engine.settings.RecentFiles[1], full);

    // A name with a blank is quoted, and so is the output proposed from it.
    auto* list = find<QListWidget>("quarvfile");
    const int index = qv::FindEntry(form().FileList(), "a b.avi");
    list->clearSelection();
    form().FileList().SetItemIndex(index);
    form().FileList().Changed();
    EXPECT_EQ(quarv(), "QuarvC \"a b.avi\" \"a b.qrv\" /N240000/K20/V95/L0");

    // Nothing highlighted: no action and no output name.
    list->clearSelection();
    form().FileList().Changed();
    EXPECT_FALSE(find<QPushButton>("quarvquarv")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>("quarvout")->text().isEmpty());
}

TEST_F(QuarvTabTest, OutputTypeChangesTheProposal) {
    resetDefaults();
    auto* out = find<QLineEdit>("quarvout");
    EXPECT_EQ(out->text(), QStringLiteral("clip.qrv"));
    form().outputTypes[3]->trigger();
    EXPECT_EQ(out->text(), QStringLiteral("clip.bmp"));
    EXPECT_TRUE(form().mixorig->isEnabled());
    EXPECT_EQ(quarv(), "QuarvC clip.avi clip.bmp /N240000/K20/V95/L0");
    // A typed directory stays through a change of type.
    out->setText(QStringLiteral("D:\\Out\\clip.bmp"));
    form().outputTypes[1]->trigger();
    EXPECT_EQ(out->text(), QStringLiteral("D:\\Out\\clip.flc"));
}

TEST_F(QuarvTabTest, ExpertLinesGoToATemporaryFile) {
    resetDefaults();
    auto* expert = find<QPlainTextEdit>("quarvframeinfo");
    expert->setPlainText(QStringLiteral("  \n\t\n"));
    EXPECT_EQ(quarv(), "QuarvC clip.avi clip.qrv /N240000/K20/V95/L0");

    expert->setPlainText(QStringLiteral("50 60 300000 0\n70 80 200000 1"));
    const std::string line = quarv();
    const std::string start = "QuarvC clip.avi clip.qrv /N240000/K20/V95/L0 /@*";
    ASSERT_EQ(line.substr(0, start.size()), start);
    // The file lies in the list's directory here (the temporary directory of this test).
    const std::string name = line.substr(start.size());
    EXPECT_EQ(testsupport::readFile(work.file(name)), "50 60 300000 0\r\n70 80 200000 1\r\n");
}

TEST_F(QuarvTabTest, ExpertLinesDroppedWhenNoFileCanBeMade) {
    resetDefaults();
    const std::string gone = work.path() + "/gone";
    testsupport::ScopedEnv missing("TMPDIR", gone.c_str());
    find<QPlainTextEdit>("quarvframeinfo")->setPlainText(QStringLiteral("50 60 300000 0"));
    EXPECT_EQ(quarv(), "QuarvC clip.avi clip.qrv /N240000/K20/V95/L0");
}

TEST_F(QuarvTabTest, SequenceAndSeveralFiles) {
    for (const char* name : {"pic0003.bmp", "pic0004.bmp", "pic0005.bmp"})
        work.write(name, "picture");
    form().close();
    engine.settings.Quarv.Filename = "pic0004.bmp";
    open();
    resetDefaults();
    EXPECT_EQ(find<QLineEdit>("quarvout")->text(), QStringLiteral("pic0004.qrv"));
    ui.AnswerYes();
    EXPECT_EQ(quarv(), "QuarvC pic????.bmp*3-5 pic.qrv /N240000/K20/V95/L0");
    ui.AnswerCancel();
    EXPECT_EQ(quarv(), "");

    // Two highlighted files: the list file editor gets them; nothing runs now.
    form().FileList().SetSelected(qv::FindEntry(form().FileList(), "clip.avi"), true);
    ui.Answer(qv::drFirst);
    EXPECT_EQ(quarv(), "");
    ASSERT_EQ(ui.newLists.size(), 1u);
    EXPECT_EQ(ui.newLists[0].second, (std::vector<std::string>{"clip.avi", "pic0004.bmp"}));
}

} // namespace
