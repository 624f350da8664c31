// The graphics and sound processor tabs in the main window with the real tools: the user turns to
// the tab, highlights a file and presses "&Convert"; the tool gets the command line, reports back,
// and what it wrote shows up in the tab's file list.
#include "engine/picker.h"
#include "engine/textutil.h"
#include "shell/filepicker.h"
#include "topwinfixture.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

class ProcessorTabsProgramTest : public TopwinFixture {
protected:
    void SetUp() override {
        TopwinFixture::SetUp();
        if (!testsupport::exists(testsupport::binDir() + "/ImgProc"))
            GTEST_SKIP() << "the tool stand-ins are not built";
    }

    // Opens the main window on the tools of the build, with the tab's picker saved in `work`.
    qv::Ttopwin& start(int tab) {
        qv::Ttopwin& w = open();
        w.settings().ProgramDirectory = qv::AddBackslash(plat::ProgramPath(testsupport::binDir()));
        w.settings().Graphics.Directory = programPath(work.path());
        w.settings().Sound.Directory = programPath(work.path());
        w.SelectTab(tab);
        return w;
    }

    qv::FileList* fileList(const char* name) { return formChild<qv::FileList>(name); }

    // Highlights one entry as the user would and presses the action button.
    void convert(const char* listName, const std::string& entry, const char* action) {
        qv::FileList* list = fileList(listName);
        ASSERT_NE(list, nullptr);
        const int index = qv::FindEntry(*list, entry);
        ASSERT_GE(index, 0) << entry;
        list->setFocus();
        list->SetItemIndex(index);
        list->Changed();
        QPushButton* button = formChild<QPushButton>(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }

    bool listShows(const char* listName, const std::vector<std::string>& names) {
        return waitFor([&] {
            qv::FileList* list = fileList(listName);
            if (!list) return false;
            for (const std::string& name : names)
                if (qv::FindEntry(*list, name) < 0) return false;
            return true;
        });
    }

    std::string logged() {
        waitFor([&] { return testsupport::readFile(log).find('\n') != std::string::npos; });
        return testsupport::readFile(log);
    }

    testsupport::TempDir work;
    std::string log = work.file("tools.log");
    testsupport::ScopedEnv logEnv{"QUARVER_TOOL_LOG", log.c_str()};
};

TEST_F(ProcessorTabsProgramTest, GraphicsProcessorWritesANumberedSeries) {
    // Three frames' worth of data: ImgProc cuts an unknown file into frames.
    work.write("clip.avi", std::string(40000, 'v'));
    qv::Ttopwin& w = start(5);
    ASSERT_NE(fileList("toanimfile"), nullptr);
    auto* bmps = w.CurrentTabForm()->findChild<QAction*>(QStringLiteral("obmp"));
    ASSERT_NE(bmps, nullptr);
    bmps->trigger();

    convert("toanimfile", "clip.avi", "toanimtoanim");
    const std::string line = logged();
    EXPECT_EQ(line.substr(0, line.find("\t/#")), "ImgProc\tclip.avi\tclip.bmp") << line;
    EXPECT_TRUE(listShows("toanimfile", {"clip0001.bmp", "clip0002.bmp", "clip0003.bmp"}))
        << w.engine().history.Text();
}

TEST_F(ProcessorTabsProgramTest, SoundProcessorWritesAWaveFile) {
    // AudProc reads a file that is no WAV as raw 8-bit mono sound.
    work.write("music.avi", std::string(11025, '\x80'));
    qv::Ttopwin& w = start(6);
    ASSERT_NE(fileList("tosndfile"), nullptr);
    formChild<QComboBox>("tosndbits")->setCurrentIndex(2);

    convert("tosndfile", "music.avi", "tosndtosnd");
    const std::string line = logged();
    EXPECT_EQ(line.substr(0, line.find("\t/#")), "AudProc\tmusic.avi\tmusic.wav\t/B16") << line;
    EXPECT_TRUE(listShows("tosndfile", {"music.wav"})) << w.engine().history.Text();
}

} // namespace
