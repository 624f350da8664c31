// The graphics and sound processor tabs from end to end: the main window on a prepared settings
// file, F7 or F8 to the tab, "&Convert" on the highlighted clip of a temporary directory (made with
// the ffmpeg command); the real tool runs, reports back, and what it wrote appears in the tab's
// file list.
#include "engine/picker.h"
#include "platform/paths.h"
#include "shell/topwin.h"
#include "support/testsupport.h"
#include "tabs/Toanim.h"
#include "tabs/Tosnd.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Job {
    const char* what;
    Qt::Key key;                      // the F-key of the tab
    const char* section;              // its settings section, prepared with the work directory
    const char* settings;             // further keys of the section
    const char* input;                // the highlighted file
    const char* media;                // what the ffmpeg command makes it from
    const char* action;               // the action button
    const char* command;              // what the tool is told, without the report switch
    std::vector<std::string> written; // the files that must show up in the list
};

template <class Form> void RunJob(const Job& job) {
    SCOPED_TRACE(job.what);
    testsupport::TempDir config;
    testsupport::TempDir work;
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    const std::string log = work.file("tools.log");
    testsupport::ScopedEnv toolLog("QUARVER_TOOL_LOG", log.c_str());
    ASSERT_TRUE(testsupport::makeMedia(job.media, work.file(job.input)));
    const std::string dir = plat::ProgramPath(work.path());
    config.write("quarver/Quarver.INI", std::string("[QuarvMain]\r\nCurrentTab=0\r\n[") +
                                            job.section + "]\r\nDirectory=" + dir +
                                            "\r\nFilename=" + job.input + "\r\n" + job.settings);

    const std::string savedDirectory = plat::GetCurrentDir();
    {
        qv::Ttopwin window({});
        window.show();
        window.activateWindow();
        QTest::keyClick(window.windowHandle(), job.key);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<Form*>(window.CurrentTabForm()) != nullptr; }, 10000));
        auto* form = qobject_cast<Form*>(window.CurrentTabForm());
        qv::FileListView& list = *form->FileList();
        ASSERT_EQ(qv::HighlightedFile(list), dir + "\\" + job.input);

        bool refreshed = false;
        QObject::connect(&window, &qv::Ttopwin::fileListsRefreshed, [&] { refreshed = true; });
        form->template findChild<QPushButton*>(QLatin1String(job.action))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 60000)) << "no report arrived";

        const std::string logged = testsupport::readFile(log);
        EXPECT_EQ(logged.substr(0, logged.find("\t/#")), job.command) << logged;
        for (const std::string& name : job.written)
            EXPECT_GE(qv::FindEntry(list, name), 0) << name << "\n"
                                                    << window.engine().history.Text();
        EXPECT_EQ(qv::HighlightedFile(list), dir + "\\" + job.input);
        window.close();
    }
    // The command moved the working directory into the folder that goes away now.
    plat::SetCurrentDir(savedDirectory);
}

TEST(ProcessorTabsEndToEnd, GraphicsProcessorWritesANumberedSeriesOfPictures) {
    RunJob<qv::Ttoanimform>({"BMP series",
                             Qt::Key_F7,
                             "GraphicsProcessor",
                             "OutputType=3\r\n",
                             "clip.avi",
                             "-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 3 -c:v mjpeg",
                             "toanimtoanim",
                             "ImgProc\tclip.avi\tclip.bmp",
                             {"clip0001.bmp", "clip0002.bmp", "clip0003.bmp"}});
}

TEST(ProcessorTabsEndToEnd, SoundProcessorWritesAWaveFile) {
    RunJob<qv::Ttosndform>({"16-bit WAV",
                            Qt::Key_F8,
                            "SoundProcessor",
                            "Quality=2\r\n",
                            "music.avi",
                            "-f lavfi -i sine=sample_rate=11025:duration=1 -f lavfi -i "
                            "testsrc2=size=32x32:rate=10:duration=1 -c:a pcm_u8 -c:v mjpeg",
                            "tosndtosnd",
                            "AudProc\tmusic.avi\tmusic.wav\t/B16",
                            {"music.wav"}});
}

} // namespace
