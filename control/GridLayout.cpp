/*
 * Splits a client area into a title row and a week-number column of fixed size, followed by equal
 * rows and columns, with the last row and last column taking whatever is left. A cell's position
 * is the sum of the sizes before it. cellAt walks the same sums to map a point back to a cell.
 */
#include "control/GridLayout.h"

#include <algorithm>

namespace qelvio::control {

GridLayout::GridLayout(QSize clientSize, int weekColumnWidth, int titleRowHeight)
{
    // A control too small for its grid (the navigator shows only its title) gets
    // empty rows and columns instead of negative ones.
    const int height = std::max(0, clientSize.height());
    const int width = std::max(0, clientSize.width());

    m_rowHeights[0] = std::min(titleRowHeight, height);
    const int rowsLeft = height - m_rowHeights[0];
    // For example, height 253 with a title row of 20 leaves 233. Then 233 / 6 - 1 gives 37 for
    // each of rows 1..5, and row 6 takes 233 - 185 = 48.
    const int row = std::max(0, rowsLeft / 6 - 1);
    for (int index = 1; index <= 5; ++index)
        m_rowHeights[size_t(index)] = row;
    m_rowHeights[6] = std::max(0, rowsLeft - 5 * row);

    m_columnWidths[0] = std::min(weekColumnWidth, width);
    const int columnsLeft = width - m_columnWidths[0];
    const int column = std::max(0, columnsLeft / 7 - 1);
    for (int index = 1; index <= 7; ++index)
        m_columnWidths[size_t(index)] = column;
    m_columnWidths[8] = std::max(0, columnsLeft - 7 * column);
}

int GridLayout::columnLeft(int column) const
{
    int left = 0;
    for (int index = 0; index < column; ++index)
        left += m_columnWidths[size_t(index)];
    return left;
}

int GridLayout::rowTop(int row) const
{
    int top = 0;
    for (int index = 0; index < row; ++index)
        top += m_rowHeights[size_t(index)];
    return top;
}

QRect GridLayout::cellRect(int column, int row) const
{
    return QRect(columnLeft(column), rowTop(row), columnWidth(column), rowHeight(row));
}

// On a negative coordinate, column and row are left unchanged. Past the right or bottom edge, the
// dimension that missed is set to -1, and the result is false.
bool GridLayout::cellAt(const QPoint &point, int &column, int &row) const
{
    if (point.x() < 0 || point.y() < 0)
        return false;
    int left = 0;
    column = -1;
    for (int index = 0; index < ColumnCount; ++index) {
        if (point.x() < left + m_columnWidths[size_t(index)]) {
            column = index;
            break;
        }
        left += m_columnWidths[size_t(index)];
    }
    int top = 0;
    row = -1;
    for (int index = 0; index < RowCount; ++index) {
        if (point.y() < top + m_rowHeights[size_t(index)]) {
            row = index;
            break;
        }
        top += m_rowHeights[size_t(index)];
    }
    return column >= 0 && row >= 0;
}

} // namespace qelvio::control
