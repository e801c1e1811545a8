/*
 * Holds the memo's eleven lines under the fixed memo key; the key passed to readNotes and
 * writeNotes is ignored.
 */
#include "notes/MemoDocument.h"

#include "store/TDM.h"

namespace qelvio::notes {

using namespace qelvio::store;

MemoDocument::MemoDocument(TDM &store, QObject *parent) : NoteSetDocument(store, LineCount, parent) {}

bool MemoDocument::loadMemo()
{
    return load(QString::fromLatin1(TDM::MemoKey));
}

void MemoDocument::readNotes(const QString &)
{
    readAll(store().loadMemo());
}

void MemoDocument::writeNotes(const QString &, const std::vector<int> &notes)
{
    std::vector<std::pair<int, QString>> lines;
    for (int index : notes)
        lines.emplace_back(index + 1, current(index));
    store().saveMemoLines(lines);
}

} // namespace qelvio::notes
