#pragma once
// The desk calendar of one month: the 42 day notes of its grid (RTF), under
// the month key ("20105"). Cell N - 1 is day editor N.
#include "notes/NoteDocument.h"

#include <QByteArray>

namespace qelvio::notes {

class DeskMonthDocument : public NoteSetDocument<QByteArray>
{
  public:
    static constexpr int CellCount = 42;

    explicit DeskMonthDocument(qelvio::store::TDM &store, QObject *parent = nullptr);

    const QByteArray &note(int cell) const { return current(cell); }
    void setNote(int cell, const QByteArray &rtf) { setCurrent(cell, rtf); }

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
};

} // namespace qelvio::notes
