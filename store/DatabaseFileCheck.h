#pragma once
// Looks at an existing database file with plain reads before SQLite opens it,
// so a damaged or foreign file is recognised without anything being written
// to it (SQLite itself may write to a file's header, or roll back a journal,
// as soon as it opens a file for writing).
#include <QString>

namespace qelvio::store {

class SqliteDatabase;

// Empty when the file looks like a sound SQLite database; otherwise the
// reason, as a sentence for the user.
QString findDatabaseFileDamage(const QString &file);

// Throws StoreError, in the user's words, unless the open file carries a format
// version of ours that this program can use. It reads only the header: the tables
// are checked by compiling the statements, and every page by the check that runs
// with the daily backup, off the start path (on a notebook of many years it reads
// hundreds of megabytes).
void checkIsNoteDatabase(SqliteDatabase &database);

} // namespace qelvio::store
