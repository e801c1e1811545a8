#pragma once
// The rolling backups of the note database: at start-up, once a day, a
// consistent copy of the database goes to DB3/backup/CalendarD-YYYY-MM-DD.db,
// and only the newest few copies are kept. A backup only ever reads the
// database; when it fails, the program starts all the same and says so on
// its error output, never in a box.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QThread;

namespace qelvio::store {

class TDM;

struct BackupResult
{
    enum class Outcome {
        Made,             // today's copy was made now
        AlreadyMadeToday, // today's copy was there already; nothing was copied
        Failed,           // no copy was made; older copies were left alone
    };
    Outcome outcome = Outcome::Failed;
    // Today's copy, when there is one.
    QString file;
    // Older copies deleted so that only the newest `keep` remain.
    QStringList removed;
    // Why the copy failed, or which old copy could not be deleted (the
    // outcome is then still Made or AlreadyMadeToday).
    QString error;
    // The check before the copy found the database itself damaged (error says how);
    // no copy was made, so the older, sound copies are all kept.
    bool damaged = false;
};

// The newest sound copy in the backup folder (daily and upgrade copies alike), by the
// time it was written; empty when there is none.
QString newestSoundBackup(const QString &backupFolder);

// Puts a copy in place of the database file. Whatever stands under the database's name,
// with its -wal and -shm files, is moved aside into a new folder "damaged-YYYYMMDD-HHMMSS"
// beside it, never deleted; the copy is written beside the database first and renamed
// into place. False, with *error, when it could not be done; nothing was moved then.
bool restoreBackup(const QString &databaseFile, const QString &copy, QString *error = nullptr);

// Creates the backup folder, mode 0700, when it is missing.
bool makeBackupFolder(const QString &folder);

// The name of the copy of a day: "CalendarD-2010-05-03.db".
QString dailyBackupFileName(QDate day);

// Copies the open database into backupFolder (created when missing) unless
// today's copy exists, then deletes all but the newest `keep` copies; today's
// copy is never deleted, and no other file of the folder is ever touched.
// Never throws; a failure or a copy that could not be deleted is written to
// the log (qWarning) and returned.
BackupResult makeDailyBackup(TDM &store, const QString &backupFolder, QDate today, int keep = 7);

// The same from the database file, through a connection of its own that only reads
// (so it may run on another thread while the program saves): every page of the file
// is checked first (the check the start leaves out), then copied from the same
// snapshot, pagesPerStep pages at a time, stopping early once *stop is set. A file
// that is damaged or not ours is never copied over a good backup.
BackupResult makeDailyBackup(const QString &databaseFile, const QString &backupFolder, QDate today,
                             int keep = 7, int pagesPerStep = -1, const std::atomic_bool *stop = nullptr);

// The daily check and backup of the open notebook, on a worker thread: on a notebook
// of many years it reads hundreds of megabytes, which must not hold up the window.
class DailyCare : public QObject
{
    Q_OBJECT

  public:
    DailyCare(const QString &databaseFile, const QString &backupFolder, QObject *parent = nullptr);
    // Stops a copy under way (its partial file is removed) and waits for the worker.
    ~DailyCare() override;

    // Starts the check and copy unless they are under way already.
    void start(QDate today, int keep = 7);
    bool isRunning() const;

  signals:
    // On the thread of this object, once the worker is done.
    void finished(const BackupResult &result);

  private:
    const QString m_databaseFile;
    const QString m_backupFolder;
    std::atomic_bool m_stop{false};
    QThread *m_thread = nullptr;
};

} // namespace qelvio::store

Q_DECLARE_METATYPE(qelvio::store::BackupResult)
