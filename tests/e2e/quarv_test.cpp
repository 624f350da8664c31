// The main job from end to end: the main window on a prepared settings file, F3 to the Quarv tab,
// "&Quarv" on a clip of a temporary directory; the real compressor runs, reports back,
// and the compressed file appears in the tab's file list.
#include "engine/picker.h"
#include "platform/paths.h"
#include "shell/topwin.h"
#include "support/testsupport.h"
#include "tabs/Quarv.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(QuarvEndToEnd, CompressTheHighlightedFileAndSeeTheResultInTheList) {
    testsupport::TempDir config;
    testsupport::TempDir work;
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    const std::string log = work.file("tools.log");
    testsupport::ScopedEnv toolLog("QUARVER_TOOL_LOG", log.c_str());
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 3",
                                       work.file("clip.avi")));
    work.write("zeta.avi", std::string(4096, 'z'));
    const std::string dir = plat::ProgramPath(work.path());
    config.write("quarver/Quarver.INI", "[QuarvMain]\r\nCurrentTab=0\r\n[Quarv]\r\nDirectory=" +
                                            dir + "\r\nFilename=clip.avi\r\n");

    const std::string savedDirectory = plat::GetCurrentDir();
    qv::Ttopwin window({});
    window.show();
    window.activateWindow();
    QTest::keyClick(window.windowHandle(), Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<qv::Tquarvform*>(window.CurrentTabForm()) != nullptr; }, 10000));
    auto* form = qobject_cast<qv::Tquarvform*>(window.CurrentTabForm());
    qv::FileListView& list = form->FileList();
    EXPECT_EQ(list.Directory(), dir);
    ASSERT_EQ(qv::HighlightedFile(list), dir + "\\clip.avi");

    bool refreshed = false;
    QObject::connect(&window, &qv::Ttopwin::fileListsRefreshed, [&] { refreshed = true; });
    form->findChild<QPushButton*>(QStringLiteral("quarvquarv"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 60000)) << "no report arrived";

    // The compressor got exactly the tab's command line, with the report switch the engine adds.
    const std::string logged = testsupport::readFile(log);
    EXPECT_EQ(logged.substr(0, logged.find("\t/#")),
              "QuarvC\tclip.avi\tclip.qrv\t/N240000/K20/V95/L0")
        << logged;
    // The new file stands in name order, the input still highlighted.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Entry(0), "clip.avi");
    EXPECT_EQ(list.Entry(1), "clip.qrv");
    EXPECT_EQ(list.Entry(2), "zeta.avi");
    EXPECT_EQ(qv::HighlightedFile(list), dir + "\\clip.avi");
    EXPECT_NE(window.engine().history.Text().find("QuarvC clip.avi clip.qrv /N240000/K20/V95/L0"),
              std::string::npos);
    window.close();
    // The command moved the working directory into the folder that goes away now.
    plat::SetCurrentDir(savedDirectory);
}

} // namespace
