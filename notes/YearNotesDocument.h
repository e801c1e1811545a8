#pragma once
// The twelve notes of one year (RTF), one per month, under the year.
#include "NoteDocument.h"

#include <QByteArray>

class YearNotesDocument : public NoteDocument
{
  public:
    static constexpr int MonthCount = 12;

    explicit YearNotesDocument(TDM &store, QObject *parent = nullptr);

    bool loadYear(int year) { return load(QString::number(year)); }
    // The loaded year; 0 while not loaded.
    int year() const { return isLoaded() ? key().toInt() : 0; }

    // Month index 0..11.
    const QByteArray &note(int month) const { return m_notes.current(month); }
    // Ignored while the document is not loaded.
    void setNote(int month, const QByteArray &rtf);
    bool isModified(int month) const override { return m_notes.differs(month); }
    using NoteDocument::isModified;

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
    void acceptWritten(const std::vector<int> &notes) override { m_notes.accept(notes); }
    void clearNotes() override { m_notes.clear(); }

  private:
    NoteValues<QByteArray> m_notes{MonthCount};
};
