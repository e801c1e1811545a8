#pragma once
// Every note value a database file holds, named by where it belongs rather
// than by the table that holds it ("desk/20105/3", "general-colour/20105/1"),
// with its SQLite type and bytes: the two table layouts the store has had
// can be compared value for value.
#include <QByteArray>
#include <QString>
#include <map>
#include <utility>

// (SQLite type, bytes as SQLite gives them for that type)
using StoredValue = std::pair<int, QByteArray>;
using StoredValues = std::map<QString, StoredValue>;

// Reads the values of a file of the wide layout (user_version 1) or of the
// one-row-per-note layout (user_version 2). NULLs are absent.
StoredValues storedValues(const QString &file);
// PRAGMA user_version of a file, read without changing it.
int schemaVersion(const QString &file);
