#pragma once
// The sync folder as the window sees it: every note saved is handed to the
// folder's worker (FolderWorker, a thread of its own) and written there as
// one iCalendar file; files changed from outside are taken in here, on the
// window's thread, the one thread that touches TDM:
//   - a note not changed here since the last exchange takes the new text;
//   - a note changed on both sides keeps ours, with theirs appended under
//     OtherComputerLine, and says so once;
//   - a file removed from outside empties its note, unless the note changed
//     here since (then ours is written again); a folder found empty empties
//     nothing;
//   - a file that is not one of our notes is left alone and reported once.
// What was last exchanged with each file is kept in the note store
// (SyncState), so a restart repeats nothing.
#include "sync/FolderWorker.h"

#include <QObject>
#include <QString>
#include <memory>

class QThread;
namespace qelvio::store {
class TDM;
} // namespace qelvio::store
namespace qelvio::notes {
class AnniversaryDocument;
class NoteDocument;
} // namespace qelvio::notes

namespace qelvio::sync {

class SyncFolder : public QObject
{
    Q_OBJECT
  public:
    explicit SyncFolder(qelvio::store::TDM &store, QObject *parent = nullptr);
    ~SyncFolder() override;

    // Starts syncing with `folder` (an existing, writable folder). With `fill` (a
    // switch-on from the menu) what was last exchanged is forgotten, the folder's
    // files are read as new, and every note without a file is written there.
    // False with *error in words for the user when it cannot.
    bool start(const QString &folder, bool fill, QString *error);
    // Writes what is pending, records it and stops the worker.
    void stop();
    bool isOn() const { return m_worker != nullptr; }
    QString folder() const { return m_folder; }

    // Every save of these documents reaches the folder.
    void watch(qelvio::notes::NoteDocument *document);
    void watch(qelvio::notes::AnniversaryDocument *document);
    // A note as it was saved.
    void noteSaved(const NotePlace &place, const NoteValue &value);
    // Looks at the folder again soon (also done on every change the system reports).
    void rescan();

  signals:
    // Notes / anniversaries were changed from outside; views show them anew.
    void notesChanged();
    void anniversariesChanged();
    // One line for the status line: a conflict, a file left alone, a failure.
    void report(const QString &text);
    // The first filling wrote `done` notes so far, having looked at `seen` of about
    // `total` / is finished.
    void fillProgress(int done, qint64 seen, qint64 total);
    void filled(int done);
    // Records of written files were stored (tests wait for it).
    void recorded();
    // Files from outside were taken in (tests wait for it).
    void applied();
    // A look at the whole folder ended.
    void scanned();

  private:
    void recordWritten(const std::vector<qelvio::store::SyncRecord> &records, const QStringList &removed);
    void takeIn(const std::vector<IncomingFile> &files);
    void onBadFile(const QString &file, const QString &reason);
    void writeUnsyncedAnniversaries();

    qelvio::store::TDM &m_store;
    QString m_folder;
    QThread *m_thread = nullptr;
    FolderWorker *m_worker = nullptr;
    // The window thread's copy of what was last exchanged; it decides.
    QHash<QString, qelvio::store::SyncRecord> m_records;
    QSet<QString> m_reportedFailures;
};

} // namespace qelvio::sync
