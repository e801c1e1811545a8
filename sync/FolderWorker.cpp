#include "sync/FolderWorker.h"

#include "store/NoteScan.h"
#include "support/FileWrite.h"
#include "support/NoteText.h"
#include "sync/SyncStore.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QTimer>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qelvio::sync {

using namespace qelvio::store;

namespace {

// A file of the folder that may be a note: hidden files are temporary ones,
// ours or a sync program's.
bool isNoteFileName(const char *name)
{
    const size_t length = std::strlen(name);
    return name[0] != '.' && length > 4 && std::strcmp(name + length - 4, ".ics") == 0;
}

FolderWorker::Stamp stampOf(const struct stat &info)
{
    return {qint64(info.st_size), qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec),
            quint64(info.st_ino)};
}

// Every note file of the folder with its stamp, read with one directory pass
// and one stat each: a folder of a hundred thousand unchanged files costs that
// and nothing more.
QHash<QByteArray, FolderWorker::Stamp> listFolder(const QString &folder, qsizetype expected, bool *ok)
{
    QHash<QByteArray, FolderWorker::Stamp> files;
    files.reserve(expected);
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    *ok = directory != nullptr;
    if (!directory)
        return files;
    const int descriptor = dirfd(directory);
    while (const dirent *entry = readdir(directory)) {
        if (!isNoteFileName(entry->d_name))
            continue;
        struct stat info;
        if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.insert(QByteArray(entry->d_name), stampOf(info));
    }
    closedir(directory);
    return files;
}

// Written without a sync of its own (the caller syncs the file system once at
// the end), still under a temporary name first so no half file is ever seen.
bool writeUnsynced(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + name);
    const QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".new"));
    const int file =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(file, bytes.constData() + written, size_t(bytes.size() - written));
        if (step <= 0) {
            ::close(file);
            ::unlink(temporary.constData());
            return false;
        }
        written += step;
    }
    if (::close(file) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace

FolderWorker::FolderWorker(QString folder, QString databaseFile, QObject *context, FolderEvents events)
    : m_folder(std::move(folder)), m_databaseFile(std::move(databaseFile)), m_context(context),
      m_events(std::move(events))
{
}

FolderWorker::~FolderWorker() = default;

QString FolderWorker::stampOf(const QString &path)
{
    struct stat info;
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return qelvio::sync::stampOf(info).text();
}

QString FolderWorker::Stamp::text() const
{
    return QStringLiteral("%1:%2.%3:%4").arg(size).arg(seconds).arg(nanoseconds).arg(inode);
}

FolderWorker::Stamp FolderWorker::Stamp::parse(const QString &text)
{
    // Read in place: a start parses one stamp per file of the folder.
    qint64 values[4] = {};
    int field = 0;
    bool digits = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            values[field] = values[field] * 10 + (c.unicode() - '0');
            digits = true;
        } else if (field < 3 && digits && c == QLatin1Char(field == 1 ? '.' : ':')) {
            ++field;
            digits = false;
        } else {
            return {};
        }
    }
    if (field != 3 || !digits)
        return {};
    return {values[0], values[1], values[2], quint64(values[3])};
}

void FolderWorker::keep(const SyncRecord &record)
{
    m_records.insert(QFile::encodeName(record.file), {record.place, record.hash, Stamp::parse(record.stamp)});
}

void FolderWorker::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}

void FolderWorker::begin(const std::vector<SyncRecord> &records, bool fillFolder)
{
    m_records.reserve(qsizetype(records.size()));
    for (const SyncRecord &record : records)
        keep(record);
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(CoalesceMs);
    connect(m_writeTimer, &QTimer::timeout, this, &FolderWorker::flush);
    m_scanTimer = new QTimer(this);
    m_scanTimer->setSingleShot(true);
    m_scanTimer->setInterval(CoalesceMs);
    connect(m_scanTimer, &QTimer::timeout, this, &FolderWorker::scan);
    m_rescanTimer = new QTimer(this);
    m_rescanTimer->setInterval(RescanMs);
    connect(m_rescanTimer, &QTimer::timeout, this, &FolderWorker::scan);
    m_rescanTimer->start();
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(m_folder);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWorker::scanSoon);
    scan();
    if (fillFolder)
        fill();
}

void FolderWorker::put(const NotePlace &place, const NoteValue &value)
{
    m_pending[place.text()] = {place, value};
    if (m_writeTimer && !m_writeTimer->isActive())
        m_writeTimer->start();
}

void FolderWorker::scanSoon()
{
    if (m_scanTimer && !m_scanTimer->isActive())
        m_scanTimer->start();
}

void FolderWorker::accept(const std::vector<SyncRecord> &records, const QStringList &forgotten)
{
    for (const SyncRecord &record : records)
        keep(record);
    for (const QString &file : forgotten)
        m_records.remove(QFile::encodeName(file));
}

void FolderWorker::flush()
{
    auto [records, removed] = writePending();
    if (!records.empty() || !removed.isEmpty())
        post([events = m_events, records, removed] { events.written(records, removed); });
}

std::pair<std::vector<SyncRecord>, QStringList> FolderWorker::writePending()
{
    std::vector<SyncRecord> records;
    QStringList removed;
    auto pending = std::move(m_pending);
    m_pending.clear();
    bool changedOutside = false;
    for (const auto &[placeText, entry] : pending) {
        const auto &[place, value] = entry;
        const QString name = place.fileName();
        const QString path = m_folder + QLatin1Char('/') + name;
        const QString stamp = stampOf(path);
        const QByteArray key = QFile::encodeName(name);
        const auto kept = m_records.constFind(key);
        // A file changed from outside since we last saw it is read before it is
        // ever written over: the window's thread then decides, with the note as
        // it is by then.
        if (!stamp.isEmpty() && (kept == m_records.constEnd() || kept->stamp != Stamp::parse(stamp))) {
            changedOutside = true;
            continue;
        }
        const QString text = shownText(place, value);
        if (support::trimBlank(text).isEmpty()) {
            if (!stamp.isEmpty() && !QFile::remove(path)) {
                post([events = m_events, path] {
                    events.writeFailed(QStringLiteral("无法删除“%1”。").arg(QDir::toNativeSeparators(path)));
                });
                continue;
            }
            if (kept != m_records.constEnd()) {
                m_records.remove(key);
                removed << name;
            }
            continue;
        }
        const QByteArray hash = hashOf(place, value);
        if (kept != m_records.constEnd() && kept->hash == hash)
            continue;
        QString error;
        if (!support::replaceFile(path, noteFileText(place, value, &text), support::FileAccess::Private,
                                  &error)) {
            post([events = m_events, error] { events.writeFailed(error); });
            continue;
        }
        const SyncRecord record{name, place.text(), hash, stampOf(path)};
        keep(record);
        records.push_back(record);
    }
    if (changedOutside)
        scanSoon();
    return {records, removed};
}

std::pair<std::vector<SyncRecord>, QStringList> FolderWorker::finish()
{
    if (m_writeTimer)
        m_writeTimer->stop();
    if (m_scanTimer)
        m_scanTimer->stop();
    if (m_rescanTimer)
        m_rescanTimer->stop();
    delete m_watcher;
    m_watcher = nullptr;
    return writePending();
}

void FolderWorker::scan()
{
    bool ok = false;
    const QHash<QByteArray, Stamp> files = listFolder(m_folder, m_records.size() + 16, &ok);
    if (!ok) {
        // A folder that went away (an unmounted disk) is not a deletion of every note.
        if (!m_reportedMissingFolder)
            post([events = m_events, folder = m_folder] {
                events.badFile(folder, QStringLiteral("同步文件夹无法读取，暂不同步。"));
            });
        m_reportedMissingFolder = true;
        return;
    }
    m_reportedMissingFolder = false;
    // Handed over a batch at a time: each is taken in with its own transaction, and the
    // window answers its user between them while a second computer reads a large folder.
    std::vector<IncomingFile> incoming;
    const auto handOver = [this, &incoming] {
        if (!incoming.empty())
            post([events = m_events, batch = std::move(incoming)] { events.incoming(batch); });
        incoming.clear();
    };
    for (auto file = files.constBegin(); file != files.constEnd(); ++file) {
        const auto kept = m_records.constFind(file.key());
        if (kept != m_records.constEnd() && kept->stamp == file.value())
            continue;
        const auto bad = m_reportedBad.constFind(file.key());
        if (bad != m_reportedBad.constEnd() && *bad == file.value())
            continue;
        const QString name = QFile::decodeName(file.key());
        QFile reader(m_folder + QLatin1Char('/') + name);
        QString error;
        std::optional<ReadNote> note;
        if (!reader.open(QIODevice::ReadOnly))
            error = reader.errorString();
        else
            note = readNoteFile(reader.readAll(), &error);
        if (!note) {
            m_reportedBad.insert(file.key(), file.value());
            post([events = m_events, name, error] { events.badFile(name, error); });
            continue;
        }
        m_reportedBad.remove(file.key());
        incoming.push_back({name, file.value().text(), note->place.text(), note});
        if (incoming.size() >= IncomingBatch)
            handOver();
    }
    // A folder found empty where notes were exchanged is more likely another disk or a
    // mistake than every note deleted elsewhere: nothing is emptied for it.
    if (files.isEmpty() && !m_records.isEmpty()) {
        if (!m_reportedEmptyFolder)
            post([events = m_events, folder = m_folder] {
                events.badFile(folder, QStringLiteral("同步文件夹是空的，记事一条也没有删除。"
                                                      "若要重新开始，请在“同步文件夹…”中重新选择它。"));
            });
        m_reportedEmptyFolder = true;
    } else {
        m_reportedEmptyFolder = false;
        for (auto kept = m_records.constBegin(); kept != m_records.constEnd(); ++kept)
            if (!files.contains(kept.key()))
                incoming.push_back({QFile::decodeName(kept.key()), QString(), kept->place, std::nullopt});
    }
    handOver();
    post([events = m_events] { events.scanned(); });
}

namespace {

// The first filling's files as they are made, written by a thread of their own: making
// a file (reading the RTF, building the iCalendar text) and writing it (a new file and
// a rename in a large folder) each take about half the time, so the two overlap.
class FileWriterThread
{
  public:
    struct File
    {
        QString name;
        QByteArray bytes;
        QString place;
        QByteArray hash;
    };

    explicit FileWriterThread(QString folder) : m_folder(std::move(folder)), m_thread([this] { run(); }) {}
    ~FileWriterThread() { finish(); }

    // False once a write failed: nothing more is taken.
    bool add(File file)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.size() < QueueLength || !m_failure.isEmpty(); });
        if (!m_failure.isEmpty())
            return false;
        m_queue.push_back(std::move(file));
        m_changed.notify_all();
        return true;
    }

    // Waits for every file; the records of those written, and the failure if one was.
    std::pair<std::vector<SyncRecord>, QString> finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
        return {std::move(m_records), m_failure};
    }

    int written()
    {
        std::lock_guard lock(m_mutex);
        return int(m_records.size());
    }

  private:
    static constexpr size_t QueueLength = 256;

    void run()
    {
        for (;;) {
            File file;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_finished; });
                if (m_queue.empty())
                    return;
                file = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            const QString path = m_folder + QLatin1Char('/') + file.name;
            const bool ok = writeUnsynced(m_folder, file.name, file.bytes);
            std::lock_guard lock(m_mutex);
            if (!ok) {
                m_failure = QStringLiteral("无法写入“%1”。").arg(QDir::toNativeSeparators(path));
                m_queue.clear();
                m_changed.notify_all();
                return;
            }
            m_records.push_back({file.name, file.place, file.hash, FolderWorker::stampOf(path)});
        }
    }

    const QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<File> m_queue;
    bool m_finished = false;
    QString m_failure;
    std::vector<SyncRecord> m_records;
    std::thread m_thread;
};

} // namespace

void FolderWorker::fill()
{
    bool ok = false;
    const QHash<QByteArray, Stamp> files = listFolder(m_folder, m_records.size() + 16, &ok);
    FileWriterThread writer(m_folder);
    qint64 seen = 0;
    qint64 total = 0;
    QString failure;
    try {
        scanNotes(
            m_databaseFile,
            [&](const ScannedNote &scanned) {
                if (++seen % 500 == 0)
                    post([events = m_events, done = writer.written(), seen, total] {
                        events.fillProgress(done, seen, total);
                    });
                const auto note = scannedNote(scanned);
                if (!note)
                    return true;
                const auto &[place, value] = *note;
                const QString name = place.fileName();
                // A file already there came from elsewhere and is read by the scan.
                const QByteArray key = QFile::encodeName(name);
                if (files.contains(key) || m_records.contains(key))
                    return true;
                const QString text = shownText(place, value);
                if (support::trimBlank(text).isEmpty())
                    return true;
                return writer.add(
                    {name, noteFileText(place, value, &text), place.text(), hashOf(place, value)});
            },
            [&](qint64 count) { total = count; });
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    auto [records, writeFailure] = writer.finish();
    if (failure.isEmpty())
        failure = writeFailure;
    for (const SyncRecord &record : records)
        keep(record);
    // One sync for the whole folder instead of one per file.
    if (const int folder =
            ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::syncfs(folder);
        ::close(folder);
    }
    post([events = m_events, records = std::move(records), failure] {
        if (!records.empty())
            events.written(records, {});
        if (!failure.isEmpty())
            events.writeFailed(failure);
        events.filled(int(records.size()));
    });
}

} // namespace qelvio::sync
