#include "shell/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <cstdlib>

namespace qv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDesktopEntry = QStringLiteral("quarver");
const QString kLauncherUri = QStringLiteral("application://quarver.desktop");

int connectionCount = 0;

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {
    // Without an address there is no session bus to ask; the library's own fall-backs (starting
    // a bus for an X display) would only print.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return;
    connectionName_ = QStringLiteral("quarver-notifications-%1").arg(++connectionCount);
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromLocal8Bit(address), connectionName_));
    if (!bus_->isConnected()) return;
    // From whichever process owns the service now: it may start after us or be replaced.
    bus_->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    bus_->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() {
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

bool DesktopNotifier::Connected() const {
    return bus_ && bus_->isConnected();
}

void DesktopNotifier::Notify(const QString& summary, const QString& body, bool error) {
    if (!Connected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(error ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    hints.insert(QStringLiteral("category"),
                 error ? QStringLiteral("transfer.error") : QStringLiteral("transfer.complete"));
    // "default" is what a click on the notification itself invokes.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Show")};
    call << QStringLiteral("Quarver for Windows") << uint(0)
         << (error ? QStringLiteral("dialog-error") : kDesktopEntry) << summary << body << actions
         << hints << int(-1);
    // Never waits: the service may be slow, missing or this very process (in tests).
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                if (!reply.isError()) shown_.insert(reply.value());
                done->deleteLater();
            });
}

void DesktopNotifier::SetLauncherProgress(double fraction, int count, bool visible) {
    if (!Connected()) return;
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/quarver"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction < 0   ? 0.0
                                                  : fraction > 1 ? 1.0
                                                                 : fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    properties.insert(QStringLiteral("count"), qint64(count));
    properties.insert(QStringLiteral("count-visible"), visible && count > 0);
    update << kLauncherUri << properties;
    bus_->send(update);
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    if (!shown_.contains(id)) return;
    if (action == QLatin1String("default") || action == QLatin1String("Show")) emit activated();
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    shown_.remove(id);
}

} // namespace qv
