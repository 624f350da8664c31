// The jobs as the user sees them: the jobs window following a tool, Stop and "Show in History",
// a batch that goes on after its tool died, progress that never counts as a report, and the
// desktop notification through a private session bus with a notification service of our own.
#include "topwinfixture.h"

#include "dialogs/Batch.h"
#include "dialogs/Jobs.h"
#include "shell/jobcenter.h"
#include "shell/notifications.h"
#include "tabs/Command.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

class JobsTest : public TopwinFixture {
protected:
    void SetUp() override {
        TopwinFixture::SetUp();
        ASSERT_EQ(
            symlink((testsupport::binDir() + "/qvfaketool").c_str(), tools_.file("QuarvC").c_str()),
            0);
    }
    // The main window on the Main tab, the fake tool as the compressor, in the work folder.
    void openWithTool() {
        open();
        window().settings().ProgramDirectory = programPath(tools_.path()) + "\\";
        window().engine().RunCommand({}, "cd " + programPath(work_.path()));
    }
    qv::Tjobsform* jobsWindow() { return window().jobCenter().JobsWindow(); }
    QString cell(int row, int column) {
        QTableWidgetItem* item = jobsWindow()->jobslist->item(row, column);
        return item ? item->text() : QString();
    }
    std::string hold() const { return "hold:" + tools_.file("go"); }
    void release() const { tools_.write("go", ""); }
    static qv::Tbatchform* runner() {
        return qobject_cast<qv::Tbatchform*>(QApplication::activeModalWidget());
    }

    testsupport::TempDir work_;
    testsupport::TempDir tools_;
};

TEST_F(JobsTest, CtrlJShowsAToolFromStartToReport) {
    openWithTool();
    window().engine().RunCommand({}, "QuarvC a.avi b.qrv /N5 progress:40:frame_2_of_5 " + hold() +
                                         " report:Done");
    QTest::keyClick(window().focusWidget() ? window().focusWidget() : &window(), Qt::Key_J,
                    Qt::ControlModifier);
    ASSERT_NE(jobsWindow(), nullptr);
    EXPECT_TRUE(jobsWindow()->isVisible());
    EXPECT_FALSE(jobsWindow()->isModal());
    EXPECT_EQ(window().maintab->currentIndex(), 0) << "the page stays as it was";
    ASSERT_EQ(jobsWindow()->jobslist->rowCount(), 1);
    EXPECT_EQ(cell(0, qv::Tjobsform::ColTool), QStringLiteral("QuarvC"));
    EXPECT_TRUE(cell(0, qv::Tjobsform::ColFiles).startsWith(QStringLiteral("a.avi b.qrv ")));
    EXPECT_EQ(cell(0, qv::Tjobsform::ColDirectory),
              QString::fromStdString(programPath(work_.path())));
    EXPECT_EQ(cell(0, qv::Tjobsform::ColState), QStringLiteral("running"));

    auto* progress = jobsWindow()->jobslist->item(0, qv::Tjobsform::ColProgress);
    ASSERT_TRUE(waitFor([&] { return progress->data(Qt::UserRole).toInt() == 40; }));
    EXPECT_EQ(progress->text(), QStringLiteral("frame 2 of 5"));
    EXPECT_TRUE(jobsWindow()->jobsstop->isEnabled());
    EXPECT_TRUE(jobsWindow()->jobshistory->isEnabled());

    release();
    ASSERT_TRUE(waitFor([&] { return cell(0, qv::Tjobsform::ColState) == "finished"; }));
    EXPECT_EQ(cell(0, qv::Tjobsform::ColReport), QStringLiteral("Done"));
    EXPECT_EQ(progress->data(Qt::UserRole).toInt(), 100);
    EXPECT_EQ(progress->text(), QString()) << "no stale \"frame 2 of 5\" on a finished job";
    EXPECT_FALSE(jobsWindow()->jobsstop->isEnabled());

    // A second Ctrl+J brings the same window back; the help key opens its own topic.
    QTest::keyClick(jobsWindow()->jobslist, Qt::Key_F1);
    EXPECT_EQ(qv::HelpTopic(), 1107) << "the main window's topic is left alone";
    jobsWindow()->close();
}

TEST_F(JobsTest, StopEndsTheToolAndShowInHistoryFindsItsLine) {
    openWithTool();
    window().engine().RunCommand({}, "QuarvC held.avi " + hold() + " report:Done");
    const std::size_t echo = window().engine().jobs.Rows()[0].historyLine;
    const std::string echoLine =
        window().engine().history.Lines()[echo - window().engine().history.LinesGone()];
    window().ShowJobs();
    ASSERT_NE(jobsWindow(), nullptr);
    ASSERT_TRUE(jobsWindow()->jobsstop->isEnabled());
    jobsWindow()->jobsstop->click();
    EXPECT_FALSE(jobsWindow()->jobsstop->isEnabled()) << "asked once";
    ASSERT_TRUE(
        waitFor([&] { return cell(0, qv::Tjobsform::ColState) == "ended without a report"; }));
    EXPECT_TRUE(historyHas("\r\n  QuarvC ended without a report (exit status 143).\r\n"));
    EXPECT_EQ(cell(0, qv::Tjobsform::ColReport),
              QStringLiteral("QuarvC ended without a report (exit status 143)."));

    jobsWindow()->jobshistory->click();
    ASSERT_EQ(window().maintab->currentIndex(), qv::Ttopwin::kCommandTab);
    auto* history = formChild<QPlainTextEdit>("commandhistory");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->textCursor().selectedText().toStdString(), echoLine);
    EXPECT_NE(echoLine.find("QuarvC held.avi"), std::string::npos);
    jobsWindow()->close();
}

TEST_F(JobsTest, HistoryMenuOpensTheJobsWindow) {
    openWithTool();
    ASSERT_TRUE(selectByKey(Qt::Key_F9, qv::Ttopwin::kCommandTab));
    auto* command = qobject_cast<qv::Tcommandform*>(window().CurrentTabForm());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->histmenujobs->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    command->histmenujobs->trigger();
    ASSERT_NE(jobsWindow(), nullptr);
    EXPECT_TRUE(jobsWindow()->isVisible());
    EXPECT_EQ(jobsWindow()->jobslist->rowCount(), 0);
    jobsWindow()->close();
}

TEST_F(JobsTest, BatchGoesOnAfterItsToolDied) {
    openWithTool();
    work_.write("job.qbt", "QuarvC in.avi die:11\r\necho after\r\n");
    // Before this was mended the runner waited here until the user pressed Cancel.
    window().engine().RunCommand({}, "job");
    const std::string text = historyText();
    const std::size_t died = text.find("  QuarvC ended without a report (exit status 139).");
    const std::size_t after = text.find("echo after");
    ASSERT_NE(died, std::string::npos) << text;
    ASSERT_NE(after, std::string::npos) << text;
    EXPECT_LT(died, after);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(JobsTest, ProgressAtTheRunnersHandleIsNoReport) {
    openWithTool();
    work_.write("job.qbt",
                "QuarvC in.avi progress:50:half " + hold() + " report:Done\r\necho after\r\n");
    bool stillWaiting = false;
    when(
        [&] {
            const auto& rows = window().engine().jobs.Rows();
            return runner() && !rows.empty() && rows[0].percent == 50;
        },
        [&] {
            // The record went to the runner's own handle; give a miscount time to show.
            QTest::qWait(100);
            stillWaiting = runner() && runner()->waiting();
            release();
        });
    window().engine().RunCommand({}, "job");
    EXPECT_TRUE(stillWaiting);
    const std::string text = historyText();
    const std::size_t report = text.find("\r\n  Done\r\n");
    const std::size_t after = text.find("echo after");
    ASSERT_NE(report, std::string::npos) << text;
    EXPECT_LT(report, after);
}

// The notification service as the desktop offers it, recording what it is asked.
class FakeNotifications : public QDBusVirtualObject {
public:
    struct Call {
        QString app, icon, summary, body;
        QStringList actions;
        int urgency = -1;
    };
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify")) return false;
        const QList<QVariant> a = message.arguments();
        if (a.size() != 8) return false;
        Call call{a[0].toString(), a[2].toString(), a[3].toString(), a[4].toString(),
                  a[5].toStringList()};
        const QVariantMap hints = qdbus_cast<QVariantMap>(a[6].value<QDBusArgument>());
        call.urgency = hints.value(QStringLiteral("urgency")).toInt();
        calls.push_back(call);
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
    std::vector<Call> calls;
};

// A session bus of the test's own, gone with the object.
class PrivateBus {
public:
    PrivateBus() {
        FILE* out = popen("dbus-daemon --session --fork --nopidfile --print-address=1 "
                          "--print-pid=1 2>/dev/null",
                          "r");
        if (!out) return;
        char line[512];
        if (fgets(line, sizeof line, out)) address_ = QString::fromLocal8Bit(line).trimmed();
        if (fgets(line, sizeof line, out)) pid_ = std::atol(line);
        pclose(out);
    }
    ~PrivateBus() {
        if (pid_ > 0) kill(static_cast<pid_t>(pid_), SIGTERM);
    }
    bool ok() const { return !address_.isEmpty() && pid_ > 0; }
    QString address() const { return address_; }

private:
    QString address_;
    long pid_ = 0;
};

TEST_F(JobsTest, NotificationsReachTheUserAwayFromTheCommandTab) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon could not be started";
    testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS",
                                   bus.address().toLocal8Bit().constData());
    FakeNotifications service;
    {
        QDBusConnection fake = QDBusConnection::connectToBus(bus.address(), "fake-service");
        ASSERT_TRUE(fake.isConnected());
        ASSERT_TRUE(
            fake.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
        ASSERT_TRUE(fake.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    openWithTool();
    ASSERT_TRUE(window().jobCenter().Notifier().Connected());

    struct Case {
        std::string steps;
        QString summary, body, icon;
        int urgency;
    } cases[] = {
        {"a.avi b.qrv report:Done_2_files", "QuarvC: a.avi", "Done 2 files", "quarver", 1},
        {"x.avi report:Error,_cannot_read_x.avi exit:1", "QuarvC: x.avi",
         "Error, cannot read x.avi", "dialog-error", 2},
        {"y.avi report:Done exit:2", "QuarvC: y.avi", "Done", "dialog-error", 2},
        {"z.avi die:11", "QuarvC: z.avi", "QuarvC ended without a report (exit status 139).",
         "dialog-error", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::size_t before = service.calls.size();
        window().engine().RunCommand({}, "QuarvC " + c.steps);
        ASSERT_TRUE(waitFor([&] { return service.calls.size() > before; }));
        const FakeNotifications::Call& got = service.calls.back();
        EXPECT_EQ(got.app, QStringLiteral("Quarver for Windows"));
        EXPECT_EQ(got.summary, c.summary);
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(got.icon, c.icon);
        EXPECT_EQ(got.urgency, c.urgency);
        EXPECT_TRUE(got.actions.contains(QStringLiteral("default")));
    }
    // Every job gets one notification, however its report and end came in.
    QTest::qWait(200);
    EXPECT_EQ(service.calls.size(), std::size(cases));

    // Clicking one brings the main window back on the Command tab.
    QDBusConnection fake(QStringLiteral("fake-service"));
    QDBusMessage invoked = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    invoked << uint(2) << QStringLiteral("default");
    ASSERT_TRUE(fake.send(invoked));
    ASSERT_TRUE(
        waitFor([&] { return window().maintab->currentIndex() == qv::Ttopwin::kCommandTab; }));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
}

TEST(DesktopNotifier, NoBusNoServiceNothingBreaksNothingPrinted) {
    static int messages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
    {
        testsupport::ScopedEnv none("DBUS_SESSION_BUS_ADDRESS", nullptr);
        qv::DesktopNotifier notifier;
        EXPECT_FALSE(notifier.Connected());
        notifier.Notify(QStringLiteral("QuarvC: a.avi"), QStringLiteral("Done"), false);
        notifier.SetLauncherProgress(0.5, 1, true);
    }
    {
        testsupport::TempDir nowhere;
        const std::string address = "unix:path=" + nowhere.file("no-bus");
        testsupport::ScopedEnv gone("DBUS_SESSION_BUS_ADDRESS", address.c_str());
        qv::DesktopNotifier notifier;
        EXPECT_FALSE(notifier.Connected());
        notifier.Notify(QStringLiteral("QuarvC: a.avi"), QStringLiteral("Done"), true);
    }
    {
        // A bus without a notification service: the call fails quietly.
        PrivateBus bus;
        ASSERT_TRUE(bus.ok());
        testsupport::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS",
                                       bus.address().toLocal8Bit().constData());
        qv::DesktopNotifier notifier;
        EXPECT_TRUE(notifier.Connected());
        notifier.Notify(QStringLiteral("QuarvC: a.avi"), QStringLiteral("Done"), true);
        QTest::qWait(300);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages, 0);
}

} // namespace
