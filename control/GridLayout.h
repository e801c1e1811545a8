// Column widths and row heights of the calendar control's 9 x 7 grid: column 0 for
// week numbers, 1..7 for Sunday..Saturday, 8 a narrow filler; row 0 for the weekday
// titles, 1..6 for the weeks. Rows 1..5 and columns 1..7 share the space evenly
// and the last row and column take what is left.
#pragma once

#include <QRect>
#include <QSize>
#include <array>

namespace qelvio::control {

class GridLayout
{
  public:
    static constexpr int ColumnCount = 9;
    static constexpr int RowCount = 7;
    static constexpr int TitleRowHeight = 18;
    static constexpr int WeekColumnShownWidth = 18;
    static constexpr int WeekColumnHiddenWidth = 6;

    GridLayout() = default;
    GridLayout(QSize clientSize, int weekColumnWidth, int titleRowHeight = TitleRowHeight);

    int columnWidth(int column) const { return m_columnWidths[size_t(column)]; }
    int rowHeight(int row) const { return m_rowHeights[size_t(row)]; }
    int columnLeft(int column) const;
    int rowTop(int row) const;
    QRect cellRect(int column, int row) const;

    // Column and row under a point of the grid; false outside every cell.
    bool cellAt(const QPoint &point, int &column, int &row) const;

  private:
    std::array<int, ColumnCount> m_columnWidths{};
    std::array<int, RowCount> m_rowHeights{};
};

} // namespace qelvio::control
