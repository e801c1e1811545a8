// One running copy per data folder. The first copy holds an exclusive lock file in the
// data folder and listens on a local socket in the user's runtime folder; a later start
// finds the socket, sends the notification "1034" and ends before it reads any file.
// A copy that crashed leaves a socket nobody answers and a lock whose process is gone:
// both are recognised as stale and taken over.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The key covers the data folder, so copies for different folders never meet.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another copy answered (it has been sent the notification).
    bool signalRunningCopy();

    // Takes the lock and starts listening. False when another copy holds the lock
    // (two copies started at the same moment); that copy has then been signalled.
    bool claim();

    QString serverName() const { return m_serverName; }

    static constexpr const char *Notification = "1034";

signals:
    // A later start signalled this copy (which then comes to the front).
    void notified();

private:
    QString m_dataFolder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
