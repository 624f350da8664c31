#pragma once
// Desktop notifications and the task bar's progress, over the session bus: the freedesktop
// notification service (org.freedesktop.Notifications) and the launcher entry progress
// (com.canonical.Unity.LauncherEntry). Where no session bus or no notification service runs,
// every call does nothing and nothing is printed.
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QDBusConnection;

namespace qv {

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // Connects to the session bus that DBUS_SESSION_BUS_ADDRESS names, if any.
    explicit DesktopNotifier(QObject* parent = nullptr);
    ~DesktopNotifier() override;

    bool Connected() const;
    // One notification; `error` marks it as a failure (critical urgency, an error icon).
    void Notify(const QString& summary, const QString& body, bool error);
    // The progress shown on the program's task bar entry: `fraction` 0 to 1, `count` running
    // jobs; nothing shown when `visible` is false.
    void SetLauncherProgress(double fraction, int count, bool visible);

signals:
    // The user activated one of this program's notifications.
    void activated();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QString connectionName_;
    std::unique_ptr<QDBusConnection> bus_;
    QSet<uint> shown_; // ids of our notifications still open
};

} // namespace qv
