#include "tests/store/StoredValues.h"

#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Keeps each value's SQLite type plus its bytes. Integers become decimal text, floats use 17
// significant digits so that a double round-trips exactly, and text and blobs keep their stored
// bytes. NULL rows are skipped, so a NULL and a missing value compare alike.
void collect(sqlite3 *handle, const QString &sql, StoredValues &values)
{
    sqlite3_stmt *statement = nullptr;
    // A query naming a table or column that the file lacks fails here and throws.
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    // Stepping stops at the first result that is not a row, and the statement is finalized after
    // the loop either way.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        const int type = sqlite3_column_type(statement, 1);
        if (type == SQLITE_NULL)
            continue;
        QByteArray bytes;
        if (type == SQLITE_INTEGER)
            bytes = QByteArray::number(sqlite3_column_int64(statement, 1));
        else if (type == SQLITE_FLOAT)
            bytes = QByteArray::number(sqlite3_column_double(statement, 1), 'g', 17);
        else
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, 1)),
                               sqlite3_column_bytes(statement, 1));
        values[name] = {type, bytes};
    }
    sqlite3_finalize(statement);
}

sqlite3 *openForReading(const QString &file)
{
    sqlite3 *handle = nullptr;
    // Read-write, though nothing is written: a read-only connection to a file in
    // WAL mode would leave its -wal and -shm files behind.
    if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The handle can be set even when opening fails, so the message is copied before the
        // handle is closed.
        const std::string message = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        throw std::runtime_error(message);
    }
    return handle;
}

} // namespace

int schemaVersion(const QString &file)
{
    sqlite3 *handle = openForReading(file);
    StoredValues version;
    // One row named v, holding the version as decimal bytes, which toInt reads back.
    collect(handle, QStringLiteral("SELECT 'v', user_version FROM pragma_user_version"), version);
    sqlite3_close(handle);
    return version.at(QStringLiteral("v")).second.toInt();
}

StoredValues storedValues(const QString &file)
{
    // Read first, on its own connection, to choose the layout.
    const int version = schemaVersion(file);
    sqlite3 *handle = openForReading(file);
    StoredValues values;
    collect(handle, QStringLiteral("SELECT 'day/' || daydate, daycontent FROM TailiNew_day"), values);
    // The memo table holds its lines in columns edt1 to edt11. One query per column gives names of
    // the form memo/<memkey>/<line>.
    for (int line = 1; line <= 11; ++line)
        collect(handle, QStringLiteral("SELECT 'memo/' || memkey || '/%1', edt%1 FROM beiwanglu").arg(line),
                values);
    if (version == 1) {
        // Version 1 holds 42 cells in one wide row. Desk cells sit in redt columns, and the
        // general and calendar sheets keep their texts and colours in separate tables. The inner
        // loop pairs each sheet's text table, text column prefix and colour table.
        for (int n = 1; n <= 42; ++n) {
            collect(handle,
                    QStringLiteral("SELECT 'desk/' || YearMonth || '/%1', redt%1 FROM TailiNew").arg(n),
                    values);
            for (const auto &[name, texts, textColumn, colours] :
                 {std::tuple{"general", "edtText", "Edit", "edtTextColor"},
                  std::tuple{"calendar", "RiliJishi", "edtr", "RiliColor"}}) {
                collect(handle,
                        QStringLiteral("SELECT '%1-text/' || edtYearMonth || '/%2', %3%2 FROM %4")
                            .arg(QLatin1String(name), QString::number(n), QLatin1String(textColumn),
                                 QLatin1String(texts)),
                        values);
                collect(handle,
                        QStringLiteral("SELECT '%1-colour/' || edtYearMonth || '/%2', Color%2 FROM %3")
                            .arg(QLatin1String(name), QString::number(n), QLatin1String(colours)),
                        values);
            }
        }
        // Year notes are the columns Month1 to Month12 of one row per year.
        for (int month = 1; month <= 12; ++month)
            collect(handle,
                    QStringLiteral("SELECT 'year/' || year || '/%1', Month%1 FROM YearJishi").arg(month),
                    values);
    } else {
        // Every other version reads the one-row-per-note tables and builds the same names from key
        // columns. A DeskNote row with monthKey 20105 and number 3 gives desk/20105/3, as column
        // redt3 of that month does in version 1.
        collect(handle, QStringLiteral("SELECT 'desk/' || monthKey || '/' || number, content FROM DeskNote"),
                values);
        collect(handle, QStringLiteral("SELECT 'year/' || year || '/' || month, content FROM YearNote"),
                values);
        // The sheet column supplies the name prefix, so one LineNote query covers every sheet's
        // texts and the next covers their colours.
        collect(handle,
                QStringLiteral("SELECT sheet || '-text/' || key || '/' || number, text FROM LineNote"),
                values);
        collect(handle,
                QStringLiteral("SELECT sheet || '-colour/' || key || '/' || number, colour FROM LineNote"),
                values);
    }
    sqlite3_close(handle);
    return values;
}
