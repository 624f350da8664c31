// The mixer tab in the real program: opened as the stored page, it proposes its output from the
// video and writes every option back at the end, the track number as the track number.
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text of one section of a settings file, its lines ended by "\n".
std::string Section(const std::string& ini, const std::string& name) {
    std::string text;
    bool inside = false;
    std::size_t start = 0;
    while (start < ini.size()) {
        std::size_t end = ini.find('\n', start);
        if (end == std::string::npos) end = ini.size();
        std::string line = ini.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        if (inside) text += line + "\n";
    }
    return text;
}

TEST(MixerProgramTest, StoredMixerPageProposesItsOutputAndKeepsItsOptions) {
    testsupport::TempDir config;
    testsupport::TempDir work;
    work.write("clip.qrv", "video");
    work.write("music.wav", "sound");
    const std::string dir = plat::ProgramPath(work.path());
    const std::string history = work.file("saved.txt");
    // The program opens on the mixer; the start-up batch then takes it to the Command tab, which
    // closes the mixer's form.
    work.write("job.qbt", "savehist " + plat::ProgramPath(history) + "\r\n");
    config.write("quarver/Quarver.INI",
                 "[QuarvMain]\r\nCurrentTab=2\r\n[QuarvMix]\r\nQuarvDirectory=" + dir +
                     "\r\nQuarvFilename=clip.qrv\r\nWaveDirectory=" + dir +
                     "\r\nWaveFilename=gone.wav\r\nOutputName=old.qrv\r\nTrack=3\r\nLossy=4\r\n"
                     "Format=2\r\nForceRate=8000\r\nCurrentTab=1\r\nQuality=2\r\n");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromStdString(testsupport::binDir() + "/quarver"),
                  {QString::fromStdString(work.file("job.qbt"))});
    ASSERT_TRUE(program.waitForStarted());
    // A generous safety limit; the batch takes well under a second.
    for (int waited = 0; waited < 60000 && !testsupport::exists(history); waited += 50) {
        if (program.state() == QProcess::NotRunning) break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(testsupport::exists(history)) << "the batch did not save the history";
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);

    const std::string mix =
        Section(testsupport::readFile(config.file("quarver/Quarver.INI")), "QuarvMix");
    const std::vector<std::string> lines = {
        // The missing sound file gave way to the first entry, and with a video and a sound
        // the output was proposed from the video.
        "WaveFilename=clip.qrv", "OutputName=Mix_clip.qrv",
        "OutputBasedOn=" + dir + "\\Mix_clip.qrv",
        // The options came back from the form as they went in.
        "Track=3", "Lossy=4", "Format=2", "CurrentTab=1", "Quality=2", "Rate=0"};
    for (const std::string& line : lines)
        EXPECT_NE(mix.find(line + "\n"), std::string::npos) << line << " in\n" << mix;
    EXPECT_NE(mix.find("ForceRate=\"8000  \"\n"), std::string::npos) << mix;
}

} // namespace
