#pragma once
// Where reminders are shown: desktop notifications through the freedesktop
// notification service on the session bus. A clicked notification (on servers
// that offer actions) names the day it was about.
#include <QDBusConnection>
#include <QDate>
#include <QObject>
#include <QString>
#include <map>

namespace qelvio::reminders {

struct Notification
{
    QString summary;
    QString body;
    QDate day; // the day a click opens
};

class Notifier : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual void show(const Notification &notification) = 0;

  signals:
    void activated(const QDate &day);
};

class DesktopNotifier : public Notifier
{
    Q_OBJECT
  public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";

    // The session bus by default; tests give a private one.
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    void show(const Notification &notification) override;

  private slots:
    void actionInvoked(uint id, const QString &action);

  private:
    QDBusConnection m_bus;
    std::map<uint, QDate> m_days;
};

} // namespace qelvio::reminders
