#include "store/Backup.h"

#include "store/DatabaseCopy.h"
#include "store/DatabaseFileCheck.h"
#include "store/SqliteDatabase.h"
#include "store/StoreError.h"
#include "store/TDM.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace qelvio::store {

namespace {

const QRegularExpression &backupPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^CalendarD-(\\d{4})-(\\d{2})-(\\d{2})\\.db$"));
    return pattern;
}

// What a copy that was cut short leaves: the partial file written beside the
// target (see TDM::backupTo) and the journal SQLite kept for it.
const QRegularExpression &unfinishedCopyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^CalendarD-\\d{4}-\\d{2}-\\d{2}\\.db\\.[A-Za-z0-9]{6}\\.part(-journal|-wal|-shm)?$"));
    return pattern;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void removeUnfinishedCopies(const QDir &folder)
{
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        if (unfinishedCopyPattern().match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

// Keeps the newest `keep` copies by the date in their names, and today's in
// any case: with the clock set back, the copies of the real recent days stay
// the newest and are not pushed out by the wrong days.
void removeOldCopies(const QDir &folder, QDate today, int keep, BackupResult &result)
{
    std::vector<std::pair<QDate, QString>> copies;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = backupPattern().match(name);
        if (!match.hasMatch())
            continue;
        const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // A name with an impossible date was not written by us.
        if (day.isValid() && dailyBackupFileName(day) == name)
            copies.emplace_back(day, name);
    }
    std::sort(copies.begin(), copies.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = std::size_t(std::max(keep, 1)); i < copies.size(); ++i) {
        if (copies[i].first == today)
            continue;
        const QString file = folder.filePath(copies[i].second);
        if (QFile::remove(file))
            result.removed << file;
        else
            result.error = QStringLiteral("无法删除旧的备份“%1”。").arg(native(file));
    }
}

void report(const BackupResult &result)
{
    if (!result.error.isEmpty())
        qWarning().noquote() << QStringLiteral("记事数据库的备份：%1").arg(result.error);
}

} // namespace

QString dailyBackupFileName(QDate day)
{
    return QStringLiteral("CalendarD-%1-%2-%3.db")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

namespace {

// copy writes the database into the file or throws.
BackupResult dailyBackup(const std::function<void(const QString &)> &copy, const QString &backupFolder,
                         QDate today, int keep)
{
    BackupResult result;
    const QDir folder(backupFolder);
    const QString file = folder.filePath(dailyBackupFileName(today));
    const QFileInfo entry(file);
    // Only a sound database file of our own counts as today's copy; a link or a
    // damaged file under its name is replaced (the copy is renamed over the name).
    const bool todaysCopy = entry.isFile() && !entry.isSymLink() && findDatabaseFileDamage(file).isEmpty();
    if (todaysCopy) {
        result.outcome = BackupResult::Outcome::AlreadyMadeToday;
        result.file = file;
    } else if (entry.exists() && !entry.isFile() && !entry.isSymLink()) {
        result.error = QStringLiteral("“%1”不是文件，无法备份到这里。").arg(native(file));
    } else if (!makeBackupFolder(backupFolder)) {
        result.error = QStringLiteral("无法创建备份文件夹“%1”。").arg(native(backupFolder));
    } else {
        removeUnfinishedCopies(folder);
        try {
            copy(file);
            result.outcome = BackupResult::Outcome::Made;
            result.file = file;
        } catch (const std::exception &error) {
            result.error =
                QStringLiteral("“%1”未能写成：%2").arg(native(file), QString::fromUtf8(error.what()));
        }
    }
    // Old copies go only once today's is safely there.
    if (result.outcome != BackupResult::Outcome::Failed)
        removeOldCopies(folder, today, keep, result);
    report(result);
    return result;
}

} // namespace

QString newestSoundBackup(const QString &backupFolder)
{
    const QFileInfoList copies =
        QDir(backupFolder).entryInfoList({QStringLiteral("CalendarD-*.db")}, QDir::Files, QDir::Time);
    for (const QFileInfo &copy : copies) {
        if (!copy.isSymLink() && findDatabaseFileDamage(copy.absoluteFilePath()).isEmpty())
            return copy.absoluteFilePath();
    }
    return {};
}

bool restoreBackup(const QString &databaseFile, const QString &copy, QString *error)
{
    const auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("无法用备份“%1”恢复记事数据库：%2").arg(native(copy), why);
        return false;
    };
    const QString partial = databaseFile + QStringLiteral(".restoring");
    QFile::remove(partial);
    if (!QFile::copy(copy, partial) ||
        !QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner)) {
        QFile::remove(partial);
        return failed(QStringLiteral("无法写入副本（磁盘可能已满）。"));
    }
    QStringList standing;
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QFileInfo entry(databaseFile + QLatin1String(suffix));
        if (entry.exists() || entry.isSymLink())
            standing << entry.absoluteFilePath();
    }
    QStringList moved;
    QString aside;
    if (!standing.isEmpty()) {
        const QDir folder = QFileInfo(databaseFile).dir();
        aside = folder.filePath(QStringLiteral("damaged-") +
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        for (int attempt = 2; QFileInfo::exists(aside); ++attempt)
            aside = aside.section(QLatin1Char('~'), 0, 0) + QStringLiteral("~%1").arg(attempt);
        if (!QDir().mkdir(aside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            QFile::remove(partial);
            return failed(QStringLiteral("无法建立文件夹“%1”。").arg(native(aside)));
        }
        for (const QString &file : standing) {
            const QString target = aside + QLatin1Char('/') + QFileInfo(file).fileName();
            if (!QFile::rename(file, target)) {
                for (const QString &back : moved)
                    QFile::rename(aside + QLatin1Char('/') + QFileInfo(back).fileName(), back);
                QFile::remove(partial);
                return failed(QStringLiteral("无法移开“%1”。").arg(native(file)));
            }
            moved << file;
        }
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(databaseFile).constData()) !=
        0) {
        for (const QString &back : moved)
            QFile::rename(aside + QLatin1Char('/') + QFileInfo(back).fileName(), back);
        QFile::remove(partial);
        return failed(QStringLiteral("无法把副本放到原处。"));
    }
    return true;
}

bool makeBackupFolder(const QString &folder)
{
    // Beside the database, whose folder exists; readable by the user alone, like the
    // notes it holds copies of. A folder that is there keeps its mode.
    return QFileInfo(folder).isDir() ||
           QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

BackupResult makeDailyBackup(TDM &store, const QString &backupFolder, QDate today, int keep)
{
    return dailyBackup([&](const QString &file) { store.backupTo(file); }, backupFolder, today, keep);
}

namespace {

// The database's own damage, as opposed to a failure to write the copy.
struct DamageFound : StoreError
{
    using StoreError::StoreError;
};

void checkAndCopy(const QString &databaseFile, const QString &target, int pagesPerStep,
                  const std::atomic_bool *stop)
{
    if (!QFileInfo(databaseFile).isFile())
        throw StoreError(QStringLiteral("记事数据库“%1”不存在。").arg(native(databaseFile)));
    if (const QString damage = findDatabaseFileDamage(databaseFile); !damage.isEmpty())
        throw DamageFound(damage);
    SqliteDatabase source(databaseFile, SqliteDatabase::OpenMode::ExistingFile);
    // This connection only reads; closing it must not write the log into the file.
    source.setCheckpointOnClose(false);
    // One read transaction over the check and every step of the copy: the program's
    // saves meanwhile go to the log, and the copy is of the snapshot that was checked.
    source.execute("BEGIN");
    try {
        checkIsNoteDatabase(source);
        QString check = source.queryText("PRAGMA quick_check(1)");
        if (check != QLatin1String("ok")) {
            // The engine's finding speaks of pages and trees: the log keeps it.
            qWarning("Note database failed its check: %s",
                     qPrintable(check.remove(QStringLiteral("*** in database main ***")).simplified()));
            throw DamageFound(QStringLiteral("数据库文件已损坏（完整性检查没有通过）。"));
        }
    } catch (const DamageFound &) {
        throw;
    } catch (const std::exception &error) {
        // Pages too damaged to be read at all.
        throw DamageFound(QString::fromUtf8(error.what()));
    }
    copyDatabase(source, target, pagesPerStep, stop);
    source.rollback();
}

} // namespace

BackupResult makeDailyBackup(const QString &databaseFile, const QString &backupFolder, QDate today, int keep,
                             int pagesPerStep, const std::atomic_bool *stop)
{
    QString damage;
    BackupResult result = dailyBackup(
        [&](const QString &file) {
            try {
                checkAndCopy(databaseFile, file, pagesPerStep, stop);
            } catch (const DamageFound &error) {
                damage = explainInChinese(error.text());
                throw;
            }
        },
        backupFolder, today, keep);
    if (!damage.isEmpty()) {
        result.damaged = true;
        result.error = damage; // for the user: the file's own state, not the copy's
    }
    return result;
}

DailyCare::DailyCare(const QString &databaseFile, const QString &backupFolder, QObject *parent)
    : QObject(parent), m_databaseFile(databaseFile), m_backupFolder(backupFolder)
{
}

DailyCare::~DailyCare()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool DailyCare::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void DailyCare::start(QDate today, int keep)
{
    if (isRunning())
        return;
    delete m_thread;
    // 256 pages (1 MB) a step: a stop at quitting waits for one step at most.
    m_thread = QThread::create([this, today, keep] {
        const BackupResult result =
            makeDailyBackup(m_databaseFile, m_backupFolder, today, keep, 256, &m_stop);
        QMetaObject::invokeMethod(
            this, [this, result] { emit finished(result); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("daily backup"));
    m_thread->start(QThread::LowPriority);
}

} // namespace qelvio::store
