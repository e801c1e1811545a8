#include "store/SqliteDatabase.h"

#include "store/StoreError.h"

#include <sqlite3.h>

namespace qelvio::store {

namespace {

// Another process holding the file briefly (a backup tool, a second reader)
// should delay a save, not fail it.
constexpr int BusyTimeoutMilliseconds = 2000;

} // namespace

SqliteDatabase::SqliteDatabase(const QString &file, OpenMode mode)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateFile)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray path = file.toUtf8();
    const int result = sqlite3_open_v2(path.constData(), &m_handle, flags, nullptr);
    if (result != SQLITE_OK) {
        const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                         : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw StoreError(message);
    }
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_timeout(m_handle, BusyTimeoutMilliseconds);
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_finalize(m_begin);
    sqlite3_finalize(m_commit);
    sqlite3_finalize(m_rollback);
    // The statements of the owner are finalized before this runs, so the
    // connection really closes and, in WAL mode, checkpoints and removes its
    // -wal and -shm files.
    sqlite3_close(m_handle);
}

void SqliteDatabase::execute(const char *sql)
{
    char *error = nullptr;
    const int result = sqlite3_exec(m_handle, sql, nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(result));
        sqlite3_free(error);
        throw StoreError(message);
    }
}

QString SqliteDatabase::queryText(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    int result = sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr);
    if (result != SQLITE_OK)
        fail(result, nullptr);
    QString text;
    result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                 sqlite3_column_bytes(statement, 0));
        result = SQLITE_OK;
    }
    if (result != SQLITE_OK && result != SQLITE_DONE) {
        const QString message = errorText(result, nullptr);
        sqlite3_finalize(statement);
        throw StoreError(message);
    }
    sqlite3_finalize(statement);
    return text;
}

qint64 SqliteDatabase::queryInteger(const char *sql)
{
    return queryText(sql).toLongLong();
}

void SqliteDatabase::setCheckpointOnClose(bool checkpoint)
{
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1, nullptr);
}

bool SqliteDatabase::isReadOnly() const
{
    return sqlite3_db_readonly(m_handle, "main") == 1;
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_handle);
}

void SqliteDatabase::begin()
{
    // IMMEDIATE takes the write lock at once, so a busy file makes the save
    // wait (busy timeout) at its start instead of failing half-way.
    runCached(m_begin, "BEGIN IMMEDIATE");
}

void SqliteDatabase::commit()
{
    runCached(m_commit, "COMMIT");
}

void SqliteDatabase::rollback() noexcept
{
    // A failed COMMIT or an I/O error may already have ended the transaction.
    if (sqlite3_get_autocommit(m_handle))
        return;
    if (!m_rollback && sqlite3_prepare_v2(m_handle, "ROLLBACK", -1, &m_rollback, nullptr) != SQLITE_OK)
        return;
    sqlite3_step(m_rollback);
    sqlite3_reset(m_rollback);
}

void SqliteDatabase::runCached(sqlite3_stmt *&statement, const char *sql)
{
    if (!statement) {
        const int result = sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr);
        if (result != SQLITE_OK)
            fail(result, sql);
    }
    const int result = sqlite3_step(statement);
    if (result != SQLITE_DONE) {
        const QString message = errorText(result, sql);
        sqlite3_reset(statement);
        throw StoreError(message);
    }
    sqlite3_reset(statement);
}

void SqliteDatabase::fail(int resultCode, const char *action) const
{
    throw StoreError(errorText(resultCode, action));
}

QString SqliteDatabase::errorText(int resultCode, const char *action) const
{
    QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
    if (message.isEmpty() || sqlite3_errcode(m_handle) == SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errstr(resultCode));
    if (action)
        message = QStringLiteral("%1 (%2)").arg(message, QString::fromUtf8(action));
    return message;
}

} // namespace qelvio::store
