// The mixer tab: the QuarvMix command from both pickers and the three pages, the enabled rules,
// the sound source questions, Analyze and Perm., the defaults and the values that survive a change
// of tab.
#include "dialogfixture.h"
#include "engine/engine.h"
#include "engine/picker.h"
#include "platform/paths.h"
#include "shell/filemenus.h"
#include "support/testsupport.h"
#include "tabs/Mix.h"
#include "tests/engine/fakeui.h"
#include "topwinfixture.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/RateCombo.h"
#include "widgets/filepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

class MixTabTest : public DialogFixture {
public: // the table of ControlsOfThePagesGiveTheirSwitches reaches the helpers through a reference
    void SetUp() override {
        DialogFixture::SetUp();
        for (const char* name : {"V/clip.qrv", "V/other.qrv", "V/music.wav", "V/notes.txt",
                                 "Other dir/my music.wav", "PROG/readme.txt"})
            c.write(name, "x");
        plat::SetDriveMap({{'C', c.path()}});
        engine.settings.ProgramDirectory = "C:\\PROG\\";
        engine.settings.CommandDirectory = "C:\\V";
        QuarvMix().QuarvDirectory = "C:\\V";
        QuarvMix().QuarvFilename = "clip.qrv";
        QuarvMix().WaveDirectory = "C:\\V";
        QuarvMix().WaveFilename = "music.wav";
        menus = std::make_unique<qv::FileMenus>(engine, nullptr);
    }
    void TearDown() override {
        form_.reset();
        menus.reset();
        plat::SetDriveMap(plat::DriveMapFromEnvironment());
        DialogFixture::TearDown();
    }
    qv::QuarvMix& QuarvMix() { return engine.settings.Mix; }
    qv::Tmixform& open() {
        if (form_) form_->close();
        form_ = std::make_unique<qv::Tmixform>(engine);
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    qv::Tmixform& form() { return *form_; }
    template <typename T = QWidget> T* find(const char* name) {
        T* widget = form_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    qv::MaskEdit* edit(const char* name) { return find<qv::MaskEdit>(name); }
    QComboBox* combo(const char* name) { return find<QComboBox>(name); }
    QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
    qv::FileList* list(const char* name) { return find<qv::FileList>(name); }
    bool enabled(const char* name) { return find(name)->isEnabled(); }

    // Highlights exactly these entries of a list, the first one current, as the user would.
    void highlight(const char* listName, std::initializer_list<const char*> names) {
        qv::FileList* files = list(listName);
        for (int i = 0; i < files->Count(); ++i)
            files->SetSelected(i, false);
        bool first = true;
        for (const char* name : names) {
            const QList<QListWidgetItem*> found =
                files->findItems(QLatin1String(name), Qt::MatchFixedString);
            ASSERT_EQ(found.size(), 1) << name;
            const int row = files->row(found.front());
            if (first) files->SetItemIndex(row);
            files->SetSelected(row, true);
            first = false;
        }
        files->Changed();
    }
    // Presses "Mi&x" and gives the command line it ran (empty when none ran).
    std::string mix() {
        engine.settings.RecentCommands.clear();
        find<QPushButton>("mixmix")->click();
        const auto& recent = engine.settings.RecentCommands;
        return recent.empty() ? std::string() : recent.front();
    }
    void resetDefaults() {
        ui.AnswerYes();
        form_->mixdefClick();
    }

    testsupport::TempDir c;
    qvtest::FakeUI ui;
    qv::Engine engine{&ui};
    std::unique_ptr<qv::FileMenus> menus;
    std::unique_ptr<qv::Tmixform> form_;
};

TEST_F(MixTabTest, DefaultsMixTheVideoWithTheSoundIntoTheProposal) {
    open();
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QStringLiteral("Mix_clip.qrv"));
    EXPECT_EQ(mix(), "QuarvMix clip.qrv music.wav Mix_clip.qrv");
    EXPECT_TRUE(ui.questions.empty());
    // The video, the sound, the output, newest first.
    EXPECT_EQ(engine.settings.RecentFiles,
              (qv::TextList{"c:\\v\\mix_clip.qrv", "c:\\v\\music.wav", "c:\\v\\clip.qrv"}));
    EXPECT_EQ(QuarvMix().OutputBasedOn, "C:\\V\\Mix_clip.qrv");
}

TEST_F(MixTabTest, SoundFromAnotherDirectoryKeepsItsFullName) {
    QuarvMix().WaveDirectory = "C:\\Other dir";
    QuarvMix().WaveFilename = "my music.wav";
    open();
    EXPECT_EQ(mix(), "QuarvMix clip.qrv \"C:\\Other dir\\my music.wav\" Mix_clip.qrv");
    // The command runs in the video's directory, whatever picker was used last.
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\V");
}

TEST_F(MixTabTest, NumberedSoundFilesBecomeOneSequence) {
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "V/voice%02d.wav", i);
        c.write(name, "x");
    }
    QuarvMix().WaveFilename = "voice05.wav";
    open();
    const struct {
        int answer;
        const char* command; // "" for none
    } cases[] = {
        {qv::drFirst, "QuarvMix clip.qrv voice??.wav*1-12 Mix_clip.qrv"},
        {qv::drSecond, "QuarvMix clip.qrv voice05.wav Mix_clip.qrv"},
        {qv::drThird, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ui.questions.clear();
        ui.Answer(c.answer);
        EXPECT_EQ(mix(), c.command);
        EXPECT_EQ(ui.questions, std::vector<std::string>{
                                    "This file appears to be part of a sequence of files (1 to "
                                    "12).\r\nDo you want to treat the sequence as a single "
                                    "animation?"});
    }
}

TEST_F(MixTabTest, SeveralSoundFilesOnlyOfferAListFile) {
    c.write("V/speech.wav", "x");
    open();
    highlight("mixwavfile", {"music.wav", "speech.wav"});
    EXPECT_TRUE(enabled("mixmix"));
    const std::string question =
        "You have highlighted more than one file to process, which means that you must create a "
        "list file.  Do you want to ceate that list file now?";
    // "&No" does nothing at all.
    ui.AnswerNo();
    EXPECT_EQ(mix(), "");
    EXPECT_EQ(ui.questions, std::vector<std::string>{question});
    EXPECT_TRUE(ui.newLists.empty());
    // "&Yes" makes the list file, highlights it and mixes nothing yet.
    c.write("V/both.lst", "music.wav\r\nspeech.wav\r\n");
    ui.savedListName = "C:\\V\\both.lst";
    ui.AnswerYes();
    EXPECT_EQ(mix(), "");
    ASSERT_EQ(ui.newLists.size(), 1u);
    EXPECT_EQ(ui.newLists[0].second, (std::vector<std::string>{"music.wav", "speech.wav"}));
    EXPECT_EQ(list("mixwavfile")->highlightedFiles(), std::vector<std::string>{"C:\\V\\both.lst"});
    // The list file is the sound source of the next mix.
    ui.questions.clear();
    EXPECT_EQ(mix(), "QuarvMix clip.qrv both.lst Mix_clip.qrv");
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(MixTabTest, ButtonsFollowTheVideoAndTheSound) {
    open();
    EXPECT_TRUE(enabled("mixmix"));
    EXPECT_TRUE(enabled("mixtune"));
    // A video but no sound highlighted: only "&Analyze", and no output name.
    highlight("mixwavfile", {});
    EXPECT_FALSE(enabled("mixmix"));
    EXPECT_TRUE(enabled("mixtune"));
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QString());
    // The sound back: the proposal comes back too.
    highlight("mixwavfile", {"music.wav"});
    EXPECT_TRUE(enabled("mixmix"));
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QStringLiteral("Mix_clip.qrv"));
    // Another video: a proposal of its own.
    highlight("mixqrvfile", {"other.qrv"});
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QStringLiteral("Mix_other.qrv"));
    // No video at all (a directory without one).
    form().close();
    QuarvMix().QuarvDirectory = "C:\\Other dir";
    open();
    EXPECT_FALSE(enabled("mixmix"));
    EXPECT_FALSE(enabled("mixtune"));
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QString());
}

TEST_F(MixTabTest, ControlsOfThePagesGiveTheirSwitches) {
    open();
    resetDefaults();
    const std::string head = "QuarvMix clip.qrv music.wav Mix_clip.qrv";
    const struct {
        const char* what;
        std::function<void(MixTabTest&)> set;
        const char* switches;
    } cases[] = {
        {"Track 1", [](MixTabTest& t) { t.combo("mixtrack")->setCurrentIndex(0); }, ""},
        {"Track 3", [](MixTabTest& t) { t.combo("mixtrack")->setCurrentIndex(2); }, "/M3"},
        {"lossy and frame rate",
         [](MixTabTest& t) {
             t.find<QScrollBar>("mixlossy")->setValue(4);
             t.check("mixframerate")->setChecked(true);
             t.edit("mixframeratenum")->SetText(QStringLiteral("-66"));
             t.check("mixstart")->setChecked(true);
             t.edit("mixstartnum")->SetText(QStringLiteral("12"));
             t.check("mixloop")->setChecked(true);
             t.check("mixover")->setChecked(true);
         },
         "/L4/F-66/G12/P/O"},
        {"output info",
         [](MixTabTest& t) {
             t.combo("mixrate")->setCurrentIndex(3);
             t.combo("mixbits")->setCurrentIndex(1);
             t.combo("mixchannels")->setCurrentIndex(2);
         },
         "/R44100/B8/C2"},
        {"input times and track",
         [](MixTabTest& t) {
             t.check("mixintrack")->setChecked(true);
             t.edit("mixintracknum")->SetText(QStringLiteral("2"));
             t.check("mixstartm")->setChecked(true);
             t.edit("mixstartmnum")->SetText(QStringLiteral("500"));
             t.check("mixendm")->setChecked(true);
             t.edit("mixendmnum")->SetText(QStringLiteral("9000"));
         },
         "/T2/S500/E9000"},
        {"entry 0 with filled fields",
         [](MixTabTest& t) {
             t.combo("inputtype")->setCurrentIndex(0);
             t.edit("forcerate")->SetText(QStringLiteral("22050"));
             t.edit("skipbytes")->SetText(QStringLiteral("44"));
         },
         ""},
        {"forced type with fields",
         [](MixTabTest& t) {
             t.combo("inputtype")->setCurrentIndex(3);
             t.edit("forcerate")->SetText(QStringLiteral("22050"));
             t.edit("skipbytes")->SetText(QStringLiteral("44"));
         },
         "/Y3/D22050/K44"},
        {"forced type without fields",
         [](MixTabTest& t) { t.combo("inputtype")->setCurrentIndex(5); }, "/Y5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetDefaults();
        c.set(*this);
        // The command line's closing blank goes when no switch follows it.
        EXPECT_EQ(mix(), *c.switches ? head + " " + c.switches : head);
    }
    // The lossy label follows the bar.
    find<QScrollBar>("mixlossy")->setValue(7);
    EXPECT_EQ(find<QLabel>("mixlossylabel")->text(), QStringLiteral("Lossy (7):"));
}

TEST_F(MixTabTest, InputTypeEnablesItsFields) {
    open();
    for (int entry : {0, 1, 5, 0}) {
        combo("inputtype")->setCurrentIndex(entry);
        for (const char* name : {"forcerate", "skipbytes", "fLabel", "sLabel"})
            EXPECT_EQ(enabled(name), entry > 0) << name << " at entry " << entry;
    }
    // A stored forced type comes back with its fields usable.
    form().close();
    QuarvMix().Format = 2;
    open();
    EXPECT_TRUE(enabled("forcerate"));
}

TEST_F(MixTabTest, TypedRate) {
    open();
    resetDefaults();
    auto* rate = find<qv::RateCombo>("mixrate");
    find<qv::Notebook>("mixtab")->RequestPage(1);
    rate->setCurrentIndex(4);
    form().mixrateClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->isEditable(); }));
    EXPECT_EQ(rate->currentText(), QString());
    rate->setEditText(QStringLiteral("32000"));
    form().mixrateExit();
    EXPECT_EQ(mix(), "QuarvMix clip.qrv music.wav Mix_clip.qrv /R32000");
    // A typed rate is not kept.
    form().close();
    EXPECT_EQ(QuarvMix().Rate, 0);
    open();
    rate = find<qv::RateCombo>("mixrate");
    EXPECT_FALSE(rate->isEditable());
    EXPECT_EQ(rate->currentIndex(), 0);
    // What is no rate gives way to the first entry when the focus leaves.
    for (const char* typed : {"0", "fast", ""}) {
        rate->setCurrentIndex(4);
        form().mixrateClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rate->isEditable(); }));
        rate->setEditText(QLatin1String(typed));
        form().mixrateExit();
        EXPECT_EQ(rate->currentIndex(), 0) << typed;
        EXPECT_EQ(mix(), "QuarvMix clip.qrv music.wav Mix_clip.qrv") << typed;
    }
}

TEST_F(MixTabTest, SettingsSurviveAChangeOfTab) {
    open();
    combo("mixtrack")->setCurrentIndex(2);
    find<QScrollBar>("mixlossy")->setValue(3);
    check("mixloop")->setChecked(true);
    check("mixframerate")->setChecked(true);
    edit("mixframeratenum")->SetText(QStringLiteral("-12345"));
    combo("mixbits")->setCurrentIndex(2);
    combo("inputtype")->setCurrentIndex(4);
    edit("skipbytes")->SetText(QStringLiteral("1024"));
    check("mixendm")->setChecked(true);
    edit("mixendmnum")->SetText(QStringLiteral("1234567"));
    find<qv::Notebook>("mixtab")->RequestPage(2);
    highlight("mixqrvfile", {"other.qrv"});
    find<QLineEdit>("mixout")->setText(QStringLiteral("D:\\Out\\mine.qrv"));
    form().close();

    const qv::QuarvMix& s = QuarvMix();
    EXPECT_EQ(s.Track, 3); // the track number, not the list index
    EXPECT_EQ(s.Lossy, 3);
    EXPECT_TRUE(s.Loop);
    EXPECT_EQ(s.FrameRateNum, "-12345");
    EXPECT_EQ(s.Quality, 2);
    EXPECT_EQ(s.Format, 4);
    EXPECT_EQ(s.SkipIntoNum, "1024  "); // the field's text, its free places blank
    EXPECT_TRUE(s.InputEnd);
    EXPECT_EQ(s.InputEndNum, "1234567");
    EXPECT_EQ(s.CurrentTab, 2);
    EXPECT_EQ(s.QuarvFilename, "other.qrv");
    EXPECT_EQ(s.WaveFilename, "music.wav");
    EXPECT_EQ(s.OutputName, "D:\\Out\\mine.qrv");

    open();
    EXPECT_EQ(combo("mixtrack")->currentIndex(), 2);
    EXPECT_EQ(find<QScrollBar>("mixlossy")->value(), 3);
    EXPECT_EQ(edit("mixframeratenum")->Text(), QStringLiteral("-12345"));
    EXPECT_EQ(find<qv::Notebook>("mixtab")->currentIndex(), 2);
    EXPECT_EQ(list("mixqrvfile")->highlightedFile(), "C:\\V\\other.qrv");
    // The proposal keeps the directory the user typed.
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QStringLiteral("D:\\Out\\other.qrv"));
    EXPECT_EQ(
        mix(),
        "QuarvMix other.qrv music.wav D:\\Out\\other.qrv /L3/M3/F-12345/P/B16/E1234567/Y4/K1024");
}

TEST_F(MixTabTest, DefaultsResetTheOptionsButNotThePageOrThePickers) {
    open();
    combo("mixtrack")->setCurrentIndex(6);
    check("mixover")->setChecked(true);
    combo("inputtype")->setCurrentIndex(1);
    edit("forcerate")->SetText(QStringLiteral("8000"));
    find<qv::Notebook>("mixtab")->RequestPage(2);
    highlight("mixqrvfile", {"other.qrv"});
    find<QLineEdit>("mixout")->setText(QStringLiteral("typed.qrv"));
    // "&No" keeps everything.
    ui.AnswerNo();
    form().mixdefClick();
    EXPECT_EQ(combo("mixtrack")->currentIndex(), 6);
    resetDefaults();
    EXPECT_EQ(ui.questions.back(), "Reset all options to their default values?");
    EXPECT_EQ(combo("mixtrack")->currentIndex(), 0);
    EXPECT_FALSE(check("mixover")->isChecked());
    EXPECT_EQ(edit("forcerate")->Text().trimmed(), QString());
    EXPECT_FALSE(enabled("forcerate"));
    EXPECT_EQ(find<qv::Notebook>("mixtab")->currentIndex(), 2);
    EXPECT_EQ(list("mixqrvfile")->highlightedFile(), "C:\\V\\other.qrv");
    EXPECT_EQ(find<QLineEdit>("mixout")->text(), QStringLiteral("Mix_other.qrv"));
}

TEST_F(MixTabTest, PagesFocusTheirFirstControl) {
    open();
    auto* pages = find<qv::Notebook>("mixtab");
    const struct {
        int page;
        const char* focus;
    } cases[] = {{1, "mixrate"}, {2, "mixstartm"}, {0, "mixlossy"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(pages->RequestPage(c.page));
        EXPECT_EQ(pages->currentIndex(), c.page);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << c.focus;
        EXPECT_EQ(focus->objectName(), QLatin1String(c.focus));
    }
}

TEST_F(MixTabTest, AnalyzeAndPermActOnTheVideo) {
    open();
    engine.settings.RecentFiles.clear();
    find<QPushButton>("mixtune")->click();
    EXPECT_EQ(engine.settings.RecentCommands.front(), "QrvTune clip.qrv");
    EXPECT_EQ(engine.settings.RecentFiles, qv::TextList{"c:\\v\\clip.qrv"});

    // "Perm." takes the frame rate field whether its box is ticked or not.
    find<QPushButton>("mixperm")->click();
    EXPECT_EQ(ui.errors, std::vector<std::string>{"Error, a frame rate number must be entered."});
    edit("mixframeratenum")->SetText(QStringLiteral("15"));
    ui.AnswerYes();
    find<QPushButton>("mixperm")->click();
    EXPECT_EQ(engine.settings.RecentCommands.front(), "QuarvFR clip.qrv /f15");
}

TEST_F(MixTabTest, EnteringAPickerMakesItTheMenusPicker) {
    open();
    const qv::FilePicker& current = menus->manager().CurrentPicker();
    const auto* videoDir =
        static_cast<qv::DirectoryListView*>(find<qv::DirectoryList>("mixqrvdir"));
    const auto* soundDir =
        static_cast<qv::DirectoryListView*>(find<qv::DirectoryList>("mixwavdir"));
    list("mixqrvfile")->setFocus();
    EXPECT_EQ(current.fileList, &form().VideoList());
    // Moving the video picker's directory makes that directory list current.
    find<qv::DirectoryList>("mixqrvdir")->SetDirectory("C:\\Other dir");
    EXPECT_EQ(current.directoryList, videoDir);
    find("mixwavdir")->setFocus();
    EXPECT_EQ(current.directoryList, soundDir);
    // Each control on its own: the file list stays the video's until the sound list is entered.
    EXPECT_EQ(current.fileList, &form().VideoList());
    list("mixwavfile")->setFocus();
    EXPECT_EQ(current.fileList, &form().SoundList());
    list("mixqrvfile")->setFocus();
    EXPECT_EQ(current.fileList, &form().VideoList());
}

// The Main tab's frame-rate button lands on "Perm." of the Mixing page, whatever page the mixer
// showed last; an ordinary visit keeps the stored page.
class MixTabWindowTest : public TopwinFixture {};

TEST_F(MixTabWindowTest, FrameRateButtonOfTheMainTabFocusesPerm) {
    config_.write("quarver/Quarver.INI", "[QuarvMain]\nCurrentTab=0\n[QuarvMix]\nCurrentTab=2\n");
    qv::Ttopwin& w = open();
    formChild<QPushButton>("quarvfr")->click();
    ASSERT_TRUE(waitFor([&] { return w.maintab->currentIndex() == 2; }));
    EXPECT_EQ(w.CurrentTabForm()->windowTitle(), QStringLiteral("Mixer"));
    EXPECT_EQ(formChild<QTabWidget>("mixtab")->currentIndex(), 0);
    ASSERT_NE(w.focusWidget(), nullptr);
    EXPECT_EQ(w.focusWidget()->objectName(), QStringLiteral("mixperm"));
    EXPECT_EQ(qv::HelpTopic(), 1077);

    formChild<qv::Notebook>("mixtab")->RequestPage(1);
    formChild<QPushButton>("mixmain")->click();
    ASSERT_TRUE(waitFor([&] { return w.maintab->currentIndex() == 0; }));
    formChild<QPushButton>("mix")->click();
    ASSERT_TRUE(waitFor([&] { return w.maintab->currentIndex() == 2; }));
    EXPECT_EQ(formChild<QTabWidget>("mixtab")->currentIndex(), 1) << "the page left last";
    EXPECT_EQ(w.focusWidget()->objectName(), QStringLiteral("mixqrvfile"));
}

} // namespace
