#pragma once
// What the crash child saves, derived from nothing but the save's sequence
// number: which page and key, and every byte of every column. The parent can
// therefore tell from a stored value alone which save wrote it, and check that
// every byte of that save arrived.
#include "store/LineNotes.h"
#include "store/TDM.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace crash {

enum class Page { Desk, General, Calendar, Memo, Year };

struct Save
{
    quint64 sequence = 0;
    Page page = Page::Desk;
    QString monthKey; // desk and general notes
    QString dayKey;   // desk
    int memoLine = 0; // 1..11
    int year = 0;
};

// The save with this sequence number: mostly desk pages, as typing into the
// day editors is what the program does most, over a few dozen keys so that
// most saves update an existing row and some create one.
Save saveFor(quint64 sequence);

// Runs the save through the store, exactly as a page would.
void perform(qelvio::store::TDM &store, const Save &save);

// The rows a save writes, as names the parent keeps its bookkeeping under.
// A save writes all of its rows or none.
QStringList rowsOf(const Save &save);

// The sequence number of the save that wrote what is stored in a row now,
// or 0 when the row holds nothing; throws std::runtime_error with a
// description when the stored bytes are not exactly what that save wrote.
quint64 storedSequence(qelvio::store::TDM &store, const QString &row);

// Cell contents, exposed for the parent's own checks.
std::array<QByteArray, qelvio::store::TDM::CellCount> deskCells(const QString &monthKey, quint64 sequence);
QByteArray dayPlan(const QString &dayKey, quint64 sequence);
qelvio::store::LineNotes lineNotes(const QString &key, quint64 sequence);
QString memoText(int line, quint64 sequence);
std::array<QByteArray, qelvio::store::TDM::MonthCount> yearNotes(int year, quint64 sequence);

} // namespace crash
