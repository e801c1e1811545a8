// The anniversaries' part of the data module: their rows and the reminders shown.
#include "store/AnniversaryStatements.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteTransaction.h"
#include "store/TDM.h"

#include <limits>

#include <sqlite3.h>

namespace qelvio::store {

namespace {

// Times are stored as ISO 8601 text, the same form anniversaryRowAt parses back with Qt::ISODate.
QString timeText(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

} // namespace

// Reads columns 0 to 13 by position, so any statement passed here must select id, title, repeat,
// the solar and lunar dates, the leap flag, notes, the reminder fields and uid in this order. A
// nonzero leap column means true, and a remindFrom text that does not parse gives an invalid
// QDateTime.
AnniversaryRow anniversaryRowAt(const SqliteStatement &statement)
{
    AnniversaryRow row;
    row.id = statement.integerAt(0);
    row.title = statement.textAt(1);
    row.repeat = int(statement.integerAt(2));
    row.year = int(statement.integerAt(3));
    row.month = int(statement.integerAt(4));
    row.day = int(statement.integerAt(5));
    row.lunarMonth = int(statement.integerAt(6));
    row.lunarDay = int(statement.integerAt(7));
    row.lunarLeap = statement.integerAt(8) != 0;
    row.notes = statement.textAt(9);
    row.remindDays = int(statement.integerAt(10));
    row.remindMinute = int(statement.integerAt(11));
    row.remindFrom = QDateTime::fromString(statement.textAt(12), Qt::ISODate);
    row.uid = statement.textAt(13);
    return row;
}

// Every anniversary method starts here, so a closed database throws before any anniversary
// statement is touched.
AnniversaryStatements &TDM::anniversaryStatements()
{
    statements(); // throws when the database is not open
    return *m_anniversaryStatements;
}

std::vector<AnniversaryRow> TDM::loadAnniversaries()
{
    SqliteStatement &statement = anniversaryStatements().load;
    SqliteStatement::Use use(statement);
    std::vector<AnniversaryRow> rows;
    while (statement.step())
        rows.push_back(anniversaryRowAt(statement));
    return rows;
}

// An id of 0 inserts and any other id updates. Parameters ?2 to ?14 are bound by position, and the
// row is changed in place: a new row gets its id and possibly a uid, and both kinds refresh the
// search-index entry.
void TDM::writeAnniversary(AnniversaryRow &row)
{
    AnniversaryStatements &all = anniversaryStatements();
    SqliteStatement &statement = row.id ? all.update : all.insert;
    SqliteStatement::Use use(statement);
    // A new row leaves ?1 unbound: NULL, so SQLite gives the next row id.
    if (row.id)
        statement.bindInteger(1, row.id);
    statement.bindText(2, row.title);
    statement.bindInteger(3, row.repeat);
    statement.bindInteger(4, row.year);
    statement.bindInteger(5, row.month);
    statement.bindInteger(6, row.day);
    statement.bindInteger(7, row.lunarMonth);
    statement.bindInteger(8, row.lunarDay);
    statement.bindInteger(9, row.lunarLeap ? 1 : 0);
    statement.bindText(10, row.notes);
    statement.bindInteger(11, row.remindDays);
    statement.bindInteger(12, row.remindMinute);
    statement.bindText(13, timeText(row.remindFrom));
    // A new row without a uid gets one before binding, so the caller sees it in row.uid
    // afterwards. An existing row with an empty uid leaves ?14 unbound.
    if (!row.id && row.uid.isEmpty())
        row.uid = AnniversaryRow::newUid();
    if (!row.uid.isEmpty())
        statement.bindText(14, row.uid);
    statement.run();
    // The last inserted rowid is read right after run(), before any other statement on the
    // connection can insert. For an update, zero changed rows means the id no longer exists, and
    // the throw leaves the enclosing transaction uncommitted.
    if (!row.id)
        row.id = sqlite3_last_insert_rowid(m_database->handle());
    else if (m_database->changes() == 0)
        throw StoreError(QStringLiteral("纪念日“%1”已不在数据库中。").arg(row.title));
    indexNote(anniversaryAddress(row.id), anniversarySearchText(row.title, row.notes));
}

// NoteAddress holds the id as an int, so ids outside 1..INT_MAX have no address. For example, 0
// and 2147483648 both give nullopt.
std::optional<NoteAddress> TDM::anniversaryAddress(qint64 id)
{
    if (id < 1 || id > std::numeric_limits<int>::max())
        return std::nullopt;
    return NoteAddress{NoteAddress::Kind::Anniversary, 0, 0, 0, int(id)};
}

// Notes that are blank after trimming are left out, so title "A" with notes " \n" indexes just
// "A". Otherwise the untrimmed notes follow the title on a new line.
QString TDM::anniversarySearchText(const QString &title, const QString &notes)
{
    return notes.trimmed().isEmpty() ? title : title + QLatin1Char('\n') + notes;
}

// A single row goes through the batch path, so it gets the same transaction and the same way of
// handing back ids.
void TDM::saveAnniversary(AnniversaryRow &row)
{
    std::vector<AnniversaryRow> rows{row};
    saveAnniversaries(rows);
    row = rows.front();
}

void TDM::saveAnniversaries(std::vector<AnniversaryRow> &rows)
{
    // Checked before the transaction is opened, so a closed database throws without starting one.
    anniversaryStatements();
    // Ids are given back only once the whole set is committed.
    std::vector<AnniversaryRow> written = rows;
    // Commit is reached only after every row was written. A throw from any row skips both the
    // commit and the copy back, so rows keeps the ids and uids it had.
    SqliteTransaction transaction(*m_database);
    for (AnniversaryRow &row : written)
        writeAnniversary(row);
    transaction.commit();
    rows = std::move(written);
}

// removeAnniversary opens no transaction of its own; this wrapper gives a lone delete one.
void TDM::deleteAnniversary(qint64 id)
{
    anniversaryStatements();
    SqliteTransaction transaction(*m_database);
    removeAnniversary(id);
    transaction.commit();
}

void TDM::removeAnniversary(qint64 id)
{
    AnniversaryStatements &all = anniversaryStatements();
    // The reminder-shown rows of the id are removed before the anniversary row. An id with no row
    // removes nothing and does not throw, unlike an update.
    for (SqliteStatement *statement : {&all.removeShown, &all.remove}) {
        SqliteStatement::Use use(*statement);
        statement->bindInteger(1, id);
        statement->run();
    }
    // An empty text clears this address's search-index entry.
    indexNote(anniversaryAddress(id), QString());
}

qint64 TDM::anniversaryIdOf(const QString &uid)
{
    SqliteStatement &statement = anniversaryStatements().findUid;
    SqliteStatement::Use use(statement);
    statement.bindText(1, uid);
    // 0 stands for "no anniversary has this uid".
    return statement.step() ? statement.integerAt(0) : 0;
}

bool TDM::markReminderShown(qint64 id, const QString &occurrence, const QDateTime &shownAt)
{
    SqliteStatement &statement = anniversaryStatements().markShown;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, id);
    statement.bindText(2, occurrence);
    statement.bindText(3, timeText(shownAt));
    statement.run();
    // The result is whether the statement changed any row, as the connection's change count
    // reports it.
    return m_database->changes() > 0;
}

bool TDM::reminderShown(qint64 id, const QString &occurrence)
{
    SqliteStatement &statement = anniversaryStatements().isShown;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, id);
    statement.bindText(2, occurrence);
    // True when the query yields at least one row for this id and occurrence.
    return statement.step();
}

qint64 TDM::dataVersion()
{
    statements(); // throws when the database is not open
    // SQLite's data_version changes when another connection commits to the file, but not for this
    // connection's own changes. Comparing two readings therefore tells whether the database was
    // changed from outside.
    return m_database->queryInteger("PRAGMA data_version");
}

} // namespace qelvio::store
