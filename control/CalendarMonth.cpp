/*
 * Fills the month data from the calendar engine and the official holiday tables. fill first asks
 * the engine about the selected date for the title and status texts, then resets cells 1..37. It
 * then walks each day of the month, placing it after firstCellOffset and asking the engine again
 * for each day. Week numbers are collected as they change. Cells 40..42 hold the selected date's
 * constellation, year and animal texts. markAnniversaries locates cells from the filled date, so
 * it does nothing before a fill.
 */
#include "control/CalendarMonth.h"
#include "calendar/CivilDate.h"

#include "calendar/ChnCal.h"
#include "calendar/OfficialHolidays.h"

namespace qelvio::control {

namespace {

QString fromEngine(const std::string &text)
{
    // The engine's bytes are read as UTF-8 with their explicit length.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor lunarLineColor(qelvio::calendar::LunarLineKind kind, const MonthColors &colors)
{
    switch (kind) {
    case qelvio::calendar::LunarLineKind::LunarDay:
        return colors.cnDate;
    case qelvio::calendar::LunarLineKind::MonthStart:
        // Month starts are pure red whatever colours are given.
        return QColor(255, 0, 0);
    case qelvio::calendar::LunarLineKind::GregorianFestival:
        return colors.holiday;
    case qelvio::calendar::LunarLineKind::SolarTerm:
        return colors.lunarHoliday;
    case qelvio::calendar::LunarLineKind::LunarFestival:
        return colors.cnHoliday;
    }
    // Fallback for a kind value outside the listed ones.
    return colors.cnDate;
}

} // namespace

CalendarMonth::CalendarMonth()
{
    // Until the first fill every cell is drawn in red.
    for (TcnDateInf &cell : m_cells)
        cell.dayColor = QColor(255, 0, 0);
}

bool CalendarMonth::fill(const QDate &date, const MonthColors &colors, qelvio::calendar::TChnCal &info)
{
    // Rejected before any member changes, so the previously filled month stays intact.
    if (!date.isValid() || date.year() < FirstYear || date.year() > LastYear)
        return false;
    m_date = date;

    // A date the engine cannot describe keeps the texts of the date described before.
    info.ComputeDayInfo(date.year(), date.month(), date.day());
    m_cnMonth = fromEngine(info.CnMonth);
    m_cnDay = fromEngine(info.CnDay);
    m_cnDate = m_cnMonth + m_cnDay;

    for (int index : {ConstellationCell, YearGanZhiCell, AnimalYearCell})
        m_cells[size_t(index - 1)].valid = true;
    m_cells[YearGanZhiCell - 1].dayText = fromEngine(info.YearGanZhi);
    m_cells[AnimalYearCell - 1].dayText = fromEngine(info.Animal) + QStringLiteral("年");

    const QString lunar = QStringLiteral(" 农历") + m_cnDate;
    // Before 1949 the status line starts with the engine's era text instead of the ISO date.
    if (date.year() < 1949)
        m_statusText = fromEngine(info.Era) + lunar;
    else
        m_statusText = date.toString(QStringLiteral("yyyy-MM-dd")) + lunar;

    for (QString &text : m_weekNumbers)
        text.clear();
    const QColor weekEndColor(255, 0, 0);
    // Only cells 1..37 are reset; the info cells 40..42 keep their texts. index % 7 of 1 or 0 is
    // the first or last column (Sunday or Saturday), e.g. cell 8 gives 1 and cell 14 gives 0.
    for (int index = 1; index <= 37; ++index) {
        TcnDateInf &cell = m_cells[size_t(index - 1)];
        cell = TcnDateInf();
        cell.dayColor = (index % 7 == 1 || index % 7 == 0) ? weekEndColor : colors.date;
    }

    const QDate first(date.year(), date.month(), 1);
    // With an offset of 3, day 1 lands in cell 4 and day 31 in cell 34.
    const int firstCell = qelvio::calendar::firstCellOffset(date.year(), date.month()) + 1;
    const int days = first.daysInMonth();
    int lastWeek = -1;
    int weekRow = 0;
    m_selectedCell = 0;
    for (int day = 1; day <= days; ++day) {
        const QDate current(date.year(), date.month(), day);
        const int index = firstCell + day - 1;
        TcnDateInf &cell = m_cells[size_t(index - 1)];
        info.ComputeDayInfo(current.year(), current.month(), current.day());

        const int week = current.weekNumber();
        // A new row text starts whenever the week number changes, with at most six texts; a month
        // beginning in week 22 yields "22", "23" and so on.
        if (week != lastWeek && weekRow < int(m_weekNumbers.size()))
            m_weekNumbers[size_t(weekRow++)] = QString::number(week);
        lastWeek = week;

        cell.day = day;
        cell.dayText = QString::number(day);
        cell.lunarMonthText = fromEngine(info.CnMonth);
        cell.lunarDayText = fromEngine(info.CnDay);
        const qelvio::calendar::LunarLine line = info.LunarLineText();
        cell.lunarLine = fromEngine(line.text);
        cell.lunarColor = lunarLineColor(line.kind, colors);
        const qelvio::calendar::Arrangement arranged =
            qelvio::calendar::officialArrangement({date.year(), date.month(), day}).kind;
        // Column (index-1)%7 counts from 0 for Sunday; the official arrangement can make a weekend
        // a working day or a weekday a rest day.
        cell.dayColor = qelvio::calendar::isRestDay((index - 1) % 7, arranged) ? weekEndColor : colors.date;
        // Other arrangements keep the default colour from the reset.
        if (arranged == qelvio::calendar::Arrangement::DayOff)
            cell.arrangementColor = colors.dayOff;
        else if (arranged == qelvio::calendar::Arrangement::WorkDay)
            cell.arrangementColor = colors.workDay;
        cell.arrangementMark = QString::fromUtf8(qelvio::calendar::arrangementMark(arranged));
        if (day == date.day()) {
            cell.selected = true;
            // The engine still holds this day's data from the call in this iteration.
            m_cells[ConstellationCell - 1].dayText = fromEngine(info.Constellation);
            m_selectedCell = index;
        }
        cell.valid = true;
    }
    return true;
}

void CalendarMonth::markAnniversaries(const std::map<QDate, QStringList> &titles)
{
    if (!m_date.isValid())
        return;
    const int firstCell = qelvio::calendar::firstCellOffset(m_date.year(), m_date.month()) + 1;
    const int days = m_date.daysInMonth();
    for (int day = 1; day <= days; ++day) {
        const auto found = titles.find(QDate(m_date.year(), m_date.month(), day));
        // firstCell + day - 2 is the array position of cell firstCell + day - 1. Days missing from
        // titles are cleared so earlier titles do not linger, and several titles are joined one
        // per line.
        m_cells[size_t(firstCell + day - 2)].anniversaryTitles =
            found == titles.end() ? QString() : found->second.join(QLatin1Char('\n'));
    }
}

} // namespace qelvio::control
