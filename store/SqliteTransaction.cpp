/*
 * Begins at construction; unless commit() returned, rolls back at destruction. A throwing commit
 * leaves m_finished false, so the rollback still runs.
 */
#include "store/SqliteTransaction.h"

#include "store/SqliteDatabase.h"

namespace qelvio::store {

SqliteTransaction::SqliteTransaction(SqliteDatabase &database) : m_database(database)
{
    m_database.begin();
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_finished)
        m_database.rollback();
}

void SqliteTransaction::commit()
{
    m_database.commit();
    m_finished = true;
}

} // namespace qelvio::store
