/*
 * Starts a private dbus-daemon that listens in a temporary folder, reads the bus address from the
 * first line it prints, and registers a RecordingNotifications object as the notifications service
 * on a connection named "notification-server". The program under test reaches the same bus through
 * client(), on a second connection named "program". click() sends ActionInvoked from the server's
 * connection, so it arrives as if the desktop sent it. The destructor closes both named
 * connections before it stops the daemon.
 */
#include "tests/reminders/PrivateBus.h"

#include <QDBusMessage>

namespace privatebus {

// Each call is recorded and its id is its position in `shown` plus one, so the first notification
// is 1; replacesId, hints and timeout are ignored.
uint RecordingNotifications::Notify(const QString &appName, uint, const QString &icon, const QString &summary,
                                    const QString &body, const QStringList &actions, const QVariantMap &, int)
{
    shown.push_back({appName, icon, summary, body, actions});
    return uint(shown.size());
}

PrivateBus::PrivateBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:tmpdir=") + m_folder.path()});
    m_daemon.start();
    // Waits up to 10 seconds for the address line; on failure m_address stays empty, and the
    // fixture's SetUp treats that as a failed start.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("notification-server"));
    // Clearing the address on a failed registration makes a bus without the service look the same
    // as no bus at all.
    if (!service.registerService(QStringLiteral("org.freedesktop.Notifications")) ||
        !service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                QDBusConnection::ExportAllSlots))
        m_address.clear();
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateBus::client()
{
    // Using the same name again returns the connection already open, so every client() call shares
    // one connection.
    return QDBusConnection::connectToBus(m_address, QStringLiteral("program"));
}

void PrivateBus::click(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    // The arguments are the notification id and the "default" action key.
    signal << id << QStringLiteral("default");
    QDBusConnection(QStringLiteral("notification-server")).send(signal);
}

} // namespace privatebus
