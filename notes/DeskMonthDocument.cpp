/*
 * Keeps a month's 42 desk-calendar notes. All of them are read at load; a save passes only the
 * changed cells, each with its current text, to saveMonthNotes.
 */
#include "notes/DeskMonthDocument.h"

#include "store/TDM.h"

namespace qelvio::notes {

using namespace qelvio::store;

DeskMonthDocument::DeskMonthDocument(TDM &store, QObject *parent) : NoteSetDocument(store, CellCount, parent)
{
}

void DeskMonthDocument::readNotes(const QString &key)
{
    readAll(store().loadMonthCells(key));
}

void DeskMonthDocument::writeNotes(const QString &key, const std::vector<int> &notes)
{
    std::vector<RichNoteChange> changes;
    for (int cell : notes)
        changes.push_back({cell, current(cell)});
    store().saveMonthNotes(key, changes);
}

} // namespace qelvio::notes
