#pragma once
// A write transaction that rolls back unless committed, so a save that fails
// half-way leaves the file as it was before the save.

namespace qelvio::store {

class SqliteDatabase;

class SqliteTransaction
{
  public:
    explicit SqliteTransaction(SqliteDatabase &database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

  private:
    SqliteDatabase &m_database;
    bool m_finished = false;
};

} // namespace qelvio::store
