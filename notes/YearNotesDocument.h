#pragma once
// The twelve notes of one year (RTF), one per month, under the year.
#include "notes/NoteDocument.h"

#include <QByteArray>

namespace qelvio::notes {

class YearNotesDocument : public NoteSetDocument<QByteArray>
{
  public:
    static constexpr int MonthCount = 12;

    explicit YearNotesDocument(qelvio::store::TDM &store, QObject *parent = nullptr);

    bool loadYear(int year) { return load(QString::number(year)); }
    // The loaded year; 0 while not loaded.
    int year() const { return isLoaded() ? key().toInt() : 0; }

    // Month index 0..11.
    const QByteArray &note(int month) const { return current(month); }
    void setNote(int month, const QByteArray &rtf) { setCurrent(month, rtf); }

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;
};

} // namespace qelvio::notes
