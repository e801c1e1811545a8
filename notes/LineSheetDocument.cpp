#include "LineSheetDocument.h"

#include "TDM.h"

LineSheetDocument::LineSheetDocument(TDM &store, Sheet sheet, QObject *parent)
    : NoteDocument(store, LineCount, parent), m_sheet(sheet)
{
}

QString LineSheetDocument::calendarKey()
{
    return QString::fromLatin1(TDM::CalendarPageKey);
}

void LineSheetDocument::setNote(int line, const LineNote &note)
{
    if (isLoaded() && line >= 0 && line < LineCount)
        m_lines.setCurrent(line, note);
}

void LineSheetDocument::readNotes(const QString &key)
{
    const LineNotes notes =
        m_sheet == Sheet::General ? store().loadGeneralNotes(key) : store().loadCalendarNotes();
    for (int line = 0; line < LineCount; ++line)
        m_lines.read(line, {notes.texts[size_t(line)], notes.colours[size_t(line)]});
}

void LineSheetDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<LineNoteChange> changes;
    for (int line : notes)
        changes.push_back({line, m_lines.current(line).text, m_lines.current(line).colour});
    if (m_sheet == Sheet::General)
        store().saveGeneralLines(key, changes);
    else
        store().saveCalendarLines(changes);
}
