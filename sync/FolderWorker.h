#pragma once
// The sync folder's side that touches files, on a thread of its own: notes
// handed over by the window are written (coalesced, atomically, within a
// fraction of a second), the folder is watched and scanned for files that
// changed since they were last exchanged, and a first switch-on fills the
// folder from the whole notebook through a read connection of its own. It
// never touches TDM: what it learns goes back to the window's thread
// (FolderEvents), which decides and records.
#include "store/TDM.h"
#include "sync/NoteFile.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace qelvio::sync {

// A file that changed from outside since it was last exchanged: its new note,
// or its removal (no note; the place is then the recorded one).
struct IncomingFile
{
    QString file;
    QString stamp;
    QString place;
    std::optional<ReadNote> note;
};

// What the worker tells the window's thread; called there, in order.
struct FolderEvents
{
    std::function<void(const std::vector<qelvio::store::SyncRecord> &, const QStringList &)> written;
    std::function<void(const std::vector<IncomingFile> &)> incoming;
    std::function<void(const QString &file, const QString &reason)> badFile;
    std::function<void(const QString &error)> writeFailed;
    std::function<void(int done)> filled;
    // Rows of the notebook looked at so far, of about `total`; `done` of them written.
    std::function<void(int done, qint64 seen, qint64 total)> fillProgress;
    // A look at the whole folder ended (whatever it found).
    std::function<void()> scanned;
};

class FolderWorker : public QObject
{
    Q_OBJECT
  public:
    // How long edits are gathered before they are written.
    static constexpr int CoalesceMs = 250;
    // Files changed in place raise no folder event; the folder is looked at this often too.
    static constexpr int RescanMs = 30'000;
    // Files from outside are handed to the window's thread this many at a time.
    static constexpr size_t IncomingBatch = 500;

    // `context` lives on the window's thread; events are posted to it.
    FolderWorker(QString folder, QString databaseFile, QObject *context, FolderEvents events);
    ~FolderWorker() override;

    // The records kept in the note store; then the folder is scanned and
    // watched, and with `fill` every note of the notebook without a file is
    // written.
    void begin(const std::vector<qelvio::store::SyncRecord> &records, bool fill);
    // A note as saved: written soon.
    void put(const NotePlace &place, const NoteValue &value);
    // The window's thread took these files in (or let them go).
    void accept(const std::vector<qelvio::store::SyncRecord> &records, const QStringList &forgotten);
    // Writes what is pending now; returns what was written, for the caller to
    // record before the program ends.
    std::pair<std::vector<qelvio::store::SyncRecord>, QStringList> finish();
    // Scans the folder soon.
    void scanSoon();

    // The stamp of a file: size, time and inode, so an atomic replacement is seen
    // even within the same second and size. Empty when there is no file.
    static QString stampOf(const QString &path);

    // A stamp as numbers, compared without building text: a start looks at every file.
    struct Stamp
    {
        qint64 size = -1;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
        QString text() const;
        static Stamp parse(const QString &text);
    };

  private:
    void post(std::function<void()> call);
    void flush();
    void scan();
    void fill();
    std::pair<std::vector<qelvio::store::SyncRecord>, QStringList> writePending();

    QString m_folder;
    QString m_databaseFile;
    QObject *m_context;
    FolderEvents m_events;
    struct Kept
    {
        QString place;
        QByteArray hash;
        Stamp stamp;
    };
    void keep(const qelvio::store::SyncRecord &record);
    // By the file's name as the file system spells it.
    QHash<QByteArray, Kept> m_records;
    std::map<QString, std::pair<NotePlace, NoteValue>> m_pending;
    // Bad files are reported once for each version of them.
    QHash<QByteArray, Stamp> m_reportedBad;
    bool m_reportedMissingFolder = false;
    bool m_reportedEmptyFolder = false;
    QTimer *m_writeTimer = nullptr;
    QTimer *m_scanTimer = nullptr;
    QTimer *m_rescanTimer = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
};

} // namespace qelvio::sync
