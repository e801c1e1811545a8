/*
 * Holds one compiled statement of a SqliteDatabase for its whole life and turns every non-OK
 * result code into a StoreError through the database's fail(). A use binds parameters, steps until
 * step() returns false, reads columns while a row is ready, then resets, normally through a Use
 * guard.
 */
#include "store/SqliteStatement.h"

#include "store/SqliteDatabase.h"
#include "store/StoreError.h"

#include <sqlite3.h>

namespace qelvio::store {

SqliteStatement::SqliteStatement(SqliteDatabase &database, const QString &sql) : m_database(database)
{
    const QByteArray text = sql.toUtf8();
    // SQLITE_PREPARE_PERSISTENT hints that the statement is kept and reused; passing the byte
    // length spares SQLite a search for a terminator.
    const int result = sqlite3_prepare_v3(database.handle(), text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    if (result != SQLITE_OK)
        database.fail(result, nullptr);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, needed because `bytes` dies when this
    // method returns.
    check(sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bindBlob(int index, const QByteArray &bytes)
{
    // constData() is never null, so an empty value is stored as an empty
    // blob rather than NULL; both load as an empty editor.
    check(sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC));
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Busy after the timeout, I/O or any other failure throws here; fail() is [[noreturn]], so
    // nothing follows.
    m_database.fail(result, nullptr);
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

void SqliteStatement::reset() noexcept
{
    sqlite3_reset(m_statement);
    // Reset alone keeps bindings; clearing drops pointers to blobs bound without a copy and leaves
    // a forgotten parameter NULL, not stale.
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isBlobAt(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_BLOB;
}

QByteArray SqliteStatement::blobAt(int column) const
{
    const void *data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

QString SqliteStatement::textAt(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

qint64 SqliteStatement::integerAt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void SqliteStatement::check(int resultCode) const
{
    if (resultCode != SQLITE_OK)
        m_database.fail(resultCode, nullptr);
}

} // namespace qelvio::store
