#pragma once
// The memo: eleven one-line entries, the same on every page and for every
// date, in the one memo row of the store.
#include "notes/NoteDocument.h"

#include <QString>

namespace qelvio::notes {

class MemoDocument : public NoteSetDocument<QString>
{
  public:
    static constexpr int LineCount = 11;

    explicit MemoDocument(qelvio::store::TDM &store, QObject *parent = nullptr);

    bool loadMemo();

    // Line index 0..10 (entry N is index N - 1).
    const QString &line(int index) const { return current(index); }
    void setLine(int index, const QString &text) { setCurrent(index, text); }

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
};

} // namespace qelvio::notes
