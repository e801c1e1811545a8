// Paints one cell of the calendar control's grid over the background already drawn
// beneath it: weekday titles, week numbers, the selection gradient, the day number,
// the lunar line with the selection frame, and the three information cells. The
// painter comes translated to the cell's top-left corner and clipped to the cell.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace qelvio::control {
class TChnCalendar;

class CalendarMonth;

// OnDrawDateCell and OnDrawCnDateCell: called before the day number or the lunar
// line of a cell is drawn, with the cell's painter and its whole rectangle (cell
// coordinates). The handler may change the text, or draw itself and clear
// defaultDraw to leave the text (and, for the lunar line, the selection frame) out.
using DrawDateCellEvent =
    std::function<void(TChnCalendar *sender, int day, QPainter &canvas, const QRect &rect, bool selected,
                       QString &text, bool &defaultDraw)>;

struct CellPaintStyle
{
    // Fonts come at this scale already; margins and offsets are scaled when drawn.
    qreal scale = 1.0;
    QFont font;       // the control's font: weekday titles
    QFont fontDate;   // day numbers
    QFont fontCnDate; // lunar lines
    QFont smallFont;  // week numbers and information cells
    QFont markFont;   // the 休 and 班 marks
    bool showWeekNum = false;
    bool showWeekNumLine = true;
    QColor colorTitleWeekLine;
    QColor colorTitleWeekEnd;
    QColor colorTitleWeek;
    QColor colorWeekNum;
    QColor colorSelectedStart;
    QColor colorSelectedEnd;
    QColor colorSelectedFrame;
    QColor colorTitleConstellation;
    QColor colorTitleAnimalsYear;
};

struct CellPaintEvents
{
    TChnCalendar *sender = nullptr;
    const DrawDateCellEvent *onDrawDateCell = nullptr;
    const DrawDateCellEvent *onDrawCnDateCell = nullptr;
};

// The weekday title of grid column 1..7 (Sunday..Saturday) for a text rectangle of
// the given width in design pixels: the Chinese long name ("星期日") when wider than
// 36 pixels, otherwise the one-character name ("日").
QString weekdayTitle(int column, int textWidth);

// Fills the rectangle with a vertical gradient of 256 bands from `start` at the top
// to `end` at the bottom.
void fillGradient(QPainter &painter, const QRect &rect, const QColor &start, const QColor &end);

// The mark of a day with an anniversary, a small heart in the corner box `box`:
// shape, not text, so it stays apart from the 休 and 班 marks beside it.
// Shared by every month grid that marks anniversaries.
void drawAnniversaryMark(QPainter &painter, const QRectF &box, const QColor &color);
inline const QColor AnniversaryMarkColor(214, 51, 132);

// Paints the cell at grid `column`, `row` of size `size`. `selected` says whether the
// cell shows as selected (the grid's current cell while the selection is visible).
void paintCell(QPainter &painter, int column, int row, QSize size, const CellPaintStyle &style,
               const CalendarMonth &month, bool selected, const CellPaintEvents &events);

// The mark of a day whose day plan holds text: a small dot in the cell's bottom left
// corner (the anniversary's heart is in the top left one, 休 and 班 in the top right).
void paintPlanMark(QPainter &painter, QSize size, qreal scale);

} // namespace qelvio::control
