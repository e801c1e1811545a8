/*
 * Shows reminders through the desktop notification service over D-Bus and reports clicks back to
 * the application. show sends Notify asynchronously; when the server answers with an id, it
 * records which day that notification is about. The constructor subscribes to the ActionInvoked
 * signal, and actionInvoked looks the id up and emits activated with that day.
 */
#include "reminders/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace qelvio::reminders {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent) : Notifier(parent), m_bus(bus)
{
    // The subscription receives ActionInvoked for every notification on the bus; actionInvoked
    // ignores ids that show never recorded.
    m_bus.connect(QLatin1String(Service), QLatin1String(Path), QLatin1String(Interface),
                  QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
}

void DesktopNotifier::show(const Notification &notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                                       QLatin1String(Interface), QStringLiteral("Notify"));
    // "default" is the action of a click on the notification itself.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("打开记事本")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("io.qelvio.Qelvio"));
    // The Notify arguments, in order: application name, replaces-id 0 (a new notification), icon,
    // summary, body, actions as key/label pairs, hints, and a timeout of -1 (the server's
    // default).
    call << QStringLiteral("Qelvio") << uint(0) << QStringLiteral("io.qelvio.Qelvio") << notification.summary
         << notification.body << actions << hints << int(-1);
    // Never waited for: a notification server that hangs must not stop the window.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QDate day = notification.day;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, day](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError())
                    qWarning("Reminder not shown: %s", qPrintable(reply.error().message()));
                else
                    m_days[reply.value()] = day;
                finished->deleteLater();
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    const auto found = m_days.find(id);
    if (found == m_days.end())
        return;
    // Only the default action, a click on the notification itself, opens the day.
    if (action == QLatin1String("default"))
        emit activated(found->second);
}

} // namespace qelvio::reminders
