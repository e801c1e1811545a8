#pragma once
// Looks at an existing database file with plain reads before SQLite opens it,
// so a damaged or foreign file is recognised without anything being written
// to it (SQLite itself may write to a file's header, or roll back a journal,
// as soon as it opens a file for writing).
#include <QString>

// Empty when the file looks like a sound SQLite database; otherwise the
// reason, as a sentence for the user.
QString findDatabaseFileDamage(const QString &file);
