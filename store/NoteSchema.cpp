#include "store/NoteSchema.h"

#include "store/SearchIndex.h"

namespace qelvio::store {

namespace NoteSchema {

namespace {

QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << prefix + QString::number(i);
    return names;
}

QString createTable(const Table &table, const QString &keyType, const QString &valueType)
{
    QStringList columns{QStringLiteral("%1 %2 PRIMARY KEY NOT NULL").arg(table.key, keyType)};
    for (const QString &column : table.columns)
        columns << column + QLatin1Char(' ') + valueType;
    return QStringLiteral("CREATE TABLE %1(%2);\n").arg(table.name, columns.join(QStringLiteral(", ")));
}

// Ordinary row-id tables, not WITHOUT ROWID: a note of about a kilobyte then
// fits its leaf page whole, so rewriting it touches that one page, while the
// primary-key index is left alone because the key never changes.
QString createNoteTables()
{
    return QStringLiteral(
        "CREATE TABLE DeskNote(monthKey TEXT NOT NULL, number INTEGER NOT NULL, content BLOB,"
        " PRIMARY KEY(monthKey, number));\n"
        "CREATE TABLE YearNote(year INTEGER NOT NULL, month INTEGER NOT NULL, content BLOB,"
        " PRIMARY KEY(year, month));\n"
        "CREATE TABLE LineNote(sheet TEXT NOT NULL, key TEXT NOT NULL, number INTEGER NOT NULL,"
        " text TEXT, colour INTEGER, PRIMARY KEY(sheet, key, number));\n");
}

// Copies column N of every wide row into a row of its own, N = 1..count.
QString spreadColumns(const QString &insert, const QString &selectPattern, int count)
{
    QString script;
    for (int number = 1; number <= count; ++number)
        script += insert + selectPattern.arg(number) + QStringLiteral(";\n");
    return script;
}

QString spreadLineSheet(const QString &sheet, const QString &texts, const QString &textPrefix,
                        const QString &colours)
{
    // Texts and colours were two rows under the same key, either of which may
    // be missing; a line exists when either of its values was stored.
    const QString insert = QStringLiteral("INSERT INTO LineNote(sheet, key, number, text, colour) ");
    const QString withText = QStringLiteral(
        "SELECT '%1', t.edtYearMonth, %2, t.%3%2, c.Color%2 FROM %4 t LEFT JOIN %5 c "
        "ON c.edtYearMonth = t.edtYearMonth WHERE t.%3%2 IS NOT NULL OR c.Color%2 IS NOT NULL");
    const QString colourOnly = QStringLiteral(
        "SELECT '%1', c.edtYearMonth, %2, NULL, c.Color%2 FROM %3 c WHERE c.Color%2 IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM %4 t WHERE t.edtYearMonth = c.edtYearMonth)");
    QString script;
    for (int number = 1; number <= LineCount; ++number) {
        script += insert + withText.arg(sheet, QString::number(number), textPrefix, texts, colours) +
                  QStringLiteral(";\n");
        script +=
            insert + colourOnly.arg(sheet, QString::number(number), colours, texts) + QStringLiteral(";\n");
    }
    return script;
}

// The reminders shown name their anniversary without a foreign key: the
// anniversary's removal deletes them in the same transaction.
QString createAnniversaryTables()
{
    return QStringLiteral(
        "CREATE TABLE Anniversary(id INTEGER PRIMARY KEY, title TEXT NOT NULL, repeat INTEGER NOT NULL,"
        " year INTEGER NOT NULL, month INTEGER NOT NULL, day INTEGER NOT NULL, lunarMonth INTEGER,"
        " lunarDay INTEGER, lunarLeap INTEGER, notes TEXT, remindDays INTEGER, remindMinute INTEGER,"
        " remindFrom TEXT);\n"
        "CREATE TABLE AnniversaryReminder(anniversary INTEGER NOT NULL, occurrence TEXT NOT NULL,"
        " shownAt TEXT, PRIMARY KEY(anniversary, occurrence));\n");
}

// Each anniversary's own name, the same on every computer the notebook is synced
// to (its file in the sync folder is named by it). Rows that had none get a random
// one; the program gives new rows a UUID.
// The notes whose search tokens wait for a fold (store/SearchIndex), with the text
// the token table holds of them; an index of version 5 has every note's tokens.
QString searchPendingTable()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS SearchPending(id INTEGER PRIMARY KEY, indexed NOT NULL);\n");
}

QString addAnniversaryUids()
{
    return QStringLiteral("ALTER TABLE Anniversary ADD COLUMN uid TEXT;\n"
                          "UPDATE Anniversary SET uid=lower(hex(randomblob(16))) WHERE uid IS NULL;\n"
                          "CREATE UNIQUE INDEX AnniversaryUid ON Anniversary(uid);\n");
}

} // namespace

Table dayPlans()
{
    return {QStringLiteral("TailiNew_day"), QStringLiteral("daydate"), {QStringLiteral("daycontent")}};
}

Table memo()
{
    return {QStringLiteral("beiwanglu"), QStringLiteral("memkey"),
            numbered(QStringLiteral("edt"), MemoLineCount)};
}

namespace {

// One row per file of the sync folder that was last written or read by us: the
// place of its note, a hash of the note as exchanged and the file's size and time
// then, so an unchanged file is known by its stamp alone at start.
QString createSyncState()
{
    return QStringLiteral("CREATE TABLE SyncState(file TEXT PRIMARY KEY NOT NULL, place TEXT NOT NULL,"
                          " hash BLOB, stamp TEXT);\n");
}

} // namespace

QString creationScript()
{
    // Rich-text notes are BLOBs: they hold RTF bytes, which are not UTF-8.
    QString script = createNoteTables();
    script += createTable(dayPlans(), QStringLiteral("TEXT"), QStringLiteral("BLOB"));
    script += createTable(memo(), QStringLiteral("TEXT"), QStringLiteral("TEXT"));
    script += createAnniversaryTables();
    script += addAnniversaryUids();
    script += QStringLiteral("INSERT INTO beiwanglu(memkey) VALUES('bwl');\n");
    script += searchTablesScript(true);
    script += createSyncState();
    script += QStringLiteral("PRAGMA user_version=%1;\n").arg(Version);
    return script;
}

namespace {

QString upgradeFromVersion1()
{
    QString script = createNoteTables();
    script += spreadColumns(
        QStringLiteral("INSERT INTO DeskNote(monthKey, number, content) "),
        QStringLiteral("SELECT YearMonth, %1, redt%1 FROM TailiNew WHERE redt%1 IS NOT NULL"), CellCount);
    script += spreadColumns(
        QStringLiteral("INSERT INTO YearNote(year, month, content) "),
        QStringLiteral("SELECT year, %1, Month%1 FROM YearJishi WHERE Month%1 IS NOT NULL"), MonthCount);
    script += spreadLineSheet(QLatin1String(GeneralSheet), QStringLiteral("edtText"), QStringLiteral("Edit"),
                              QStringLiteral("edtTextColor"));
    script += spreadLineSheet(QLatin1String(CalendarSheet), QStringLiteral("RiliJishi"),
                              QStringLiteral("edtr"), QStringLiteral("RiliColor"));
    for (const char *table : {"TailiNew", "YearJishi", "edtText", "edtTextColor", "RiliJishi", "RiliColor"})
        script += QStringLiteral("DROP TABLE %1;\n").arg(QLatin1String(table));
    return script;
}

} // namespace

QString upgradeStep(int from)
{
    QString script;
    switch (from) {
    case 1:
        script = upgradeFromVersion1();
        break;
    case 2:
        script = searchTablesScript(false);
        break;
    case 3:
        script = createAnniversaryTables();
        break;
    case 4:
        script = createSyncState();
        break;
    case 5:
        script = addAnniversaryUids() + searchPendingTable();
        break;
    default:
        return {};
    }
    return script + QStringLiteral("PRAGMA user_version=%1;\n").arg(from + 1);
}

QString searchTablesScript(bool built)
{
    // Contentless (the text is in SearchText once), without positions (detail=none)
    // and without sizes (columnsize=0, results are ordered by date, not ranked):
    // a query of a word finds the notes holding its tokens, and the word itself is
    // checked in the text where its pairs could occur apart. Tokens are made by
    // searchtext and joined by spaces, which the ascii tokenizer splits on.
    // SearchText's column has no type, so that its values stay TEXT or BLOB as written
    // (a text as it is, or deflated).
    QString script =
        QStringLiteral("DROP TABLE IF EXISTS SearchIndex;\n"
                       "DROP TABLE IF EXISTS SearchText;\n"
                       "DROP TABLE IF EXISTS SearchState;\n"
                       "DROP TABLE IF EXISTS SearchPending;\n"
                       "CREATE TABLE SearchText(id INTEGER PRIMARY KEY, text NOT NULL);\n"
                       "CREATE TABLE SearchPending(id INTEGER PRIMARY KEY, indexed NOT NULL);\n"
                       "CREATE VIRTUAL TABLE SearchIndex USING fts5(tokens, content='', detail=none, "
                       "columnsize=0, tokenize='ascii');\n"
                       "CREATE TABLE SearchState(name TEXT PRIMARY KEY NOT NULL, value INTEGER);\n");
    if (built)
        script += QStringLiteral("INSERT INTO SearchState(name, value) VALUES('rules', %1);\n")
                      .arg(SearchIndex::RulesVersion);
    return script;
}

QStringList tableNames()
{
    return {QStringLiteral("DeskNote"),
            QStringLiteral("YearNote"),
            QStringLiteral("LineNote"),
            dayPlans().name,
            memo().name,
            QStringLiteral("Anniversary"),
            QStringLiteral("AnniversaryReminder"),
            QStringLiteral("SyncState")};
}

QString upsert(const Table &table)
{
    QStringList parameters;
    QStringList updates;
    for (int i = 0; i < table.columns.size(); ++i) {
        parameters << QStringLiteral("?%1").arg(i + 2);
        updates << QStringLiteral("%1=excluded.%1").arg(table.columns[i]);
    }
    return QStringLiteral("INSERT INTO %1(%2, %3) VALUES(?1, %4) ON CONFLICT(%2) DO UPDATE SET %5")
        .arg(table.name, table.key, table.columns.join(QStringLiteral(", ")),
             parameters.join(QStringLiteral(", ")), updates.join(QStringLiteral(", ")));
}

QString upsertOneColumnWhenDifferent(const Table &table, int column)
{
    // A NULL column counts as empty text, so an unchanged empty line writes nothing.
    return QStringLiteral(
               "INSERT INTO %1(%2, %3) VALUES(?1, ?2) ON CONFLICT(%2) DO UPDATE SET %3=excluded.%3 "
               "WHERE coalesce(%3, '') IS NOT excluded.%3")
        .arg(table.name, table.key, table.columns.at(column));
}

QString select(const Table &table)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3=?1")
        .arg(table.columns.join(QStringLiteral(", ")), table.name, table.key);
}

QString upsertDeskNote()
{
    return QStringLiteral("INSERT INTO DeskNote(monthKey, number, content) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(monthKey, number) DO UPDATE SET content=excluded.content");
}

QString selectDeskNotes()
{
    return QStringLiteral("SELECT number, content FROM DeskNote WHERE monthKey=?1");
}

QString upsertYearNote()
{
    return QStringLiteral("INSERT INTO YearNote(year, month, content) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(year, month) DO UPDATE SET content=excluded.content");
}

QString selectYearNotes()
{
    return QStringLiteral("SELECT month, content FROM YearNote WHERE year=?1");
}

QString upsertLineNote()
{
    return QStringLiteral(
        "INSERT INTO LineNote(sheet, key, number, text, colour) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(sheet, key, number) DO UPDATE SET text=excluded.text, colour=excluded.colour");
}

QString selectLineNotes()
{
    return QStringLiteral("SELECT number, text, colour FROM LineNote WHERE sheet=?1 AND key=?2");
}

QStringList anniversaryColumns()
{
    return {QStringLiteral("title"),      QStringLiteral("repeat"),       QStringLiteral("year"),
            QStringLiteral("month"),      QStringLiteral("day"),          QStringLiteral("lunarMonth"),
            QStringLiteral("lunarDay"),   QStringLiteral("lunarLeap"),    QStringLiteral("notes"),
            QStringLiteral("remindDays"), QStringLiteral("remindMinute"), QStringLiteral("remindFrom"),
            QStringLiteral("uid")};
}

QString insertAnniversary()
{
    QStringList parameters;
    for (int i = 0; i < anniversaryColumns().size(); ++i)
        parameters << QStringLiteral("?%1").arg(i + 2);
    return QStringLiteral("INSERT INTO Anniversary(id, %1) VALUES(?1, %2)")
        .arg(anniversaryColumns().join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")));
}

QString updateAnniversary()
{
    QStringList updates;
    const QStringList columns = anniversaryColumns();
    for (int i = 0; i < columns.size(); ++i)
        // An update without a uid (NULL) keeps the row's own: its name never changes.
        updates << (columns[i] == QLatin1String("uid") ? QStringLiteral("%1=coalesce(?%2, %1)")
                                                       : QStringLiteral("%1=?%2"))
                       .arg(columns[i])
                       .arg(i + 2);
    return QStringLiteral("UPDATE Anniversary SET %1 WHERE id=?1").arg(updates.join(QStringLiteral(", ")));
}

QString selectAnniversaryId()
{
    return QStringLiteral("SELECT id FROM Anniversary WHERE uid=?1");
}

QString deleteAnniversary()
{
    return QStringLiteral("DELETE FROM Anniversary WHERE id=?1");
}

QString selectAnniversaries()
{
    return QStringLiteral("SELECT id, %1 FROM Anniversary ORDER BY id")
        .arg(anniversaryColumns().join(QStringLiteral(", ")));
}

QString insertReminderShown()
{
    return QStringLiteral("INSERT OR IGNORE INTO AnniversaryReminder(anniversary, occurrence, shownAt) "
                          "VALUES(?1, ?2, ?3)");
}

QString selectReminderShown()
{
    return QStringLiteral("SELECT 1 FROM AnniversaryReminder WHERE anniversary=?1 AND occurrence=?2");
}

QString deleteRemindersOf()
{
    return QStringLiteral("DELETE FROM AnniversaryReminder WHERE anniversary=?1");
}

QString upsertSyncState()
{
    return QStringLiteral("INSERT INTO SyncState(file, place, hash, stamp) VALUES(?1, ?2, ?3, ?4) "
                          "ON CONFLICT(file) DO UPDATE SET place=excluded.place, hash=excluded.hash, "
                          "stamp=excluded.stamp");
}

QString selectSyncStates()
{
    return QStringLiteral("SELECT file, place, hash, stamp FROM SyncState");
}

QString deleteSyncState()
{
    return QStringLiteral("DELETE FROM SyncState WHERE file=?1");
}

} // namespace NoteSchema

} // namespace qelvio::store
