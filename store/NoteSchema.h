#pragma once
// The tables of the note database and the statements that read and write
// them. Table and column names are fixed here once; the data module only
// binds values by position.
//
// Schema version 2 keeps every rich-text note and every one-line note in a
// row of its own, so a keystroke rewrites one note and never its 41
// neighbours. Version 1 kept a month's 42 desk notes, a year's 12 notes and
// a page's 42 lines side by side in one wide row; such a file is migrated
// when it is opened (upgradeStep). Version 3 adds the search index
// (SearchText, SearchIndex, SearchState), kept by the data module with every
// save; version 4 the anniversaries and the reminders already shown; version
// 5 what was last exchanged with the sync folder.
#include <QString>
#include <QStringList>

namespace qelvio::store {

namespace NoteSchema {

// user_version of a database made by this schema.
constexpr int Version = 6;

constexpr int CellCount = 42;
constexpr int MonthCount = 12;
constexpr int LineCount = 42;
constexpr int MemoLineCount = 11;

// The two sheets of one-line notes share one table, told apart by this column.
inline constexpr const char *GeneralSheet = "general";
inline constexpr const char *CalendarSheet = "calendar";

// Statements that create every table and the required memo row, and set the
// schema version; run in one transaction on a new file.
QString creationScript();

// Statements that turn a database of version `from` into version from + 1,
// raising user_version. The data module runs every step from the file's
// version up to Version in one transaction, so a failure leaves the file as
// it was. 1 -> 2: the row-per-note tables are filled from the wide rows
// (every value that is not NULL, copied as stored, type and bytes) and the
// wide tables are dropped. 2 -> 3: the tables of the search index are
// added, empty and not yet built (the program builds them once, showing its
// progress). 3 -> 4: the anniversaries and the reminders shown. 4 -> 5: the
// table of the sync folder's last exchange (SyncState), empty. 5 -> 6: every
// anniversary gets a uid (random), unique, by which the sync folder names it, and
// the search index gets the table of notes whose tokens wait (SearchPending). A new version
// adds its step here and a fixture of the version before it to
// tests/store/data/.
QString upgradeStep(int from);

// The search index's tables (store/SearchIndex): dropped when they exist, then made
// empty; `built` records them as complete (a new, empty notebook) or not.
QString searchTablesScript(bool built);

// Table names a database of this version must hold. The search index's tables are
// not among them: a damaged index is made anew, never a reason to refuse the notes.
QStringList tableNames();

struct Table
{
    QString name;
    QString key;
    QStringList columns; // the value columns, in table order, after the key
};

// Tables that kept their version 1 form: one row per key already.
Table dayPlans(); // TailiNew_day
Table memo();     // beiwanglu

// INSERT of the key and all value columns (parameters ?1 = key, ?2.. = values)
// that updates the existing row of the key instead, so a key has one row.
QString upsert(const Table &table);
// Upsert of a single value column (?1 = key, ?2 = value) that leaves the row
// alone when the stored value already equals the new one.
QString upsertOneColumnWhenDifferent(const Table &table, int column);
// SELECT of the value columns of the row of a key (?1).
QString select(const Table &table);

// One note per row. Note numbers count from 1 as the fields do (RichEdit1..42,
// Month1..12, Edit1..42).
// ?1 month key, ?2 number, ?3 content / SELECT number, content WHERE month key = ?1
QString upsertDeskNote();
QString selectDeskNotes();
// ?1 year, ?2 month, ?3 content / SELECT month, content WHERE year = ?1
QString upsertYearNote();
QString selectYearNotes();
// ?1 sheet, ?2 key, ?3 number, ?4 text, ?5 colour / SELECT number, text, colour
// WHERE sheet = ?1 AND key = ?2
QString upsertLineNote();
QString selectLineNotes();

// Anniversaries, one row each under a row id (?1 id, or NULL for a new row, then
// the columns of anniversaryColumns() from ?2), and the reminders shown, one row
// per anniversary and occurrence day, so none is shown twice. An update whose
// uid is NULL keeps the row's own.
QStringList anniversaryColumns();
QString insertAnniversary();
QString updateAnniversary();
QString deleteAnniversary();
QString selectAnniversaries(); // id, then anniversaryColumns()
QString selectAnniversaryId(); // ?1 uid
// ?1 anniversary, ?2 occurrence day (yyyy-MM-dd), ?3 when shown; nothing when known.
QString insertReminderShown();
QString selectReminderShown(); // ?1 anniversary, ?2 occurrence day
QString deleteRemindersOf();   // ?1 anniversary

// What was last exchanged with each file of the sync folder: ?1 file name, ?2
// the note's place, ?3 the hash of the note's value then, ?4 the file's stamp.
QString upsertSyncState();
QString selectSyncStates();
QString deleteSyncState();

} // namespace NoteSchema

} // namespace qelvio::store
