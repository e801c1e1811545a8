// Fills the cell table from the note database: the desk month-calendar page's 42 day notes, or the
// general notes page's 42 lines, of the month the date navigator shows. The pages save every change,
// so the database holds what the user sees once the pages have settled their pending saves.
#pragma once

#include "wallpaper/CellTable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>

namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::wallpaper {

// Labels and notes of the month grid of shownDate (six weeks from the Sunday on or before the 1st).
// Throws StoreError when the month cannot be read.
void GatherMonthCells(qelvio::store::TDM &database, const QDate &shownDate, CellTable &cells);
// The same from the month's stored notes (TDM::loadMonthCells), for a caller that keeps them too:
// the printed month draws the notes as rich text but labels and marks its cells as the picture does;
// it then marks the anniversaries with MarkAnniversaryCells.
// Sets Anniversary on the shown month's days that have one.
void MarkAnniversaryCells(qelvio::store::TDM &database, const QDate &shownDate, CellTable &cells);
void GatherMonthCells(const std::array<QByteArray, CellTableSize> &notes, const QDate &shownDate,
                      CellTable &cells);

// The notes of the general notes page for the month of shownDate; labels keep what they held.
// Throws StoreError when the month cannot be read.
void GatherNoteCells(qelvio::store::TDM &database, const QDate &shownDate, CellTable &cells);

} // namespace qelvio::wallpaper
