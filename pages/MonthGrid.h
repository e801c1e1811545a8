// One month as 42 dated cells in six weeks from Sunday: the model behind the desk
// page's grid. It knows dates and the selection, never notes. Day editor N shows
// cell N - 1.
#pragma once

#include <QDate>
#include <QList>
#include <set>

namespace qelvio::pages {

class MonthGrid
{
  public:
    static constexpr int CellCount = 42;
    static constexpr int ColumnCount = 7;
    static constexpr int RowCount = 6;

    MonthGrid();

    // Only the year and month matter. The selection is kept: dates no longer on the
    // grid simply select nothing.
    void setDisplayDate(const QDate &date);
    QDate displayDate() const { return m_displayDate; }

    // The Sunday on or before the 1st of the shown month.
    QDate firstCellDate() const { return m_firstCellDate; }
    QDate cellDate(int cell) const { return m_firstCellDate.addDays(cell); }
    // The cell showing the date, or -1 when it is not on the grid.
    int cellOf(const QDate &date) const;
    bool isInShownMonth(int cell) const;
    // Cell 0 never enters the selection, so "nothing selected" and "cell 0 is the
    // current day" are one state.
    static bool canSelect(int cell) { return cell > 0 && cell < CellCount; }

    bool isSelected(int cell) const;
    void selectCell(int cell, bool replace);
    void deselectCell(int cell);
    // Ctrl+click: selected cells leave the selection, others join it.
    void toggleCell(int cell);
    // Shift+click: the cells from the anchor (the cell last selected with replace)
    // to the given cell become the selection.
    void selectBlockTo(int cell);
    // Adds (or, with replace, makes) today's cell the selection when today is shown.
    void selectDate(const QDate &date, bool replace);
    QList<int> selectedCells() const;

    // The selected cell with the highest index, or cell 0.
    int currentCell() const;
    QDate currentDay() const { return cellDate(currentCell()); }

  private:
    QDate m_displayDate;
    QDate m_firstCellDate;
    std::set<QDate> m_selection;
    int m_anchor = 0;
};

} // namespace qelvio::pages
