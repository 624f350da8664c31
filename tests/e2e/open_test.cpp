// The program's options as the desktop uses them: --version without a display, and --open handing
// a file to the Quarver already running instead of starting a second one.
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString ProgramFile() {
    return QString::fromStdString(testsupport::binDir() + "/quarver");
}

// Each run gets settings and a report-socket folder of its own, so that no other Quarver of this
// user (another test, a developer's own) is found as the running instance.
QProcessEnvironment Environment(const testsupport::TempDir& config,
                                const testsupport::TempDir& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

bool WaitFor(const std::function<bool()>& done, const QProcess& program) {
    for (int waited = 0; waited < 60000; waited += 50) {
        if (done()) return true;
        if (program.state() == QProcess::NotRunning) return false;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(OpenOptionTest, VersionAndHelpNeedNoDisplay) {
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        program.start(ProgramFile(), {option});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(option == std::string("--version") ? "Quarver for Windows 4.0g\n"
                                                                      : "Usage: quarver"))
            << out.toStdString();
    }

    // An unknown option or a file of another kind ends with the usage on standard error.
    testsupport::TempDir config, runtime;
    for (const QStringList& arguments :
         {QStringList{"--frobnicate"}, QStringList{"--open", "x.txt"}}) {
        QProcess program;
        program.setProcessEnvironment(Environment(config, runtime));
        program.start(ProgramFile(), arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 2);
        EXPECT_TRUE(program.readAllStandardError().startsWith("quarver: "));
    }
}

TEST(OpenOptionTest, RunningProgramTakesTheFileOfASecondStart) {
    testsupport::TempDir config, runtime, work;
    chmod(runtime.path().c_str(), 0700);
    const std::string saved = work.file("saved.txt");
    work.write("job.qbt", "savehist " + plat::ProgramPath(saved) + "\r\n");

    QProcess first;
    first.setProcessEnvironment(Environment(config, runtime));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(ProgramFile(), {});
    ASSERT_TRUE(first.waitForStarted());
    const std::string socket =
        runtime.file("quarver/" + std::to_string(first.processId()) + ".sock");
    ASSERT_TRUE(WaitFor([&] { return testsupport::exists(socket); }, first));

    // The second start hands the batch over and ends; the first one runs it.
    QProcess second;
    second.setProcessEnvironment(Environment(config, runtime));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(ProgramFile(), {"--open", QString::fromStdString(work.file("job.qbt"))});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return testsupport::exists(saved); }, first))
        << "the running program did not run the batch";
    EXPECT_NE(testsupport::readFile(saved).find("job.qbt"), std::string::npos);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}
