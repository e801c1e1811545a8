#pragma once
// The tables of the note database and the statements that read and write
// them. Column names and order are fixed here once; the data module only
// binds values by position.
#include <QString>
#include <QStringList>

namespace NoteSchema {

// user_version of a database made by this schema; a later schema raises it
// and migrates older files step by step.
constexpr int Version = 1;

constexpr int CellCount = 42;
constexpr int MonthCount = 12;
constexpr int LineCount = 42;
constexpr int MemoLineCount = 11;

// Statements that create every table and the required memo row, and set the
// schema version; run in one transaction on a new file.
QString creationScript();

// Table names a database of ours must hold.
QStringList tableNames();

struct Table
{
    QString name;
    QString key;
    QStringList columns; // the value columns, in table order, after the key
};

Table monthCells();      // TailiNew
Table dayPlans();        // TailiNew_day
Table yearNotes();       // YearJishi
Table generalTexts();    // edtText
Table generalColours();  // edtTextColor
Table calendarTexts();   // RiliJishi
Table calendarColours(); // RiliColor
Table memo();            // beiwanglu

// INSERT of the key and all value columns (parameters ?1 = key, ?2.. = values)
// that updates the existing row of the key instead, so a key has one row.
QString upsert(const Table &table);
// Upsert of a single value column (?1 = key, ?2 = value) that leaves the row
// alone when the stored value already equals the new one.
QString upsertOneColumnWhenDifferent(const Table &table, int column);
// SELECT of the value columns of the row of a key (?1).
QString select(const Table &table);

} // namespace NoteSchema
