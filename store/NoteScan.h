#pragma once
// Every note of a notebook read once, in one read transaction, through a
// connection of its own: for work done on a thread other than the window's
// (the sync folder's first filling), which must not touch TDM.
#include "store/AnniversaryRow.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace qelvio::store {

struct ScannedNote
{
    enum class Table { Desk, DayPlan, Year, GeneralLine, CalendarLine, Memo, Anniversary };
    Table table = Table::Desk;
    // Month key, day key or year; empty for the calendar page and the memo.
    QString key;
    // The note's number from 1 (cell, month, line); 1 for a day plan.
    int number = 1;
    // Rich notes: the stored RTF. Lines: text and colour.
    QByteArray content;
    QString text;
    qint32 colour = 0;
    // Anniversaries: the row (its uid is also the key).
    AnniversaryRow anniversary;
};

// Gives each note that holds something to `each`, table by table, until it
// returns false; `total`, when given, is first told how many that will be at
// most (a progress bar's length: empty rows and all eleven memo lines counted). Throws StoreError when the
// file cannot be read.
void scanNotes(const QString &databaseFile, const std::function<bool(const ScannedNote &)> &each,
               const std::function<void(qint64 total)> &total = {});

} // namespace qelvio::store
