/*
 * Keeps every anniversary as its stored row paired with the calendar rule made from it, and
 * answers which anniversaries fall on which days. load replaces the whole list. save, saveAll and
 * remove change the store first and only then the list. Each success emits changed, plus saved or
 * removed. Each StoreError becomes failed with a message and a false result. Occurrences point
 * into the list, so they stay valid only until the list next changes.
 */
#include "notes/AnniversaryDocument.h"

#include "notes/CivilDates.h"
#include "store/StoreError.h"
#include "store/TDM.h"

#include <algorithm>

namespace qelvio::notes {

using namespace qelvio::store;
namespace calendar = qelvio::calendar;

namespace {

} // namespace

AnniversaryDocument::AnniversaryDocument(TDM &store, QObject *parent) : QObject(parent), m_store(store) {}

calendar::Anniversary AnniversaryDocument::ruleOf(const AnniversaryRow &row)
{
    calendar::Anniversary rule;
    rule.title = row.title.toStdString();
    // Any stored repeat value other than Lunar's or Once's becomes Solar.
    rule.repeat = row.repeat == int(calendar::Repeat::Lunar)  ? calendar::Repeat::Lunar
                  : row.repeat == int(calendar::Repeat::Once) ? calendar::Repeat::Once
                                                              : calendar::Repeat::Solar;
    // An impossible date such as 2023-2-30 is not copied, so the rule keeps its default date.
    if (calendar::isValidGregorianDate(row.year, row.month, row.day))
        rule.date = {row.year, row.month, row.day};
    rule.lunarMonth = row.lunarMonth;
    rule.lunarDay = row.lunarDay;
    rule.lunarLeap = row.lunarLeap;
    // A lunar row that names no lunar day repeats on the lunar day of its date.
    if (rule.repeat == calendar::Repeat::Lunar && (rule.lunarMonth < 1 || rule.lunarDay < 1))
        calendar::setLunarFromDate(rule);
    rule.remindDaysBefore = row.remindDays;
    rule.remindMinute = row.remindMinute;
    return rule;
}

// Only the rule's fields are written. id, uid, remindFrom and the rest of `base` pass through, so
// callers pass the stored row to keep its identity.
AnniversaryRow AnniversaryDocument::rowOf(const calendar::Anniversary &rule, AnniversaryRow base)
{
    base.title = QString::fromStdString(rule.title);
    base.repeat = int(rule.repeat);
    base.year = rule.date.year;
    base.month = rule.date.month;
    base.day = rule.date.day;
    base.lunarMonth = rule.lunarMonth;
    base.lunarDay = rule.lunarDay;
    base.lunarLeap = rule.lunarLeap;
    base.remindDays = rule.remindDaysBefore;
    base.remindMinute = rule.remindMinute;
    return base;
}

bool AnniversaryDocument::load()
{
    try {
        // The entries are built in a local vector and moved in only after every row is read. A
        // throw midway therefore leaves no partial list, and the catch empties the list rather
        // than keeping the old one.
        std::vector<AnniversaryEntry> entries;
        for (const AnniversaryRow &row : m_store.loadAnniversaries())
            entries.push_back({row, ruleOf(row)});
        m_entries = std::move(entries);
    } catch (const StoreError &error) {
        m_entries.clear();
        emit failed(QStringLiteral("纪念日无法读取：%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    emit changed();
    return true;
}

const AnniversaryEntry *AnniversaryDocument::find(qint64 id) const
{
    // A linear search by row id; the pointer it returns stays valid only until the list next
    // changes.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [id](const AnniversaryEntry &entry) { return entry.row.id == id; });
    return found == m_entries.end() ? nullptr : &*found;
}

bool AnniversaryDocument::save(AnniversaryRow row, const QDateTime &now)
{
    // A single row goes through saveAll, so it shares that method's transaction and signals.
    return saveAll({std::move(row)}, now);
}

bool AnniversaryDocument::saveAll(std::vector<AnniversaryRow> rows, const QDateTime &now)
{
    for (AnniversaryRow &row : rows)
        row.remindFrom = now;
    try {
        // The store is written first. On a StoreError the list and remindFrom-stamped rows are
        // dropped, and no changed signal is emitted.
        m_store.saveAnniversaries(rows);
    } catch (const StoreError &error) {
        emit failed(QStringLiteral("纪念日未能保存：%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    // The rows are matched by id after the store call: a row whose id is not yet listed is
    // appended, and one that is listed replaces its entry.
    for (const AnniversaryRow &row : rows) {
        const AnniversaryEntry entry{row, ruleOf(row)};
        auto stored = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&row](const AnniversaryEntry &old) { return old.row.id == row.id; });
        if (stored == m_entries.end())
            m_entries.push_back(entry);
        else
            *stored = entry;
    }
    emit saved(rows);
    emit changed();
    return true;
}

bool AnniversaryDocument::remove(qint64 id)
{
    const AnniversaryEntry *entry = find(id);
    // The uid is taken before deleting, since the entry is gone afterwards. An id that is not in
    // the list still goes to the store but emits only changed, not removed.
    const QString uid = entry ? entry->row.uid : QString();
    try {
        m_store.deleteAnniversary(id);
    } catch (const StoreError &error) {
        emit failed(QStringLiteral("纪念日未能删除：%1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    std::erase_if(m_entries, [id](const AnniversaryEntry &entry) { return entry.row.id == id; });
    if (!uid.isEmpty())
        emit removed(uid);
    emit changed();
    return true;
}

std::vector<AnniversaryOccurrence> AnniversaryDocument::occurrencesBetween(const QDate &first,
                                                                           const QDate &last) const
{
    std::vector<AnniversaryOccurrence> found;
    // An invalid bound on either side gives an empty result.
    if (!first.isValid() || !last.isValid())
        return found;
    for (const AnniversaryEntry &entry : m_entries)
        for (const calendar::CivilDate &day :
             calendar::occurrencesBetween(entry.rule, civilDate(first), civilDate(last)))
            found.push_back({hostDate(day), &entry});
    // The stable sort keeps list order within a day: two anniversaries on 5-3 stay in the order
    // they were loaded or added.
    std::stable_sort(
        found.begin(), found.end(),
        [](const AnniversaryOccurrence &a, const AnniversaryOccurrence &b) { return a.date < b.date; });
    return found;
}

// The std::map keeps the days ascending; the titles on one day follow the occurrence order.
std::map<QDate, QStringList> AnniversaryDocument::titlesBetween(const QDate &first, const QDate &last) const
{
    std::map<QDate, QStringList> titles;
    for (const AnniversaryOccurrence &occurrence : occurrencesBetween(first, last))
        titles[occurrence.date] << occurrence.entry->row.title;
    return titles;
}

} // namespace qelvio::notes
