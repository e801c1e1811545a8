// One running copy per data folder. The first copy holds an exclusive lock file in the
// data folder and listens on a local socket in the user's runtime folder; a later start
// finds the socket, sends the notification "1034", waits (two seconds at most) for the
// running copy's answer and ends before it reads any file. Only a copy that answers
// ends a start silently: a copy that does not answer (stopped, hung) and a lock file
// that cannot be made are said, so a start never ends without a word.
// A copy that crashed leaves a socket nobody answers and a lock whose process is gone:
// both are recognised as stale and taken over.
#pragma once

#include <QDateTime>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace qelvio::app {

class SingleInstance : public QObject
{
    Q_OBJECT
  public:
    // The key covers the data folder, so copies for different folders never meet.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        Claimed,       // this copy runs (claim() only)
        NoOtherCopy,   // nobody listens (signalRunningCopy() only)
        OtherCopy,     // another copy runs and answered the notification
        NotAnswering,  // another copy listens but did not answer in time
        OtherComputer, // the lock was taken on another computer and nobody here answers
        Failed,        // the lock file could not be made; error() says why
    };

    // Sends the notification to a running copy and waits for its answer.
    Outcome signalRunningCopy();
    // A quiet start (in the background, from the autostart entry) only asks whether a
    // copy runs: that copy answers and stays as it is, its window not brought up.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // Takes the lock and starts listening (Claimed). When another copy holds the lock
    // (two copies started at the same moment) that copy is signalled: OtherCopy or
    // NotAnswering. Failed when the lock file cannot be made at all.
    Outcome claim();
    // Why claim() failed, naming the folder.
    QString error() const { return m_error; }
    // After OtherComputer: that computer's name and when it took the lock.
    QString otherHost() const { return m_otherHost; }
    QDateTime lockedSince() const { return m_lockedSince; }
    // After OtherComputer, when the user says the folder is not in use there: removes
    // that lock and takes it (Claimed), or Failed.
    Outcome takeOver();

    QString serverName() const { return m_serverName; }

    static constexpr const char *Notification = "1034";
    static constexpr const char *QuietNotification = "1035";
    static constexpr const char *Answer = "ok";
    // How long a later start waits for the running copy's answer.
    static constexpr int AnswerMilliseconds = 2000;

  signals:
    // A later start signalled this copy (which then comes to the front).
    void notified();

  private:
    Outcome listen();

    QString m_dataFolder;
    QString m_serverName;
    bool m_quiet = false;
    QString m_error;
    QString m_otherHost;
    QDateTime m_lockedSince;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace qelvio::app
