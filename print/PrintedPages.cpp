/*
 * Gathers what a printed sheet needs from the note database and the lunar calendar, so that
 * drawing later reads nothing from the store. The desk month combines three sources: the stored
 * notes, the wallpaper's cell labels with anniversary marks, and a lunar line for each of its 42
 * dates. The year notes and general notes sheets are each a title plus one load. deskMonthTitle
 * also works on its own, and falls back to the civil part whenever the lunar conversion fails.
 */
#include "print/PrintedPages.h"
#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/LunarDate.h"
#include "calendar/Sexagenary.h"

#include "store/TDM.h"
#include "wallpaper/CellGathering.h"

namespace qelvio::print {

using namespace qelvio::calendar;
using namespace qelvio::store;

namespace {

QString lunarYearName(int lunarYear)
{
    // The year's stem-and-branch name from its place in the sexagenary cycle, followed by 年.
    return QString::fromStdString(SexagenaryName(YearCycleIndex(lunarYear))) + QStringLiteral("年");
}

} // namespace

QString deskMonthTitle(int year, int month)
{
    const QString civil = QStringLiteral("%1年%2月").arg(year).arg(month);
    // Both the month's first and last day are converted; if either lies outside the lunar
    // calendar's years, only the civil title is returned.
    LunarDate first;
    LunarDate last;
    if (!GregorianToLunar(year, month, 1, first) ||
        !GregorianToLunar(year, month, gregorianMonthLength(year, month), last))
        return civil;
    const QString firstMonth = QString::fromStdString(LunarMonthText(first.month, first.isLeap));
    const QString lastMonth = QString::fromStdString(LunarMonthText(last.month, last.isLeap));
    QString lunar;
    // Three cases, from widest to narrowest: two lunar years, two months of one year, or one
    // month. A leap month counts as different from the plain month of the same number.
    if (first.year != last.year)
        lunar = lunarYearName(first.year) + firstMonth + QStringLiteral("—") + lunarYearName(last.year) +
                lastMonth;
    else if (first.month != last.month || first.isLeap != last.isLeap)
        lunar =
            lunarYearName(first.year) + QStringLiteral(" ") + firstMonth + QStringLiteral("—") + lastMonth;
    else
        lunar = lunarYearName(first.year) + QStringLiteral(" ") + firstMonth;
    return civil + QStringLiteral(" · ") + lunar;
}

DeskMonthSheet gatherDeskMonth(TDM &database, int year, int month)
{
    DeskMonthSheet sheet;
    sheet.year = year;
    sheet.month = month;
    sheet.title = deskMonthTitle(year, month);
    // The stored notes are loaded first because GatherMonthCells reads them to fill the cells.
    sheet.notes = database.loadMonthCells(TDM::monthKey(year, month));
    const QDate shown(year, month, 1);
    qelvio::wallpaper::GatherMonthCells(sheet.notes, shown, sheet.cells);
    qelvio::wallpaper::MarkAnniversaryCells(database, shown, sheet.cells);
    // Going firstCellOffset days back from the 1st gives the grid's first cell; each of the 42
    // cells is one day after the previous one.
    const QDate firstCell = shown.addDays(-firstCellOffset(year, month));
    // One TChnCal serves every cell; a day it cannot compute keeps an empty lunar text and the
    // default kind.
    TChnCal day;
    for (int k = 0; k < CellCount; ++k) {
        const QDate date = firstCell.addDays(k);
        sheet.dates[std::size_t(k)] = date;
        if (day.ComputeDayInfo(date.year(), date.month(), date.day())) {
            const LunarLine line = day.LunarLineText();
            sheet.lunarTexts[std::size_t(k)] = QString::fromStdString(line.text);
            sheet.lunarKinds[std::size_t(k)] = line.kind;
        }
    }
    return sheet;
}

YearNotesSheet gatherYearNotes(TDM &database, int year)
{
    return {year, QStringLiteral("%1年 · 年度记事").arg(year), database.loadYearNotes(year)};
}

GeneralNotesSheet gatherGeneralNotes(TDM &database, int year, int month)
{
    return {year, month, QStringLiteral("%1年%2月 · 一般记事").arg(year).arg(month),
            database.loadGeneralNotes(TDM::monthKey(year, month))};
}

} // namespace qelvio::print
