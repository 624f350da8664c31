#include "topwinfixture.h"

#include "analysis/qrvfixture.h"
#include "dialogs/self.h"
#include "engine/filemanager.h"
#include "engine/picker.h"
#include "engine/player.h"
#include "engine/textutil.h"
#include "player/clipmaker.h"
#include "tabs/Play.h"
#include "widgets/MaskEdit.h"
#include "widgets/Notebook.h"
#include "widgets/filepicker.h"
#include "widgets/text8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>
#include <sstream>
#include <vector>

using qv::DialogAnswer;
using qv::DialogLayer;

namespace {

constexpr int kPlayerTab = 3;
constexpr int kYes = 1;

// A Quarver file of three frames without sound, as the player tool reads it.
std::string Video() {
    std::string video = qrvfixture::QrvBytes(15, {4, 4, 4}) + std::string(12, 'f');
    qrvfixture::PutLe32(video, 28, 0);
    return video;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A player tab on a directory of its own holding a Quarver file, a file named like one that is
// not, and a text file.
class PlayerTabTest : public TopwinFixture {
protected:
    void SetUp() override {
        TopwinFixture::SetUp();
        work_.write("a.qrv", Video());
        work_.write("x.qrv", "RIFF not a Quarver file");
        work_.write("notes.txt", "text");
        dir = plat::ProgramPath(work_.path());
        config_.write("quarver/Quarver.INI",
                      "[QuarvMain]\r\nCurrentTab=" + std::to_string(startTab()) +
                          "\r\n[QuarvPlay]\r\nDirectory=" + dir + "\r\nFilename=a.qrv\r\n" +
                          extraSettings());
        open();
        if (startTab() == kPlayerTab) {
            form = qobject_cast<qv::Tplayform*>(window().CurrentTabForm());
            ASSERT_NE(form, nullptr);
        }
    }
    virtual int startTab() const { return kPlayerTab; }
    virtual std::string extraSettings() const { return {}; }

public:
    template <class T> T* control(const char* name) {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no control " << name;
        return found;
    }
    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }
    QComboBox* list(const char* name) { return control<QComboBox>(name); }
    qv::MaskEdit* field(const char* name) { return control<qv::MaskEdit>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    qv::FileList* playfile() { return control<qv::FileList>("playfile"); }

protected:
    void highlight(const std::string& name) {
        qv::FileList* list = playfile();
        list->SetItemIndex(qv::FindEntry(*list, name));
        list->Changed();
    }

    // Whether the history holds the echo of `command` run in `directory`.
    bool ran(const std::string& directory, const std::string& command) {
        for (const std::string& line : SplitLines(historyText()))
            if (line == directory + "> " + command) return true;
        return false;
    }
    bool ranAnything(const std::string& command) {
        return historyText().find(command) != std::string::npos;
    }

    std::vector<QString> shownMessages() const {
        std::vector<QString> messages;
        for (const qv::ShownDialog& shown : DialogLayer::shown())
            messages.push_back(shown.message);
        return messages;
    }

    testsupport::TempDir work_;
    std::string dir;
    qv::Tplayform* form = nullptr;
};

TEST_F(PlayerTabTest, ControlsBuildTheSwitches) {
    const struct {
        const char* what;
        std::function<void(PlayerTabTest&)> set;
        const char* switches;
    } cases[] = {
        {"defaults", [](PlayerTabTest&) {}, ""},
        {"loop for ever, frame rate 15",
         [](PlayerTabTest& t) {
             t.box("playloop")->click();
             t.box("playframe")->click();
             t.field("playframenum")->SetText(QStringLiteral("15"));
         },
         "/L/F15"},
        {"X ticked with an empty field", [](PlayerTabTest& t) { t.box("playx")->click(); }, ""},
        {"DIBs, smoothed 2x stretch",
         [](PlayerTabTest& t) {
             t.list("playdisplay")->setCurrentIndex(3);
             t.list("play2x")->setCurrentIndex(2);
         },
         "/V259"},
        {"the same without blit acceleration",
         [](PlayerTabTest& t) {
             t.list("playdisplay")->setCurrentIndex(3);
             t.list("play2x")->setCurrentIndex(2);
             t.box("playnodd")->click();
         },
         "/V387"},
        {"track 3 off", [](PlayerTabTest& t) { t.box("playtrack3")->click(); }, "/T123"},
        {"track 3 off and on again",
         [](PlayerTabTest& t) {
             t.box("playtrack3")->click();
             t.box("playtrack3")->click();
         },
         ""},
        {"no pause, no skip", [](PlayerTabTest& t) { t.list("playcont")->setCurrentIndex(3); },
         "/U3"},
        {"every page in order",
         [](PlayerTabTest& t) {
             t.box("shownums")->click();
             t.box("playsimulate")->click();
             t.field("playsimulatenum")->SetText(QStringLiteral("300000"));
             t.box("playy")->click();
             t.field("playynum")->SetText(QStringLiteral("20"));
             t.box("directsound")->click();
             t.list("playuse")->setCurrentIndex(2);
             t.list("playnotitle")->setCurrentIndex(4);
         },
         "/Y20/I4/Z/Q/D2/M300000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->SetOptions(qv::PlayerOptions{});
        c.set(*this);
        EXPECT_EQ(form->PlayerSwitches(), c.switches);
    }

    // With every option at its default the player gets the file and nothing else.
    const std::string log = work_.file("tools.log");
    testsupport::ScopedEnv logEnv("QUARVER_TOOL_LOG", log.c_str());
    form->SetOptions(qv::PlayerOptions{});
    highlight("a.qrv");
    button("playplay")->click();
    EXPECT_TRUE(ran(dir, "QuarvPly a.qrv")) << historyText();
    EXPECT_TRUE(waitFor([&] { return testsupport::exists(log); }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^QuarvPlW\\ta\\.qrv\\t/#\\d+\\n$"))
                    .match(QString::fromStdString(testsupport::readFile(log)))
                    .hasMatch())
        << testsupport::readFile(log);
    EXPECT_EQ(window().settings().RecentFiles.front(), plat::ToLower(dir + "\\a.qrv"));
}

TEST_F(PlayerTabTest, PlayTestsTheFileAndAnalyzeAndTheButtonsFollowTheHighlight) {
    highlight("x.qrv");
    EXPECT_TRUE(button("playplay")->isEnabled());
    button("playplay")->click();
    // Not a Quarver file inside: it is viewed as the file menu would, not played with switches.
    EXPECT_FALSE(ranAnything("QuarvPly x.qrv")) << historyText();
    EXPECT_TRUE(ran(dir, "QuarvPlW x.qrv")) << historyText();

    highlight("a.qrv");
    button("tune")->click();
    EXPECT_TRUE(ran(dir, "QrvTune a.qrv")) << historyText();

    playfile()->SetItemIndex(-1);
    playfile()->Changed();
    for (const char* name : {"playplay", "selfplay", "tune"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_TRUE(button("last")->isEnabled());
    const std::string before = historyText();
    button("playplay")->click();
    EXPECT_EQ(historyText(), before);
}

TEST_F(PlayerTabTest, PermanentFrameRate) {
    const QString rateMissing = QStringLiteral("Error, a frame rate number must be entered.");
    // The rate is checked first, so a missing file is not what is reported.
    playfile()->SetItemIndex(-1);
    playfile()->Changed();
    for (const char* rate : {"", "0", "00"}) {
        SCOPED_TRACE(rate);
        DialogLayer::reset();
        field("playframenum")->SetText(QLatin1String(rate));
        button("playperm")->click();
        EXPECT_EQ(shownMessages(), std::vector<QString>{rateMissing});
    }
    DialogLayer::reset();
    field("playframenum")->SetText(QStringLiteral("15"));
    button("playperm")->click();
    EXPECT_EQ(shownMessages(),
              std::vector<QString>{QStringLiteral("Error, no file is highlighted.")});

    // A negative rate is a frame time and reaches the tool as typed, in the file's directory.
    DialogLayer::reset();
    highlight("a.qrv");
    field("playframenum")->SetText(QStringLiteral("-6667"));
    DialogLayer::queueAnswer(DialogAnswer::Button(kYes));
    button("playperm")->click();
    ASSERT_EQ(shownMessages(), std::vector<QString>{QStringLiteral(
                                   "Are you sure you want to change the frame rate permanently?")});
    EXPECT_TRUE(ran(dir, "QuarvFR a.qrv /f-6667")) << historyText();
}

TEST_F(PlayerTabTest, PlayLastSkipsAndDropsWhatIsGone) {
    auto& recent = window().settings().RecentFiles;
    const std::string gone = plat::ToLower(dir + "\\gone.qrv");
    const std::string text = plat::ToLower(dir + "\\notes.txt");
    const std::string there = plat::ToLower(dir + "\\a.qrv");

    recent = {gone, text};
    button("last")->click();
    EXPECT_EQ(shownMessages(),
              std::vector<QString>{QStringLiteral("Sorry, no recent Quarver file found.")});
    EXPECT_EQ(recent, (qv::TextList{text}));

    // The first one there plays, from the list's directory, and the list keeps its order.
    DialogLayer::reset();
    recent = {text, gone, there, plat::ToLower(dir + "\\x.qrv")};
    button("last")->click();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(ran(dir, "QuarvPly a.qrv")) << historyText();
    EXPECT_EQ(recent, (qv::TextList{text, there, plat::ToLower(dir + "\\x.qrv")}));
}

TEST_F(PlayerTabTest, PagesMoveTheFocusOnlyWhenTheUserTurnsThem) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* pages = control<qv::Notebook>("playtab");
    const struct {
        int page;
        const char* first;
    } cases[] = {{1, "playx"}, {2, "directsound"}, {3, "playnoclear"}, {0, "playloop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        playfile()->setFocus();
        ASSERT_TRUE(pages->RequestPage(c.page));
        EXPECT_EQ(pages->currentIndex(), c.page);
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(c.first));
    }
    playfile()->setFocus();
    qv::PlayerOptions options = form->Options();
    options.playtab = 2;
    form->SetOptions(options);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), playfile());
}

TEST_F(PlayerTabTest, DefaultsAfterTheQuestionKeepThePageAndThePicker) {
    auto* pages = control<qv::Notebook>("playtab");
    pages->RequestPage(1);
    box("playloop")->click();
    field("playloopnum")->SetText(QStringLiteral("3"));
    list("playcont")->setCurrentIndex(5);
    list("play2x")->setCurrentIndex(1);
    box("playtrack2")->click();
    highlight("x.qrv");

    // "&No" changes nothing.
    DialogLayer::queueAnswer(DialogAnswer::Button(2));
    button("playdef")->click();
    EXPECT_EQ(form->TrackMask(), 125);
    EXPECT_TRUE(box("playloop")->isChecked());

    DialogLayer::queueAnswer(DialogAnswer::Button(kYes));
    button("playdef")->click();
    EXPECT_EQ(DialogLayer::shown().size(), 2u);
    EXPECT_EQ(form->TrackMask(), qv::kAllTracks);
    for (QCheckBox* check : form->findChildren<QCheckBox*>())
        EXPECT_EQ(check->isChecked(), check->objectName().startsWith(QLatin1String("playtrack")))
            << check->objectName().toStdString();
    for (QComboBox* choice : form->findChildren<QComboBox*>())
        if (!qobject_cast<qv::DriveBox*>(choice) && !qobject_cast<qv::FilterBox*>(choice)) {
            EXPECT_EQ(choice->currentIndex(), 0) << choice->objectName().toStdString();
        }
    for (qv::MaskEdit* number : form->findChildren<qv::MaskEdit*>())
        EXPECT_EQ(qv::TrimBlanks(qv::ToText8(number->Text())), "")
            << number->objectName().toStdString();
    EXPECT_EQ(form->PlayerSwitches(), "");
    // The page and the picker stay as they were.
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(form->HighlightedFile(), dir + "\\x.qrv");
}

TEST_F(PlayerTabTest, EscGoesBackToMain) {
    QTest::keyClick(box("playpreload"), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return window().maintab->currentIndex() == 0; }));
    EXPECT_EQ(qv::HelpTopic(), qv::kHelpTopicMainTab);
}

// Every key of the section goes into its control when the tab opens and back when it closes.
class PlayerSettingsTest : public PlayerTabTest {
protected:
    int startTab() const override { return 0; }
    std::string extraSettings() const override {
        return "Filter=2\r\nDisplay=4\r\nUse=3\r\nTracks=93\r\nDisabledControls=7\r\nYScale=2\r\n"
               "CurrentTab=2\r\nStyle=4\r\nNoRemap=1\r\nLoop=1\r\nLoopNum=12345\r\n"
               "FrameRate=1\r\nFrameRateNum=-6667\r\nPreload=1\r\nShowSummary=1\r\n"
               "NoFrameDrop=1\r\nX=1\r\nXNum=11111\r\nY=1\r\nYNum=22222\r\nW=1\r\nWNum=-3333\r\n"
               "H=1\r\nHNum=44444\r\nShowFrames=1\r\nDirectSound=1\r\nDirectDrawOff=1\r\n"
               "MMXOff=1\r\nSoundOnly=1\r\nDoubleBuffer=1\r\nNoClear=1\r\nLoadExtra=1\r\n"
               "NoPause=1\r\nDeltasOnly=1\r\nSimulate=1\r\nSimulateNum=3000000\r\nExtraMem=1\r\n"
               "ExtraMemNum=1234567\r\n";
    }
};

TEST_F(PlayerSettingsTest, EveryKeyComesBackAsItWasAndThe2xChoiceLastsTheRun) {
    const qv::QuarvPlay loaded = window().settings().Play;
    ASSERT_EQ(loaded.Tracks, 93);
    window().settings().Play2x = 2;

    window().SelectTab(kPlayerTab);
    form = qobject_cast<qv::Tplayform*>(window().CurrentTabForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(qv::HelpTopic(), 1078);
    EXPECT_EQ(control<qv::Notebook>("playtab")->currentIndex(), 2);
    EXPECT_EQ(control<qv::FilterBox>("playfilter")->currentIndex(), 2);
    EXPECT_EQ(list("play2x")->currentIndex(), 2);
    // 93 = tracks 1, 3, 4, 5 and 7.
    for (int track = 1; track <= 7; ++track) {
        const std::string name = "playtrack" + std::to_string(track);
        EXPECT_EQ(box(name.c_str())->isChecked(), track != 2 && track != 6) << name;
    }
    EXPECT_EQ(form->PlayerSwitches(), "/L12345/F-6667/P/S/N/X11111/Y22222/W-3333/H44444/O/B/I4/"
                                      "C/R1/G/K/J/Z/Q/@/V388/D3/T93/U7/A2/M3000000/E1234567");
    list("play2x")->setCurrentIndex(1);

    window().SelectTab(0);
    ASSERT_TRUE(waitFor([&] { return window().maintab->currentIndex() == 0; }));
    qv::QuarvPlay stored = window().settings().Play;
    EXPECT_EQ(stored.Filename, "a.qrv");
    EXPECT_EQ(stored, loaded);
    EXPECT_EQ(window().settings().Play2x, 1);
}

// The self-running executable maker opened from the tab.
class MakerTest : public PlayerTabTest {
protected:
    void SetUp() override {
        PlayerTabTest::SetUp();
        work_.write("other.exe", "MZ");
        form->RefreshFileLists();
        highlight("a.qrv");
    }
    // Runs `look` on the maker while it is open.
    void withMaker(const std::function<void(qv::Tselff&)>& look) {
        bool looked = false;
        DialogLayer::setInspector([&](QDialog* dialog) {
            auto* maker = qobject_cast<qv::Tselff*>(dialog);
            EXPECT_NE(maker, nullptr);
            if (maker) look(*maker);
            looked = true;
            return 0;
        });
        button("selfplay")->click();
        DialogLayer::setInspector({});
        EXPECT_TRUE(looked);
    }
    template <class T> static T* in(qv::Tselff& maker, const char* name) {
        T* found = maker.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no control " << name;
        return found;
    }
    std::string compileLine(const std::string& output, const std::string& switches,
                            const char* player = "QuarvPlW") {
        return "QrvCompi \"" + window().settings().ProgramDirectory + player + ".exe\" " + output +
               " \"" + switches + "\" \"a.qrv\"";
    }
};

TEST_F(MakerTest, OpensWithTheVideoAndTakesOverHelpReportsAndMenus) {
    box("playloop")->click();
    box("playpreload")->click();
    qv::FileManager* manager = qv::ProgramFileManager();
    ASSERT_NE(manager, nullptr);
    const qv::FilePicker tabPicker = manager->CurrentPicker();
    const plat::WindowHandle mainHandle = window().engine().NotifyWindow;

    withMaker([&](qv::Tselff& maker) {
        EXPECT_EQ(maker.windowTitle(), QStringLiteral("Compile Quarver Executable"));
        EXPECT_EQ(maker.size(), QSize(577, 249));
        const qv::OwnerRect main = qv::DialogOwnerRect();
        const int columns = in<QWidget>(maker, "outprompt")->width() +
                            in<QWidget>(maker, "outhelp")->width() +
                            in<QWidget>(maker, "inputbox")->width();
        EXPECT_EQ(maker.frameGeometry().left(), main.left + main.width - columns);
        EXPECT_EQ(maker.frameGeometry().top(), main.top + main.height +
                                                   in<QWidget>(maker, "outhelp")->height() -
                                                   maker.frameGeometry().height());
        EXPECT_EQ(in<QLineEdit>(maker, "sfiles")->text(), QStringLiteral("a.qrv"));
        EXPECT_EQ(in<QLineEdit>(maker, "pswitches")->text(), QStringLiteral("/L/P"));
        EXPECT_EQ(in<QLineEdit>(maker, "outtext")->text(), QStringLiteral("a.exe"));
        EXPECT_EQ(in<QLineEdit>(maker, "outtext")->selectedText(), QStringLiteral("a.exe"));
        EXPECT_TRUE(in<QRadioButton>(maker, "os1")->isChecked());
        EXPECT_EQ(in<qv::FileList>(maker, "outfile")->Directory(), dir);
        EXPECT_EQ(in<qv::FileList>(maker, "outfile")->Mask(), "*.exe");
        EXPECT_EQ(qv::HelpTopic(), 1111);
        EXPECT_EQ(manager->CurrentPicker().fileList, in<qv::FileList>(maker, "outfile"));
        EXPECT_NE(maker.Handle(), 0u);
        EXPECT_EQ(window().engine().NotifyWindow, maker.Handle());

        // A report to the maker reaches the main window, which refreshes the maker's list too.
        work_.write("new.exe", "MZ");
        work_.write("new.qrv", "QRV2");
        plat::ReportRecord record;
        record.text = "QrvCompi: new.exe made.";
        EXPECT_EQ(sendReport(maker.Handle(), record), 1);
        EXPECT_NE(historyText().find("  QrvCompi: new.exe made."), std::string::npos);
        auto* outfile = in<qv::FileList>(maker, "outfile");
        EXPECT_TRUE(waitFor([&] { return qv::FindEntry(*outfile, "new.exe") >= 0; }));
        maker.reject();
    });
    EXPECT_EQ(qv::HelpTopic(), 1078);
    EXPECT_EQ(window().engine().NotifyWindow, mainHandle);
    EXPECT_EQ(manager->CurrentPicker().fileList, tabPicker.fileList);
    EXPECT_EQ(manager->CurrentPicker().directoryList, tabPicker.directoryList);
    // The tab's list shows what was made meanwhile.
    EXPECT_GE(qv::FindEntry(*playfile(), "new.qrv"), 0);
}

TEST_F(MakerTest, CompileCommandsAndTheOutputField) {
    testsupport::TempDir other;
    const std::string otherDir = plat::ProgramPath(other.path());
    box("playloop")->click();
    box("playpreload")->click();
    withMaker([&](qv::Tselff& maker) {
        auto* outtext = in<QLineEdit>(maker, "outtext");
        auto* outfile = in<qv::FileList>(maker, "outfile");
        auto* outok = in<QPushButton>(maker, "outok");

        // Output beside the input: a bare name.
        outok->click();
        EXPECT_TRUE(ran(dir, compileLine("a.exe", "/L/P"))) << historyText();

        // Highlighting another executable takes its name; no highlight brings a.exe back.
        const int index = qv::FindEntry(*outfile, "other.exe");
        ASSERT_GE(index, 0);
        QTest::mouseClick(outfile->viewport(), Qt::LeftButton, {},
                          outfile->visualItemRect(outfile->item(index)).center());
        EXPECT_EQ(outtext->text(), QStringLiteral("other.exe"));
        outfile->SetItemIndex(-1);
        outfile->Changed();
        EXPECT_EQ(outtext->text(), QStringLiteral("a.exe"));

        // A typed name survives the list being read again after a tool has reported.
        outtext->setText(QStringLiteral("both.exe"));
        form->RefreshFileLists();
        EXPECT_EQ(outtext->text(), QStringLiteral("both.exe"));

        // Only blanks: "Co&mpile" is disabled.
        outtext->setText(QStringLiteral("   "));
        EXPECT_FALSE(outok->isEnabled());
        outtext->setText(QStringLiteral("a.exe"));
        EXPECT_TRUE(outok->isEnabled());

        // Output in another directory: the whole name, still run in the input's directory;
        // empty switches are still passed, as an empty pair of quotes.
        in<qv::DirectoryList>(maker, "outdir")->SetDirectory(otherDir);
        EXPECT_EQ(outtext->text(), QStringLiteral("a.exe"));
        in<QLineEdit>(maker, "pswitches")->setText(QStringLiteral("  "));
        in<QRadioButton>(maker, "os3")->click();
        EXPECT_EQ(maker.System(), qv::TargetSystem::MsDos);
        outok->click();
        EXPECT_TRUE(ran(dir, compileLine(otherDir + "\\a.exe", "", "QuarvPly"))) << historyText();
        EXPECT_TRUE(maker.isVisible()) << "the maker stays open after compiling";
        maker.reject();
    });
}

TEST_F(MakerTest, ListStartsThePlayerDirectly) {
    const std::string log = work_.file("tools.log");
    testsupport::ScopedEnv logEnv("QUARVER_TOOL_LOG", log.c_str());
    const struct {
        const char* button;
        std::string logged;
    } cases[] = {{"os3", "QuarvPly\t/&\t/?\n"}, {"os2", "QuarvPW6\t/?\n"}};
    withMaker([&](qv::Tselff& maker) {
        std::string expected;
        for (const auto& c : cases) {
            in<QRadioButton>(maker, c.button)->click();
            in<QPushButton>(maker, "List")->click();
            expected += c.logged;
            EXPECT_TRUE(waitFor([&] { return testsupport::readFile(log) == expected; }))
                << testsupport::readFile(log);
        }
        maker.reject();
    });
    // Not through the command engine: no command in the history.
    EXPECT_EQ(historyText().find("QuarvP"), std::string::npos) << historyText();
}

// The whole road: the maker runs the compile tool, and the program it makes plays the video it
// holds with the switches it was made with.
TEST_F(MakerTest, MadeProgramPlaysWhatItHolds) {
    // A clip the player can decode, in place of the frame-table fixture.
    playertest::ClipShape shape;
    shape.frames = 3;
    std::string error;
    ASSERT_TRUE(playertest::MakeClip(work_.file("a.qrv"), shape, error)) << error;
    box("playloop")->click();
    field("playloopnum")->SetText(QStringLiteral("2"));
    withMaker([&](qv::Tselff& maker) {
        in<QPushButton>(maker, "outok")->click();
        EXPECT_TRUE(waitFor([&] { return ranAnything("  QrvCompi: "); })) << historyText();
        maker.reject();
    });
    ASSERT_TRUE(testsupport::exists(work_.file("a.exe"))) << historyText();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(work_.file("a.exe")), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    const std::string played = program.readAllStandardOutput().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << played;
    // Twice through its three frames, as the switches it was made with say.
    EXPECT_NE(played.find("played a.qrv (attached), 6 frames in "), std::string::npos) << played;
}

} // namespace
