#pragma once
// A sheet of 42 one-line notes, each with its font colour: the general notes
// of a month (under the month key) or the calendar page's lines (one set for
// all months, under a fixed key).
#include "notes/NoteDocument.h"

#include <QString>

namespace qelvio::notes {

struct LineNote
{
    QString text;
    // 0x00BBGGRR, or a system colour with the top bit set.
    qint32 colour = 0;

    bool operator==(const LineNote &) const = default;
};

class LineSheetDocument : public NoteSetDocument<LineNote>
{
  public:
    static constexpr int LineCount = 42;
    enum class Sheet { General, Calendar };

    LineSheetDocument(qelvio::store::TDM &store, Sheet sheet, QObject *parent = nullptr);

    Sheet sheet() const { return m_sheet; }
    // The key of the calendar page's one set of lines.
    static QString calendarKey();

    // Line index 0..41 (field N is index N - 1).
    const LineNote &note(int line) const { return current(line); }
    void setNote(int line, const LineNote &note) { setCurrent(line, note); }

  protected:
    void readNotes(const QString &key) override;
    void writeNotes(const QString &key, const std::vector<int> &notes) override;

  private:
    Sheet m_sheet;
};

} // namespace qelvio::notes
