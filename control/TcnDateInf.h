// The calendar control's record of one grid cell: the day it shows, its texts and
// their colours. Cells 1..39 hold days; 40, 41 and 42 hold the constellation, the
// year's stem-branch name and the zodiac year of the selected date.
#pragma once

#include <QColor>
#include <QString>

namespace qelvio::control {

struct TcnDateInf
{
    int day = 0;
    // A day of the shown month, or one of the information cells 40..42.
    bool valid = false;
    bool selected = false;
    // The day number; for cells 40..42 the information text.
    QString dayText;
    QString spareText1;
    QString lunarMonthText;
    QString lunarDayText;
    QString spareText2;
    // The line drawn under the day number.
    QString lunarLine;
    QColor dayColor;
    QColor lunarColor;
    // "休" or "班" on a day of the official holiday arrangements, drawn small in the
    // cell's top-right corner; empty on other days.
    QString arrangementMark;
    QColor arrangementColor;
    // The titles of the day's anniversaries, one per line (the cell's tooltip); a
    // small mark in the top-left corner when not empty.
    QString anniversaryTitles;
};

} // namespace qelvio::control
