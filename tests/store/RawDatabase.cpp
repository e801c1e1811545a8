/*
 * Opens its own SQLite connection to a file, so tests can build foreign databases, alter a note
 * database while the store is open, or read single values from it. Any SQLite failure becomes a
 * std::runtime_error carrying SQLite's message, and the connection closes when the object is
 * destroyed.
 */
#include "tests/store/RawDatabase.h"

#include <QByteArray>
#include <sqlite3.h>
#include <stdexcept>

RawDatabase::RawDatabase(const QString &file)
{
    // The file is created when it does not exist, so a missing path yields a new empty database
    // rather than an error.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_handle));
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(m_handle);
}

void RawDatabase::execute(const QString &sql)
{
    char *error = nullptr;
    // sqlite3_exec runs each statement in the text in turn and stops at the first one that fails.
    if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

QVariant RawDatabase::value(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // Only the first statement is compiled; any text after it is ignored.
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_handle));
    QVariant result;
    // Only column 0 of the first row is read; no row, a NULL or a REAL value leaves the returned
    // QVariant invalid.
    if (sqlite3_step(statement) == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER:
            result = sqlite3_column_int64(statement, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                       sqlite3_column_bytes(statement, 0));
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                                sqlite3_column_bytes(statement, 0));
            break;
        default:
            break;
        }
    }
    sqlite3_finalize(statement);
    return result;
}
