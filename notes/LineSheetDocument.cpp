/*
 * Reads and writes a sheet of 42 lines, each a text with its colour, from either a month's general
 * notes or the calendar page's single set. A save writes only the changed lines.
 */
#include "notes/LineSheetDocument.h"

#include "store/TDM.h"

namespace qelvio::notes {

using namespace qelvio::store;

LineSheetDocument::LineSheetDocument(TDM &store, Sheet sheet, QObject *parent)
    : NoteSetDocument(store, LineCount, parent), m_sheet(sheet)
{
}

QString LineSheetDocument::calendarKey()
{
    return QString::fromLatin1(TDM::CalendarPageKey);
}

void LineSheetDocument::readNotes(const QString &key)
{
    // The calendar sheet ignores the key: both its load and its save use the store's one set.
    const LineNotes notes =
        m_sheet == Sheet::General ? store().loadGeneralNotes(key) : store().loadCalendarNotes();
    for (int line = 0; line < LineCount; ++line)
        read(line, {notes.texts[size_t(line)], notes.colours[size_t(line)]});
}

void LineSheetDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<LineNoteChange> changes;
    for (int line : notes)
        changes.push_back({line, current(line).text, current(line).colour});
    if (m_sheet == Sheet::General)
        store().saveGeneralLines(key, changes);
    else
        store().saveCalendarLines(changes);
}

} // namespace qelvio::notes
