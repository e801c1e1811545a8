// The desk page's month grid (JvTFMonths1): one widget paints the week-day header and
// all 42 cells and maps mouse positions to cells; only the day editors lying over the
// cell bodies are real widgets. The geometry here is shared with those editors.
#pragma once

#include "calendar/LunarLine.h"
#include "calendar/OfficialHolidays.h"
#include "pages/MonthGrid.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <array>
#include <map>

class QPainter;

namespace qelvio::pages {

class MonthGridView : public QFrame
{
    Q_OBJECT
  public:
    static constexpr int HeaderHeight = 20;
    static constexpr int TitleStripHeight = 20;

    explicit MonthGridView(QWidget *parent = nullptr);

    MonthGrid &grid() { return m_grid; }
    const MonthGrid &grid() const { return m_grid; }

    void setDisplayDate(const QDate &date);
    void selectCell(int cell, bool replace);
    // The cell whose day note has the keyboard focus (-1: none): framed so the
    // note being typed into stands out.
    void setFocusedCell(int cell);
    int focusedCell() const { return m_focusedCell; }

    // The rectangle of day editor N (cell N - 1) for a grid of the given size, in grid
    // coordinates: the desk page lays its editors out with it.
    static QRect editorRect(int cell, const QSize &gridSize);
    // A whole cell (title strip and body) and its title strip, in widget coordinates.
    QRect cellRect(int cell) const;
    QRect titleStripRect(int cell) const;
    // The cell under a point, or -1 (the header and the margins hold none).
    int cellAt(const QPoint &point) const;

    // The anniversaries' titles by day: a mark in the title strip and its tooltip.
    void setAnniversaries(const std::map<QDate, QStringList> &titles);
    const std::map<QDate, QStringList> &anniversaries() const { return m_anniversaries; }

    // The text of a cell's title strip: the day, or the short month name and the day
    // for the first cell and for an extra day that is the 1st of its month.
    QString dayTitle(int cell) const;

  signals:
    // After every mouse click on the grid, once the selection rules have run; also
    // after a keyboard move of the selection.
    void clicked();

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // What a cell's title strip shows beside the day number: its lunar line and its
    // official arrangement. Worked out once per shown month.
    struct CellCalendar
    {
        QString lunarLine;
        qelvio::calendar::LunarLineKind lunarKind = qelvio::calendar::LunarLineKind::LunarDay;
        qelvio::calendar::Arrangement arrangement = qelvio::calendar::Arrangement::None;
    };
    const std::array<CellCalendar, MonthGrid::CellCount> &cellCalendars() const;
    void paintTitleStrip(QPainter &painter, int cell);

    std::array<int, 8> columnEdges() const;
    std::array<int, 7> rowEdges() const;

    MonthGrid m_grid;
    bool m_pressed = false;
    int m_focusedCell = -1;
    mutable std::array<CellCalendar, MonthGrid::CellCount> m_cellCalendars;
    mutable QDate m_cellCalendarsFrom;
    mutable int m_cellCalendarsGeneration = -1; // of the holiday arrangements
    std::map<QDate, QStringList> m_anniversaries;
};

} // namespace qelvio::pages
