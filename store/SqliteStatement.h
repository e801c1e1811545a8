#pragma once
// A prepared SQLite statement that is prepared once and reused: bind, step,
// read columns, reset. Parameter and column indexes are SQLite's (parameters
// from 1, columns from 0).
#include <QByteArray>
#include <QString>

struct sqlite3_stmt;

namespace qelvio::store {

class SqliteDatabase;

class SqliteStatement
{
  public:
    // Throws StoreError when the statement does not compile, for instance
    // because a table or column of the schema is missing.
    SqliteStatement(SqliteDatabase &database, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindText(int index, const QString &text);
    // The bytes are not copied: they must stay alive until reset(), which the
    // Use guard guarantees for values owned by the caller of a store operation.
    void bindBlob(int index, const QByteArray &bytes);
    void bindInteger(int index, qint64 value);

    // True while a row is ready to read; false when the statement has finished.
    bool step();
    // Steps a statement that returns no rows.
    void run();
    // Ends the statement's read of the file and drops its bindings. An
    // unfinished SELECT would otherwise keep its snapshot and stall WAL
    // checkpoints.
    void reset() noexcept;

    // Whether the column holds a BLOB, whatever its declared type.
    bool isBlobAt(int column) const;
    QByteArray blobAt(int column) const;
    QString textAt(int column) const;
    qint64 integerAt(int column) const;

    // Resets the statement when a store operation leaves, also by exception.
    class Use
    {
      public:
        explicit Use(SqliteStatement &statement) : m_statement(statement) {}
        ~Use() { m_statement.reset(); }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

      private:
        SqliteStatement &m_statement;
    };

  private:
    void check(int resultCode) const;

    SqliteDatabase &m_database;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace qelvio::store
