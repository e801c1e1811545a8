#pragma once
// A session bus of the test's own (dbus-daemon in a temporary folder) with a
// notification service on it that records every notification it is sent and can
// report a click, as a desktop's notification server would.
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <vector>

namespace privatebus {

struct Shown
{
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
};

class RecordingNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    std::vector<Shown> shown;

  public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

class PrivateBus
{
  public:
    // Starts the daemon and puts the recording service on it; address() is empty
    // when that failed.
    PrivateBus();
    ~PrivateBus();
    QString address() const { return m_address; }
    // A connection of the program under test.
    QDBusConnection client();
    // Clicks notification `id` (its default action).
    void click(uint id);
    RecordingNotifications notifications;

  private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace privatebus
