/*
 * Implements the text form of a note's place from one table that gives each kind its name, whether
 * a key segment follows, its highest number and whether it holds RTF. parse and text read the same
 * table row and are inverses of each other; uid and fileName are built from text; date maps a key
 * and number to a day; hashOf fingerprints a value so that later changes can be detected.
 */
#include "sync/NotePlace.h"

#include "calendar/Anniversary.h"
#include "calendar/CivilDate.h"
#include "store/TDM.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qelvio::sync {

namespace {

// A row decides the text form: name is the first segment, hasKey adds a key segment, and a count
// above 1 adds a last segment holding a number from 1 to count.
struct KindRow
{
    NoteKind kind;
    const char *name;
    bool hasKey;
    // The highest number; 1 for kinds with one note per key.
    int count;
    bool rich;
};

// parse tries the rows in this order, so the names must all differ; e.g. memo has no key and count
// 11, giving "memo/4", and a day plan has a key and count 1, giving "dayplan/<day key>".
constexpr KindRow kinds[] = {
    {NoteKind::Desk, "desk", true, 42, true},
    {NoteKind::DayPlan, "dayplan", true, 1, true},
    {NoteKind::Year, "year", true, 12, true},
    {NoteKind::General, "general", true, 42, false},
    {NoteKind::Calendar, "calendar", false, 42, false},
    {NoteKind::Memo, "memo", false, 11, false},
    {NoteKind::Anniversary, "anniversary", true, 1, false},
};

const KindRow &rowOf(NoteKind kind)
{
    for (const KindRow &row : kinds)
        if (row.kind == kind)
            return row;
    // Every enumerator of NoteKind has a row, so this fallback to the desk row is never taken for
    // a valid kind.
    return kinds[0];
}

std::optional<QDate> monthOfKey(const QString &key)
{
    const auto month = store::TDM::parseMonthKey(key);
    // A month key stands for the first day of that month; a key TDM cannot parse gives null.
    return month ? std::optional(QDate(month->first, month->second, 1)) : std::nullopt;
}

std::optional<QDate> dayOfKey(const QString &key)
{
    return store::TDM::parseDayKey(key);
}

bool isPlainNumber(const QString &text)
{
    // One to six ASCII digits with no leading zero, so "07" and "0" are refused; QString::number
    // never writes such forms, which keeps parse and text exact inverses.
    if (text.isEmpty() || text.size() > 6 || text.startsWith(QLatin1Char('0')))
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// An anniversary's uid as it may stand in a file's name: a UUID, or the hex
// digits an upgraded notebook gave its rows.
bool isUid(const QString &text)
{
    // Only ASCII letters, ASCII digits and hyphens, at most 64 of them; the unicode() < 128 check
    // refuses non-ASCII digits, and the rule keeps '/' out, so the uid stays one segment.
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char('-'))
            return false;
    return true;
}

} // namespace

std::optional<NotePlace> NotePlace::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    for (const KindRow &row : kinds) {
        if (parts.first() != QLatin1String(row.name))
            continue;
        // Worked counts: "year/2010/5" needs 1+1+1 = 3 segments, "calendar/7" 1+0+1 = 2,
        // "anniversary/<uid>" 1+1+0 = 2; an empty text splits into one empty part that matches no
        // name, giving null.
        const int expected = 1 + (row.hasKey ? 1 : 0) + (row.count > 1 ? 1 : 0);
        if (parts.size() != expected)
            return std::nullopt;
        NotePlace place;
        place.kind = row.kind;
        if (row.hasKey)
            place.key = parts[1];
        if (row.count > 1) {
            if (!isPlainNumber(parts.last()))
                return std::nullopt;
            place.number = parts.last().toInt();
            // The number is checked for form first and then for range: "desk/20105/43" fails
            // because 43 exceeds the 42 cells.
            if (place.number < 1 || place.number > row.count)
                return std::nullopt;
        }
        switch (row.kind) {
        case NoteKind::Desk:
        case NoteKind::General:
            if (!monthOfKey(place.key))
                return std::nullopt;
            break;
        case NoteKind::DayPlan:
            if (!dayOfKey(place.key))
                return std::nullopt;
            break;
        case NoteKind::Year:
            // A year key must be a plain number no greater than 9999.
            if (!isPlainNumber(place.key) || place.key.toInt() > 9999)
                return std::nullopt;
            break;
        case NoteKind::Anniversary:
            if (!isUid(place.key))
                return std::nullopt;
            break;
        case NoteKind::Calendar:
        case NoteKind::Memo:
            break;
        }
        return place;
    }
    return std::nullopt;
}

std::optional<NotePlace> NotePlace::anniversary(const QString &uid)
{
    if (!isUid(uid))
        return std::nullopt;
    return NotePlace{NoteKind::Anniversary, uid, 1};
}

QString NotePlace::text() const
{
    const KindRow &row = rowOf(kind);
    QString text = QLatin1String(row.name);
    if (row.hasKey)
        text += QLatin1Char('/') + key;
    if (row.count > 1)
        text += QLatin1Char('/') + QString::number(number);
    return text;
}

QString NotePlace::uid() const
{
    // Slashes become hyphens, e.g. "year/2010/5" gives "qelvio-year-2010-5"; day keys may already
    // hold hyphens, so the uid is not parsed back, and readers go by the key extension instead.
    return QStringLiteral("qelvio-") + text().replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString NotePlace::fileName() const
{
    return uid() + QStringLiteral(".ics");
}

bool NotePlace::isRich() const
{
    return rowOf(kind).rich;
}

QDate NotePlace::date() const
{
    switch (kind) {
    case NoteKind::Desk:
        if (const auto month = monthOfKey(key)) {
            // Cell 1 is the first day of the month moved back by firstCellOffset; cell n comes n−1
            // days after it, so with an offset of 3 cell 4 is the 1st.
            const QDate first = month->addDays(-calendar::firstCellOffset(month->year(), month->month()));
            return first.addDays(number - 1);
        }
        return {};
    case NoteKind::General:
        return monthOfKey(key).value_or(QDate());
    case NoteKind::DayPlan:
        return dayOfKey(key).value_or(QDate());
    case NoteKind::Year:
        // For a year note the number is the month, giving that month's first day.
        return QDate(key.toInt(), number, 1);
    case NoteKind::Calendar:
    case NoteKind::Memo:
    case NoteKind::Anniversary:
        return {};
    }
    return {};
}

QByteArray hashOf(const NotePlace &place, const NoteValue &value)
{
    // SHA-1 over the value's content only, so two computers holding the same value get the same
    // hash.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (place.kind == NoteKind::Anniversary) {
        const store::AnniversaryRow &row = value.anniversary;
        QStringList fields{row.title, row.notes};
        for (const int number : {row.repeat, row.year, row.month, row.day, row.remindDays})
            fields << QString::number(number);
        // The lunar date and the reminder's time mean something only where they are used.
        if (row.repeat == int(calendar::Repeat::Lunar))
            fields << QString::number(row.lunarMonth) << QString::number(row.lunarDay)
                   << QString::number(row.lunarLeap ? 1 : 0);
        if (row.remindDays >= 0)
            fields << QString::number(row.remindMinute);
        // Fields are joined with NUL so neighbouring fields cannot run together; e.g. title "ab"
        // with notes "c" hashes differently from title "a" with notes "bc".
        hash.addData(fields.join(QChar(0)).toUtf8());
    } else if (place.isRich()) {
        // Rich notes hash their raw bytes, so RTF that differs only in its markup counts as
        // changed.
        hash.addData(value.rich);
    } else {
        hash.addData(value.text.toUtf8());
        hash.addData(QByteArray(1, '\0') + QByteArray::number(value.colour));
    }
    return hash.result();
}

} // namespace qelvio::sync
