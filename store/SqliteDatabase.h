#pragma once
// One SQLite connection, wrapped once so the rest of the store never sees a
// raw result code: every failure becomes a StoreError with SQLite's message.
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qelvio::store {

class SqliteDatabase
{
  public:
    enum class OpenMode {
        // Open a file that must already exist; SQLite never creates it.
        ExistingFile,
        // Create the file when it is missing.
        CreateFile,
    };

    // Throws StoreError when the file cannot be opened. Opening reads nothing
    // yet: SQLite looks at the file only when the first statement runs.
    SqliteDatabase(const QString &file, OpenMode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Runs one or more statements that return nothing of interest (schema, pragmas).
    void execute(const char *sql);
    // The first column of the first row as text; empty when there is no row.
    QString queryText(const char *sql);
    qint64 queryInteger(const char *sql);

    // Whether closing copies the write-ahead log into the database file and
    // removes it (SQLite's default). Off while a file is still being checked,
    // so a file that is then refused is closed exactly as it was found.
    void setCheckpointOnClose(bool checkpoint);

    bool isReadOnly() const;
    // Rows inserted or updated by the last statement.
    int changes() const;
    sqlite3 *handle() const { return m_handle; }

    // Transactions through statements prepared once; used by SqliteTransaction.
    void begin();
    void commit();
    // Never throws: it runs from destructors while an exception unwinds.
    void rollback() noexcept;

    // Raises the connection's current error, prefixed with what was being done.
    [[noreturn]] void fail(int resultCode, const char *action) const;
    QString errorText(int resultCode, const char *action) const;

  private:
    void runCached(sqlite3_stmt *&statement, const char *sql);

    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    sqlite3_stmt *m_rollback = nullptr;
};

} // namespace qelvio::store
