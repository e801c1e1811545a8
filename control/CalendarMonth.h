// The month shown by the calendar control as data: the 42 cell records, the six
// week-number texts, where the selected day sits, and the texts of the title and
// status line. Filling it is the control's month fill without any widget, so the
// rules can be checked on their own.
#pragma once

#include "control/TcnDateInf.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <map>

namespace qelvio::calendar {
class TChnCal;
}

namespace qelvio::control {

// Colours the fill writes into the cell records.
struct MonthColors
{
    QColor date;
    QColor cnDate;
    QColor holiday;
    QColor lunarHoliday;
    QColor cnHoliday;
    // The 休 and 班 marks.
    QColor dayOff = QColor(222, 61, 45);
    QColor workDay = QColor(90, 100, 112);
};

class CalendarMonth
{
  public:
    static constexpr int CellCount = 42;
    static constexpr int ConstellationCell = 40;
    static constexpr int YearGanZhiCell = 41;
    static constexpr int AnimalYearCell = 42;
    static constexpr int FirstYear = 1;
    static constexpr int LastYear = 2100;

    CalendarMonth();

    // Fills every cell of the month of `date` with `date` as the selected day, and
    // the texts of `date` itself, asking `info` for each day. False, changing
    // nothing, when the year lies outside FirstYear..LastYear or the date is invalid.
    bool fill(const QDate &date, const MonthColors &colors, qelvio::calendar::TChnCal &info);

    // Gives the days of the filled month their anniversaries' titles (days of other
    // months in `titles` are ignored, days missing from it have none).
    void markAnniversaries(const std::map<QDate, QStringList> &titles);

    // Cell 1..42.
    const TcnDateInf &cell(int index) const { return m_cells[size_t(index - 1)]; }
    // Week-number text of grid row 1..6 (empty when the month has fewer weeks).
    const QString &weekNumberText(int row) const { return m_weekNumbers[size_t(row - 1)]; }
    // The cell of the selected day, 0 before the first fill.
    int selectedCell() const { return m_selectedCell; }
    const QDate &date() const { return m_date; }

    // Texts of the selected date: lunar month, lunar day, both together, and the
    // status line ("2024-06-01 农历四月廿五", or the reign era before 1949).
    const QString &cnMonth() const { return m_cnMonth; }
    const QString &cnDay() const { return m_cnDay; }
    const QString &cnDate() const { return m_cnDate; }
    const QString &statusText() const { return m_statusText; }

    // Grid position of a cell: rows 1..6, columns 1..7 (Sunday..Saturday), and back.
    static int cellIndex(int row, int column) { return (row - 1) * 7 + column; }
    static int rowOfCell(int index) { return index % 7 == 0 ? index / 7 : index / 7 + 1; }
    static int columnOfCell(int index) { return index % 7 == 0 ? 7 : index % 7; }

  private:
    std::array<TcnDateInf, CellCount> m_cells;
    std::array<QString, 6> m_weekNumbers;
    int m_selectedCell = 0;
    QDate m_date;
    QString m_cnMonth;
    QString m_cnDay;
    QString m_cnDate;
    QString m_statusText;
};

} // namespace qelvio::control
