// The calendar control's 9 x 7 grid as one widget: it paints all cells over the part
// of the control's background beneath it, keeps the current cell, and maps mouse
// positions and keys to cells. What a cell shows and whether it may be selected is
// decided by its host, the control.
#pragma once

#include "control/GridLayout.h"

#include <QWidget>

class QImage;

namespace qelvio::control {

class CalendarMonth;
struct CellPaintStyle;
struct CellPaintEvents;

class CalendarGridHost
{
  public:
    virtual ~CalendarGridHost() = default;
    virtual const QImage &gridBackground() const = 0;
    virtual const CalendarMonth &gridMonth() const = 0;
    virtual const CellPaintStyle &gridStyle() const = 0;
    virtual CellPaintEvents gridEvents() = 0;
    virtual bool gridHideSelection() const = 0;
    // May the current cell move to column, row? The host may act on it first.
    virtual bool gridSelectCell(int column, int row) = 0;
    virtual void gridMouseDown() = 0;
    virtual void gridClick(int column, int row) = 0;
    // True when the key was used.
    virtual bool gridKeyPress(int key, Qt::KeyboardModifiers modifiers) = 0;
    // Whether cell 1..42 carries the mark of a day with a day plan.
    virtual bool gridCellHasPlan(int) const { return false; }
};

class CalendarGridView : public QWidget
{
    Q_OBJECT
  public:
    CalendarGridView(CalendarGridHost &host, QWidget *parent);

    void setGridLayout(const GridLayout &layout);
    const GridLayout &gridLayout() const { return m_layout; }

    // The month the grid shows, as its host keeps it.
    const CalendarMonth &month() const { return m_host.gridMonth(); }

    int currentColumn() const { return m_column; }
    int currentRow() const { return m_row; }
    // Moves the current cell when the host allows it; true when it moved or stayed.
    bool selectCell(int column, int row);
    // Whether the current cell is drawn as selected now.
    bool selectionShown() const;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    void updateCell(int column, int row);

    CalendarGridHost &m_host;
    GridLayout m_layout;
    int m_column = 0;
    int m_row = 0;
    bool m_pressed = false;
};

} // namespace qelvio::control
