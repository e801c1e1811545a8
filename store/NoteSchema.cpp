#include "NoteSchema.h"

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

} // namespace

Table monthCells()
{
    return {QStringLiteral("TailiNew"), QStringLiteral("YearMonth"),
            numbered(QStringLiteral("redt"), CellCount)};
}

Table dayPlans()
{
    return {QStringLiteral("TailiNew_day"), QStringLiteral("daydate"), {QStringLiteral("daycontent")}};
}

Table yearNotes()
{
    return {QStringLiteral("YearJishi"), QStringLiteral("year"),
            numbered(QStringLiteral("Month"), MonthCount)};
}

Table generalTexts()
{
    return {QStringLiteral("edtText"), QStringLiteral("edtYearMonth"),
            numbered(QStringLiteral("Edit"), LineCount)};
}

Table generalColours()
{
    return {QStringLiteral("edtTextColor"), QStringLiteral("edtYearMonth"),
            numbered(QStringLiteral("Color"), LineCount)};
}

Table calendarTexts()
{
    return {QStringLiteral("RiliJishi"), QStringLiteral("edtYearMonth"),
            numbered(QStringLiteral("edtr"), LineCount)};
}

Table calendarColours()
{
    return {QStringLiteral("RiliColor"), QStringLiteral("edtYearMonth"),
            numbered(QStringLiteral("Color"), LineCount)};
}

Table memo()
{
    return {QStringLiteral("beiwanglu"), QStringLiteral("memkey"),
            numbered(QStringLiteral("edt"), MemoLineCount)};
}

QString creationScript()
{
    // Rich-text cells are BLOBs: they hold RTF bytes, which are not UTF-8.
    // The year is an INTEGER PRIMARY KEY, that is the row id itself.
    QString script;
    script += createTable(monthCells(), QStringLiteral("TEXT"), QStringLiteral("BLOB"));
    script += createTable(dayPlans(), QStringLiteral("TEXT"), QStringLiteral("BLOB"));
    script += createTable(yearNotes(), QStringLiteral("INTEGER"), QStringLiteral("BLOB"));
    script += createTable(generalTexts(), QStringLiteral("TEXT"), QStringLiteral("TEXT"));
    script += createTable(generalColours(), QStringLiteral("TEXT"), QStringLiteral("INTEGER"));
    script += createTable(calendarTexts(), QStringLiteral("TEXT"), QStringLiteral("TEXT"));
    script += createTable(calendarColours(), QStringLiteral("TEXT"), QStringLiteral("INTEGER"));
    script += createTable(memo(), QStringLiteral("TEXT"), QStringLiteral("TEXT"));
    script += QStringLiteral("INSERT INTO beiwanglu(memkey) VALUES('bwl');\n");
    script += QStringLiteral("PRAGMA user_version=%1;\n").arg(Version);
    return script;
}

QStringList tableNames()
{
    QStringList names;
    for (const Table &table : {monthCells(), dayPlans(), yearNotes(), generalTexts(), generalColours(),
                               calendarTexts(), calendarColours(), memo()})
        names << table.name;
    return names;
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

} // namespace NoteSchema
