// The texts of the visible page as the wallpaper picture shows them: 42 cells, one per month-grid cell
// (week row k / 7, weekday column k % 7 from Sunday) or per general-notes line.
#pragma once

#include <QString>
#include <array>

namespace qelvio::wallpaper {

struct TMonthCon
{
    // The day of month, or "S" for a day outside the shown month. Month image only.
    QString DayLabel;
    // The note, trimmed; inner line breaks stay.
    QString NoteText;
    // "休" or "班" for a day of the shown month with an official holiday arrangement, else empty.
    // Month image only.
    QString Mark;
    // A day of the shown month with an anniversary: a small heart after its number and mark.
    // Month image only.
    bool Anniversary = false;

    bool operator==(const TMonthCon &) const = default;
};

inline constexpr int CellTableSize = 42;
using CellTable = std::array<TMonthCon, CellTableSize>;

} // namespace qelvio::wallpaper
