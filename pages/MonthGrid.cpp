/*
 * Holds the shown date, the date of cell 0 derived from it, a set of selected dates and an anchor
 * cell. Every selection call turns cells into dates through cellDate, so the set outlives a change
 * of month, and cells whose date has left the grid simply read as unselected. Cell 0 is kept out
 * of the set by canSelect wherever a cell is added.
 */
#include "pages/MonthGrid.h"
#include "calendar/CivilDate.h"

#include <algorithm>

namespace qelvio::pages {

MonthGrid::MonthGrid()
{
    setDisplayDate(QDate::currentDate());
}

void MonthGrid::setDisplayDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_displayDate = date;
    const QDate first(date.year(), date.month(), 1);
    // Cell 0 lies firstCellOffset days before the 1st, so the 1st of the month falls in the cell
    // with that number.
    m_firstCellDate = first.addDays(-qelvio::calendar::firstCellOffset(date.year(), date.month()));
}

int MonthGrid::cellOf(const QDate &date) const
{
    const qint64 offset = m_firstCellDate.daysTo(date);
    // daysTo is negative for earlier dates, so only offsets 0..41 map to a cell; a date 42 days
    // after cell 0 gives -1.
    return offset >= 0 && offset < CellCount ? int(offset) : -1;
}

bool MonthGrid::isInShownMonth(int cell) const
{
    const QDate date = cellDate(cell);
    return date.year() == m_displayDate.year() && date.month() == m_displayDate.month();
}

bool MonthGrid::isSelected(int cell) const
{
    return cell >= 0 && cell < CellCount && m_selection.count(cellDate(cell)) > 0;
}

void MonthGrid::selectCell(int cell, bool replace)
{
    // The clear runs before the canSelect check, so a replacing select of cell 0 empties the
    // selection but leaves the anchor unchanged.
    if (replace)
        m_selection.clear();
    if (!canSelect(cell))
        return;
    m_selection.insert(cellDate(cell));
    if (replace)
        m_anchor = cell;
}

void MonthGrid::deselectCell(int cell)
{
    if (cell >= 0 && cell < CellCount)
        m_selection.erase(cellDate(cell));
}

void MonthGrid::toggleCell(int cell)
{
    if (isSelected(cell))
        deselectCell(cell);
    else
        selectCell(cell, false);
}

void MonthGrid::selectBlockTo(int cell)
{
    if (cell < 0 || cell >= CellCount)
        return;
    // With anchor 10 and cell 3, cells 3 to 10 become the selection: eight dates. Cell 0 is
    // skipped even when it lies inside the range.
    const int anchor = std::clamp(m_anchor, 0, CellCount - 1);
    m_selection.clear();
    for (int i = std::min(anchor, cell); i <= std::max(anchor, cell); ++i) {
        if (canSelect(i))
            m_selection.insert(cellDate(i));
    }
}

void MonthGrid::selectDate(const QDate &date, bool replace)
{
    const int cell = cellOf(date);
    // With replace, the selection is emptied even when the date is not on the grid.
    if (replace) {
        m_selection.clear();
        if (cell >= 0)
            selectCell(cell, true);
    } else if (cell >= 0) {
        selectCell(cell, false);
    }
}

QList<int> MonthGrid::selectedCells() const
{
    QList<int> cells;
    for (int i = 0; i < CellCount; ++i) {
        if (isSelected(i))
            cells.append(i);
    }
    return cells;
}

int MonthGrid::currentCell() const
{
    // The loop stops before cell 0. Cell 0 is never selectable, so it is also the answer when
    // nothing is selected.
    for (int i = CellCount - 1; i > 0; --i) {
        if (isSelected(i))
            return i;
    }
    return 0;
}

} // namespace qelvio::pages
