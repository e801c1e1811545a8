#pragma once
// The desk calendar of one month: the 42 day notes of its grid (RTF), under
// the month key ("20105"). Cell N - 1 is day editor N.
#include "NoteDocument.h"

#include <QByteArray>

class DeskMonthDocument : public NoteDocument
{
  public:
    static constexpr int CellCount = 42;

    explicit DeskMonthDocument(TDM &store, QObject *parent = nullptr);

    const QByteArray &note(int cell) const { return m_notes.current(cell); }
    // The user's text of a cell; ignored while the document is not loaded.
    void setNote(int cell, const QByteArray &rtf);
    bool isModified(int cell) const override { return m_notes.differs(cell); }
    using NoteDocument::isModified;

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
    void acceptWritten(const std::vector<int> &notes) override { m_notes.accept(notes); }
    void clearNotes() override { m_notes.clear(); }

  private:
    NoteValues<QByteArray> m_notes{CellCount};
};
