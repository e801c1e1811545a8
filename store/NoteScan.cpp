/*
 * Reads every note that holds something through a connection of its own, inside one BEGIN…COMMIT,
 * so all rows come from one snapshot. When `total` is given it first gets an upper-bound count of
 * the rows. Five queries of the same shape then feed desk notes, day plans, year notes and both
 * line sheets to `each`. After them come the memo row's eleven columns, then every anniversary in
 * row-id order. The first false from `each` stops the scan: the open statement is reset and the
 * transaction committed before returning.
 */
#include "store/NoteScan.h"

#include "store/AnniversaryStatements.h"
#include "store/NoteSchema.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

namespace qelvio::store {

namespace {

// Pairs a table tag with a SELECT whose five columns line up with ScannedNote's key, number,
// content, text and colour, so one loop reads every table.
struct Query
{
    ScannedNote::Table table;
    const char *sql;
};

} // namespace

void scanNotes(const QString &databaseFile, const std::function<bool(const ScannedNote &)> &each,
               const std::function<void(qint64)> &total)
{
    SqliteDatabase database(databaseFile, SqliteDatabase::OpenMode::ExistingFile);
    // The window's connection may write meanwhile; one snapshot keeps the notes
    // read here consistent with each other.
    database.execute("BEGIN");
    using Table = ScannedNote::Table;
    // Rich notes give NULL text and colour 0, and lines give NULL content; day plans always report
    // number 1.
    static const Query queries[] = {
        {Table::Desk, "SELECT monthKey, number, content, NULL, 0 FROM DeskNote WHERE length(content) > 0"},
        {Table::DayPlan,
         "SELECT daydate, 1, daycontent, NULL, 0 FROM TailiNew_day WHERE length(daycontent) > 0"},
        {Table::Year, "SELECT year, month, content, NULL, 0 FROM YearNote WHERE length(content) > 0"},
        {Table::GeneralLine, "SELECT key, number, NULL, text, colour FROM LineNote WHERE sheet = 'general' "
                             "AND length(text) > 0"},
        {Table::CalendarLine, "SELECT key, number, NULL, text, colour FROM LineNote WHERE sheet = 'calendar' "
                              "AND length(text) > 0"},
    };
    if (total) {
        // Every row, empty ones too: counted from the tables' keys alone, without reading
        // the notes twice, so the total is an upper bound.
        qint64 count = NoteSchema::MemoLineCount;
        for (const char *sql : {"SELECT count(*) FROM DeskNote", "SELECT count(*) FROM TailiNew_day",
                                "SELECT count(*) FROM YearNote", "SELECT count(*) FROM LineNote",
                                "SELECT count(*) FROM Anniversary"})
            count += database.queryInteger(sql);
        total(count);
    }
    for (const Query &query : queries) {
        SqliteStatement statement(database, QString::fromLatin1(query.sql));
        while (statement.step()) {
            ScannedNote note;
            note.table = query.table;
            note.key = statement.textAt(0);
            note.number = int(statement.integerAt(1));
            note.content = statement.blobAt(2);
            note.text = statement.textAt(3);
            note.colour = qint32(statement.integerAt(4));
            // Calendar lines are told apart by number alone, so whatever key the row holds is
            // dropped.
            if (note.table == Table::CalendarLine)
                note.key.clear();
            if (!each(note)) {
                // The statement is reset before COMMIT so its read is finished when the
                // transaction ends.
                statement.reset();
                database.execute("COMMIT");
                return;
            }
        }
    }
    // The memo lives in its single 'bwl' row; select(memo()) returns columns edt1..edt11, so
    // column `line` is memo line line + 1.
    SqliteStatement memo(database, NoteSchema::select(NoteSchema::memo()));
    memo.bindText(1, QStringLiteral("bwl"));
    bool going = true;
    if (memo.step()) {
        for (int line = 0; going && line < NoteSchema::MemoLineCount; ++line) {
            ScannedNote note;
            note.table = Table::Memo;
            note.number = line + 1;
            note.text = memo.textAt(line);
            // Empty lines are passed over without calling `each`; `going` only turns false when
            // `each` returns false, and that also skips the anniversaries.
            going = note.text.isEmpty() || each(note);
        }
    }
    memo.reset();
    SqliteStatement anniversaries(database, NoteSchema::selectAnniversaries());
    while (going && anniversaries.step()) {
        ScannedNote note;
        note.table = Table::Anniversary;
        // The anniversary's uid doubles as its key, matching the name its sync-folder file
        // carries.
        note.anniversary = anniversaryRowAt(anniversaries);
        note.key = note.anniversary.uid;
        if (!each(note)) {
            anniversaries.reset();
            break;
        }
    }
    database.execute("COMMIT");
}

} // namespace qelvio::store
