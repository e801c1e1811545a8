#include "YearNotesDocument.h"

#include "StoreError.h"
#include "TDM.h"

YearNotesDocument::YearNotesDocument(TDM &store, QObject *parent) : NoteDocument(store, MonthCount, parent) {}

void YearNotesDocument::setNote(int month, const QByteArray &rtf)
{
    if (isLoaded() && month >= 0 && month < MonthCount)
        m_notes.setCurrent(month, rtf);
}

namespace {
int yearOf(const QString &key)
{
    bool number = false;
    const int year = key.toInt(&number);
    if (!number)
        throw StoreError(QStringLiteral("“%1”不是年份。").arg(key));
    return year;
}
} // namespace

void YearNotesDocument::readNotes(const QString &key)
{
    const auto months = store().loadYearNotes(yearOf(key));
    for (int month = 0; month < MonthCount; ++month)
        m_notes.read(month, months[size_t(month)]);
}

void YearNotesDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<RichNoteChange> changes;
    for (int month : notes)
        changes.push_back({month, m_notes.current(month)});
    store().saveYearNoteMonths(yearOf(key), changes);
}
