// What a printed page holds, gathered from the note database before anything is drawn: a store that
// cannot be read is reported before a preview opens or a file is begun, and drawing never fails.
#pragma once

#include "calendar/LunarLine.h"
#include "store/LineNotes.h"
#include "wallpaper/CellTable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>
#include <variant>

namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::print {

inline constexpr int CellCount = 42;

// The desk month (桌面月历): six weeks from the Sunday on or before the 1st, as the desk grid.
struct DeskMonthSheet
{
    int year = 0;
    int month = 0;
    QString title;
    std::array<QDate, CellCount> dates;
    // Labels, 休/班 marks and plain notes, as the wallpaper's month picture has them.
    qelvio::wallpaper::CellTable cells;
    // The lunar line of each day as the calendars show it; empty outside the lunar range.
    std::array<QString, CellCount> lunarTexts;
    std::array<qelvio::calendar::LunarLineKind, CellCount> lunarKinds{};
    // The notes as stored (RTF), drawn as rich text.
    std::array<QByteArray, CellCount> notes;
};

// The year notes (年度记事): twelve notes, one per month.
struct YearNotesSheet
{
    int year = 0;
    QString title;
    std::array<QByteArray, 12> notes;
};

// The general notes (一般记事) of a month: 42 coloured lines.
struct GeneralNotesSheet
{
    int year = 0;
    int month = 0;
    QString title;
    qelvio::store::LineNotes lines;
};

using Sheet = std::variant<DeskMonthSheet, YearNotesSheet, GeneralNotesSheet>;

// "2026年12月 · 丙午年 冬月—腊月": the year and month, then the lunar months its days span, the
// lunar year named by its stem and branch ("乙巳年腊月—丙午年正月" when a new lunar year begins
// within it). Months outside the lunar calendar's years (1..2100) get the first part alone.
QString deskMonthTitle(int year, int month);

// Each throws StoreError when the notes cannot be read.
DeskMonthSheet gatherDeskMonth(qelvio::store::TDM &database, int year, int month);
YearNotesSheet gatherYearNotes(qelvio::store::TDM &database, int year);
GeneralNotesSheet gatherGeneralNotes(qelvio::store::TDM &database, int year, int month);

} // namespace qelvio::print
