#pragma once
// Direct access to a note database file from the tests, past the data
// module: row counts, single values and schema changes the module never makes.
#include <QString>
#include <QVariant>

struct sqlite3;

class RawDatabase
{
  public:
    explicit RawDatabase(const QString &file);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    void execute(const QString &sql);
    // The first column of the first row: integer, text or blob (as QByteArray);
    // invalid when there is no row or the value is NULL.
    QVariant value(const QString &sql);

  private:
    sqlite3 *m_handle = nullptr;
};
