/*
 * Links the notebook to a sync folder through a FolderWorker that runs on a thread of its own.
 * Notes reach the worker by noteSaved, a queued call to put; the worker answers through the
 * FolderEvents callbacks: files it wrote go to recordWritten, files that arrived or were removed
 * go to takeIn, and bad files, failures and progress become signals. m_records mirrors the stored
 * sync records keyed by file name and is changed only after the store write has succeeded. start
 * must run first; stop blocks until the worker has handed over its last records.
 */
#include "sync/SyncFolder.h"

#include "notes/AnniversaryDocument.h"
#include "notes/DayPlanDocument.h"
#include "notes/DeskMonthDocument.h"
#include "notes/LineSheetDocument.h"
#include "notes/MemoDocument.h"
#include "notes/YearNotesDocument.h"
#include "store/StoreError.h"
#include "store/TDM.h"
#include "sync/SyncStore.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace qelvio::sync {

using namespace qelvio::notes;
using namespace qelvio::store;

namespace {

// The place and value of note `index` of a document, as it was just saved.
std::optional<std::pair<NotePlace, NoteValue>> savedNote(const NoteDocument &document, int index)
{
    // The place is built from the document's key and the 1-based index, and the dynamic_cast chain
    // picks the kind.
    NotePlace place;
    NoteValue value;
    place.key = document.key();
    place.number = index + 1;
    if (const auto *desk = dynamic_cast<const DeskMonthDocument *>(&document)) {
        place.kind = NoteKind::Desk;
        value.rich = desk->note(index);
    } else if (const auto *plan = dynamic_cast<const DayPlanDocument *>(&document)) {
        place.kind = NoteKind::DayPlan;
        value.rich = plan->plan();
    } else if (const auto *year = dynamic_cast<const YearNotesDocument *>(&document)) {
        place.kind = NoteKind::Year;
        value.rich = year->note(index);
    } else if (const auto *sheet = dynamic_cast<const LineSheetDocument *>(&document)) {
        const bool general = sheet->sheet() == LineSheetDocument::Sheet::General;
        place.kind = general ? NoteKind::General : NoteKind::Calendar;
        // The calendar sheet and the memo have no key in their text form, so it is cleared for the
        // round trip checked below.
        if (!general)
            place.key.clear();
        value.text = sheet->note(index).text;
        value.colour = sheet->note(index).colour;
    } else if (const auto *memo = dynamic_cast<const MemoDocument *>(&document)) {
        place.kind = NoteKind::Memo;
        place.key.clear();
        value.text = memo->line(index);
    } else {
        return std::nullopt;
    }
    // Parsing the text form must give back the same place; this refuses an index beyond the kind's
    // count or a malformed key, so such a note is never sent out.
    if (NotePlace::parse(place.text()) != place)
        return std::nullopt;
    return std::pair{place, value};
}

// Builds the label for the conflict report; the date is read only by the kinds that have one.
QString describe(const NotePlace &place, const NoteValue &value)
{
    const QDate date = place.date();
    switch (place.kind) {
    case NoteKind::Desk:
        return QStringLiteral("%1年%2月%3日的记事").arg(date.year()).arg(date.month()).arg(date.day());
    case NoteKind::DayPlan:
        return QStringLiteral("%1年%2月%3日的日记事").arg(date.year()).arg(date.month()).arg(date.day());
    case NoteKind::Year:
        return QStringLiteral("%1年%2月的年度记事").arg(date.year()).arg(date.month());
    case NoteKind::General:
        return QStringLiteral("%1年%2月一般记事第%3行").arg(date.year()).arg(date.month()).arg(place.number);
    case NoteKind::Calendar:
        return QStringLiteral("日历记事第%1行").arg(place.number);
    case NoteKind::Memo:
        return QStringLiteral("备忘录第%1条").arg(place.number);
    case NoteKind::Anniversary:
        return QStringLiteral("纪念日“%1”").arg(value.anniversary.title);
    }
    return {};
}

} // namespace

SyncFolder::SyncFolder(TDM &store, QObject *parent) : QObject(parent), m_store(store) {}

SyncFolder::~SyncFolder()
{
    stop();
}

bool SyncFolder::start(const QString &folder, bool fill, QString *error)
{
    // Any running worker is finished first, and its last records are saved before the new folder
    // is checked.
    stop();
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.isAbsolute() || !info.isDir()) {
        *error = QStringLiteral("同步文件夹“%1”不存在。").arg(shown);
        return false;
    }
    if (!info.isWritable()) {
        *error = QStringLiteral("同步文件夹“%1”是只读的。").arg(shown);
        return false;
    }
    std::vector<SyncRecord> records;
    try {
        records = m_store.loadSyncRecords();
        // Switched on anew (perhaps another folder, perhaps after edits made while it was
        // off): nothing is known to be exchanged, so no file missing there may empty a note.
        // What the folder holds is read as new and met with the notes as they are.
        if (fill && !records.empty()) {
            // Forgetting is written to the store before m_records is rebuilt, so the emptied
            // records hold both in memory and on disk.
            NoteWrites forget;
            for (const SyncRecord &record : records)
                forget.forgottenSyncFiles.push_back(record.file);
            m_store.write(forget);
            records.clear();
        }
    } catch (const StoreError &failure) {
        *error = QStringLiteral("同步记录无法读取：%1").arg(QString::fromUtf8(failure.what()));
        return false;
    }
    m_records.clear();
    for (const SyncRecord &record : records)
        m_records.insert(record.file, record);
    m_folder = info.absoluteFilePath();
    FolderEvents events;
    // The callbacks capture this; stop, which the destructor calls, ends the worker before the
    // object goes away.
    events.written = [this](const auto &written, const QStringList &removed) {
        recordWritten(written, removed);
    };
    events.incoming = [this](const std::vector<IncomingFile> &files) { takeIn(files); };
    events.badFile = [this](const QString &file, const QString &reason) { onBadFile(file, reason); };
    events.writeFailed = [this](const QString &failure) {
        emit report(QStringLiteral("同步文件夹：%1").arg(failure));
    };
    events.fillProgress = [this](int done, qint64 seen, qint64 total) {
        emit fillProgress(done, seen, total);
    };
    events.filled = [this](int done) { emit filled(done); };
    events.scanned = [this] { emit scanned(); };
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("SyncFolder"));
    m_worker = new FolderWorker(m_folder, m_store.fileName(), this, std::move(events));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // records is copied into the call, and begin runs on the worker's thread once its event loop
    // has started.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, records, fill] { worker->begin(records, fill); });
    // Skipped when filling, where m_records is empty and every anniversary would count as never
    // exchanged.
    if (!fill)
        writeUnsyncedAnniversaries();
    return true;
}

void SyncFolder::writeUnsyncedAnniversaries()
{
    // Anniversaries kept by a version that did not sync them have never been exchanged:
    // they go out now (a file of the same name already there is read first, as always).
    // They are few, and looked at once a start.
    try {
        // An anniversary whose uid is unfit for a file name gets no place and is never written
        // out.
        for (const AnniversaryRow &row : m_store.loadAnniversaries())
            if (const auto place = NotePlace::anniversary(row.uid);
                place && !m_records.contains(place->fileName()))
                noteSaved(*place, NoteValue{{}, {}, 0, row});
    } catch (const StoreError &failure) {
        emit report(QStringLiteral("纪念日无法读取：%1").arg(QString::fromUtf8(failure.what())));
    }
}

void SyncFolder::stop()
{
    if (!m_worker)
        return;
    std::pair<std::vector<SyncRecord>, QStringList> last;
    // The blocking queued call runs finish on the worker's thread and waits for it, so `last`,
    // captured by reference, is filled before it is read here.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, &last] { last = worker->finish(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // m_worker is cleared before the records are saved, so handlers that check it treat the folder
    // as stopped from here on.
    m_worker = nullptr;
    recordWritten(last.first, last.second);
}

void SyncFolder::watch(NoteDocument *document)
{
    connect(document, &NoteDocument::saved, this, [this, document](const std::vector<int> &notes) {
        // Saves made while no folder runs are not queued for later; writeUnsyncedAnniversaries
        // covers only anniversaries at the next start.
        if (!m_worker)
            return;
        for (int index : notes)
            if (const auto note = savedNote(*document, index))
                noteSaved(note->first, note->second);
    });
}

void SyncFolder::watch(AnniversaryDocument *document)
{
    connect(document, &AnniversaryDocument::saved, this, [this](const std::vector<AnniversaryRow> &rows) {
        for (const AnniversaryRow &row : rows)
            if (const auto place = NotePlace::anniversary(row.uid))
                noteSaved(*place, NoteValue{{}, {}, 0, row});
    });
    connect(document, &AnniversaryDocument::removed, this, [this](const QString &uid) {
        if (const auto place = NotePlace::anniversary(uid))
            noteSaved(*place, NoteValue());
    });
}

void SyncFolder::noteSaved(const NotePlace &place, const NoteValue &value)
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, place, value] { worker->put(place, value); });
}

void SyncFolder::rescan()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->scanSoon(); });
}

void SyncFolder::recordWritten(const std::vector<SyncRecord> &records, const QStringList &removed)
{
    // The store is written first; m_records changes only when that succeeds, and recorded is
    // emitted only then.
    if (records.empty() && removed.isEmpty())
        return;
    NoteWrites writes;
    writes.syncRecords = records;
    writes.forgottenSyncFiles.assign(removed.begin(), removed.end());
    try {
        m_store.write(writes);
    } catch (const StoreError &failure) {
        // The files are written; without their records they are read again at the
        // next start and found equal to the notes, which only records them then.
        emit report(QStringLiteral("同步记录未能保存：%1").arg(QString::fromUtf8(failure.what())));
        return;
    }
    for (const SyncRecord &record : records)
        m_records.insert(record.file, record);
    for (const QString &file : removed)
        m_records.remove(file);
    emit recorded();
}

void SyncFolder::takeIn(const std::vector<IncomingFile> &files)
{
    if (!m_worker)
        return;
    NoteWrites writes;
    std::vector<std::pair<NotePlace, NoteValue>> rewrite;
    QStringList conflicts;
    bool notesWritten = false;
    bool anniversariesWritten = false;
    const auto written = [&](const NotePlace &place) {
        (place.kind == NoteKind::Anniversary ? anniversariesWritten : notesWritten) = true;
    };
    try {
        for (const IncomingFile &file : files) {
            const auto kept = m_records.constFind(file.file);
            // A file without a note is a removal made outside; the record gives the place it held.
            if (!file.note) {
                // Removed outside. A second report of the same removal finds no record.
                if (kept == m_records.constEnd())
                    continue;
                writes.forgottenSyncFiles.push_back(file.file);
                const std::optional<NotePlace> place = NotePlace::parse(kept->place);
                if (!place)
                    continue;
                const NoteValue ours = readNote(m_store, *place);
                // Ours is cleared only when it is unchanged since the last exchange or already
                // empty; a note changed here in the meantime is written out again instead.
                if (hashOf(*place, ours) == kept->hash || isEmptyNote(*place, ours)) {
                    addWrite(writes, *place, NoteValue());
                    written(*place);
                } else {
                    rewrite.push_back({*place, ours});
                }
                continue;
            }
            // A stamp equal to the recorded one means the file was already taken in.
            if (kept != m_records.constEnd() && kept->stamp == file.stamp)
                continue;
            const NotePlace &place = file.note->place;
            const NoteValue &theirs = file.note->value;
            const NoteValue ours = readNote(m_store, place);
            const QByteArray theirHash = hashOf(place, theirs);
            // The record gets their hash and stamp even when the values turn out equal, so the
            // same file is not read again.
            writes.syncRecords.push_back({file.file, place.text(), theirHash, file.stamp});
            const QByteArray ourHash = hashOf(place, ours);
            if (ourHash == theirHash)
                continue;
            // The record counts only when it names this same place, so a file that now holds
            // another place is not treated as unchanged.
            const bool unchangedHere =
                kept != m_records.constEnd() && kept->hash == ourHash && kept->place == place.text();
            if (unchangedHere || isEmptyNote(place, ours)) {
                addWrite(writes, place, theirs);
                written(place);
                // A sync program merged two versions on its way here (vdirsyncer's
                // conflict command): said as a merge made here would be.
                if (mergeCount(shownText(place, theirs)) > mergeCount(shownText(place, ours)))
                    conflicts << describe(place, theirs);
                continue;
            }
            // Both sides changed. Theirs may already be in ours (a merge this
            // computer made earlier came back): then ours simply goes out again.
            if (!isEmptyNote(place, theirs) && !shownText(place, ours).contains(shownText(place, theirs))) {
                const NoteValue merged = mergeTheirs(place, ours, theirs);
                addWrite(writes, place, merged);
                written(place);
                rewrite.push_back({place, merged});
                conflicts << describe(place, ours);
            } else {
                rewrite.push_back({place, ours});
            }
        }
        // All changes go to the store in one write; on failure m_records and the worker stay as
        // they were and nothing is emitted.
        m_store.write(writes);
    } catch (const StoreError &failure) {
        emit report(QStringLiteral("同步文件夹的更改未能保存：%1").arg(QString::fromUtf8(failure.what())));
        return;
    }
    for (const SyncRecord &record : writes.syncRecords)
        m_records.insert(record.file, record);
    for (const QString &file : writes.forgottenSyncFiles)
        m_records.remove(file);
    QStringList forgotten;
    for (const QString &file : writes.forgottenSyncFiles)
        forgotten << file;
    // The worker learns which records were accepted and which files were forgotten.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, records = writes.syncRecords, forgotten] {
        worker->accept(records, forgotten);
    });
    // Rewrites are queued only after the store write, so the worker receives the merged or kept
    // values after the accept call.
    for (const auto &[place, value] : rewrite)
        noteSaved(place, value);
    if (!conflicts.isEmpty())
        emit report(QStringLiteral("%1在两台电脑上都改过：保留了这里的版本，另一台电脑的版本附在后面。")
                        .arg(conflicts.join(QStringLiteral("、"))));
    if (notesWritten)
        emit notesChanged();
    if (anniversariesWritten)
        emit anniversariesChanged();
    emit applied();
}

void SyncFolder::onBadFile(const QString &file, const QString &reason)
{
    emit report(QStringLiteral("同步文件夹中的“%1”未读入，保持原样：%2").arg(file, reason));
}

} // namespace qelvio::sync
