/*
 * Keeps the twelve RTF notes of one year under the year written as text. All twelve are read from
 * the store in one call, and only the month indices passed to writeNotes are written back.
 */
#include "notes/YearNotesDocument.h"

#include "store/StoreError.h"
#include "store/TDM.h"

namespace qelvio::notes {

using namespace qelvio::store;

YearNotesDocument::YearNotesDocument(TDM &store, QObject *parent) : NoteSetDocument(store, MonthCount, parent)
{
}

namespace {
int yearOf(const QString &key)
{
    bool number = false;
    const int year = key.toInt(&number);
    // A key that is not a whole number throws StoreError before the store is reached, for reads
    // and writes alike.
    if (!number)
        throw StoreError(QStringLiteral("“%1”不是年份。").arg(key));
    return year;
}
} // namespace

void YearNotesDocument::readNotes(const QString &key)
{
    readAll(store().loadYearNotes(yearOf(key)));
}

void YearNotesDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<RichNoteChange> changes;
    for (int month : notes)
        changes.push_back({month, current(month)});
    store().saveYearNoteMonths(yearOf(key), changes);
}

} // namespace qelvio::notes
