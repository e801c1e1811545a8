/*
 * Makes a whole copy of an open SQLite database with SQLite's online backup API. The copy goes
 * into a temporary file beside the target, which is renamed over the target only after every page
 * has been copied.
 */
#include "store/DatabaseCopy.h"

#include "store/SqliteDatabase.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>

namespace qelvio::store {

void copyDatabase(SqliteDatabase &source, const QString &targetFile, int pagesPerStep,
                  const std::atomic_bool *stop)
{
    const QFileInfo info(targetFile);
    // The name form "<target>.XXXXXX.part" is the one that Backup.cpp's cleanup of unfinished
    // copies matches.
    QTemporaryFile partial(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                           QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        throw StoreError(QStringLiteral("无法创建备份文件：%1").arg(partial.errorString()));
    // Closed so that SQLite opens the empty file itself, which is why ExistingFile mode works on
    // it.
    partial.close();
    {
        SqliteDatabase copy(partial.fileName(), SqliteDatabase::OpenMode::ExistingFile);
        sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        if (!backup)
            copy.fail(sqlite3_errcode(copy.handle()), nullptr);
        int stepResult = SQLITE_OK;
        bool stopped = false;
        // BUSY and LOCKED are retried after a 5 ms pause; DONE or any other error ends the loop.
        while (stepResult == SQLITE_OK || stepResult == SQLITE_BUSY || stepResult == SQLITE_LOCKED) {
            if (stop && stop->load()) {
                stopped = true;
                break;
            }
            stepResult = sqlite3_backup_step(backup, pagesPerStep < 0 ? -1 : pagesPerStep);
            if (stepResult == SQLITE_BUSY || stepResult == SQLITE_LOCKED)
                sqlite3_sleep(5);
        }
        // Finished in every case, so the backup object is released before any throw.
        const int finishResult = sqlite3_backup_finish(backup);
        // On the throw, partial still holds its temporary name, and QTemporaryFile deletes the
        // file when it goes out of scope.
        if (stopped)
            throw StoreError(QStringLiteral("备份在完成之前停止了。"));
        if (stepResult != SQLITE_DONE)
            copy.fail(stepResult, nullptr);
        if (finishResult != SQLITE_OK)
            copy.fail(finishResult, nullptr);
    }
    // rename() replaces an earlier copy in one step.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(targetFile).constData()) != 0)
        throw StoreError(QStringLiteral("无法写入备份文件“%1”。").arg(QDir::toNativeSeparators(targetFile)));
}

} // namespace qelvio::store
