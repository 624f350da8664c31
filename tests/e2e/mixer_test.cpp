// The mixer tab from end to end: the main window on a prepared settings file, F4 to the Mixer tab,
// "Mi&x" on a Quarver file made by the compressor and a tone made by ffmpeg; the real mixer runs,
// reports back, and the mixed file appears in the video list, its frames grown by the sound.
#include "engine/picker.h"
#include "platform/paths.h"
#include "shell/topwin.h"
#include "support/testsupport.h"
#include "tabs/Mix.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
        v |= uint32_t(uint8_t(bytes[at + k])) << (8 * k);
    return v;
}

TEST(MixerEndToEnd, MixASoundIntoTheHighlightedVideo) {
    testsupport::TempDir config;
    testsupport::TempDir work;
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    ASSERT_TRUE(testsupport::makeMedia("-f lavfi -i testsrc2=size=64x48:rate=10 -frames:v 10",
                                       work.file("clip.avi")));
    ASSERT_EQ(std::system(("cd '" + work.path() + "' && '" + testsupport::binDir() +
                           "/QuarvC' clip.avi clip.qrv >/dev/null")
                              .c_str()),
              0);
    ASSERT_TRUE(testsupport::makeMedia(
        "-f lavfi -i sine=frequency=440:sample_rate=11025:duration=1", work.file("tone.wav")));
    const std::string log = work.file("tools.log");
    testsupport::ScopedEnv toolLog("QUARVER_TOOL_LOG", log.c_str());
    const std::string dir = plat::ProgramPath(work.path());
    config.write("quarver/Quarver.INI",
                 "[QuarvMain]\r\nCurrentTab=0\r\n[QuarvMix]\r\nQuarvDirectory=" + dir +
                     "\r\nQuarvFilename=clip.qrv\r\nWaveDirectory=" + dir +
                     "\r\nWaveFilename=tone.wav\r\nTrack=3\r\n");

    const std::string savedDirectory = plat::GetCurrentDir();
    {
        qv::Ttopwin window({});
        window.show();
        window.activateWindow();
        QTest::keyClick(window.windowHandle(), Qt::Key_F4);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<qv::Tmixform*>(window.CurrentTabForm()) != nullptr; },
            10000));
        auto* form = qobject_cast<qv::Tmixform*>(window.CurrentTabForm());
        qv::FileListView& videos = form->VideoList();
        ASSERT_EQ(qv::HighlightedFile(videos), dir + "\\clip.qrv");
        ASSERT_EQ(qv::HighlightedFile(form->SoundList()), dir + "\\tone.wav");

        bool refreshed = false;
        QObject::connect(&window, &qv::Ttopwin::fileListsRefreshed, [&] { refreshed = true; });
        form->findChild<QPushButton*>(QStringLiteral("mixmix"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 60000)) << "no report arrived";

        const std::string logged = testsupport::readFile(log);
        EXPECT_EQ(logged.substr(0, logged.find("\t/#")),
                  "QuarvMix\tclip.qrv\ttone.wav\tMix_clip.qrv\t/M3")
            << logged;
        EXPECT_GE(qv::FindEntry(videos, "Mix_clip.qrv"), 0) << window.engine().history.Text();
        EXPECT_NE(window.engine().history.Text().find(
                      "QuarvMix: tone.wav mixed into clip.qrv, written to Mix_clip.qrv."),
                  std::string::npos)
            << window.engine().history.Text();
        window.close();
    }
    plat::SetCurrentDir(savedDirectory);

    // The mixed file: the same frames, each of the first ten grown by its tenth of a second of
    // sound, on track 3.
    const std::string video = testsupport::readFile(work.file("clip.qrv"));
    const std::string mixed = testsupport::readFile(work.file("Mix_clip.qrv"));
    ASSERT_GE(mixed.size(), 104u + 40);
    EXPECT_EQ(mixed.substr(0, 4), "QRV2");
    ASSERT_EQ(Le32(mixed, 12), 10u);
    EXPECT_EQ(Le32(mixed, 32), 3u);
    EXPECT_EQ(Le32(mixed, 36), 11025u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_GT(Le32(mixed, 104 + 4 * i), Le32(video, 104 + 4 * i) + 2000) << "frame " << i + 1;
}

} // namespace
