#pragma once
// The memo: eleven one-line entries, the same on every page and for every
// date, in the one memo row of the store.
#include "NoteDocument.h"

#include <QString>

class MemoDocument : public NoteDocument
{
  public:
    static constexpr int LineCount = 11;

    explicit MemoDocument(TDM &store, QObject *parent = nullptr);

    bool loadMemo();

    // Line index 0..10 (entry N is index N - 1).
    const QString &line(int index) const { return m_lines.current(index); }
    // Ignored while the document is not loaded.
    void setLine(int index, const QString &text);
    bool isModified(int index) const override { return m_lines.differs(index); }
    using NoteDocument::isModified;

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
    void acceptWritten(const std::vector<int> &notes) override { m_lines.accept(notes); }
    void clearNotes() override { m_lines.clear(); }

  private:
    NoteValues<QString> m_lines{LineCount};
};
