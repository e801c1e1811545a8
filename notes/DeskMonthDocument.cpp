#include "DeskMonthDocument.h"

#include "TDM.h"

DeskMonthDocument::DeskMonthDocument(TDM &store, QObject *parent) : NoteDocument(store, CellCount, parent) {}

void DeskMonthDocument::setNote(int cell, const QByteArray &rtf)
{
    if (isLoaded() && cell >= 0 && cell < CellCount)
        m_notes.setCurrent(cell, rtf);
}

void DeskMonthDocument::readNotes(const QString &key)
{
    const auto cells = store().loadMonthCells(key);
    for (int cell = 0; cell < CellCount; ++cell)
        m_notes.read(cell, cells[size_t(cell)]);
}

void DeskMonthDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<RichNoteChange> changes;
    for (int cell : notes)
        changes.push_back({cell, m_notes.current(cell)});
    store().saveMonthNotes(key, changes);
}
