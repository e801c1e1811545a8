/*
 * paintCell chooses what a grid cell shows from its row and column: weekday titles in row 0, week
 * numbers in column 0, and day or information cells in columns 1 to 7, looked up in the
 * CalendarMonth by cell index. A day cell is built up in a fixed order: selection gradient, day
 * number, anniversary heart, 休/班 mark, lunar line and selection frame. The two user draw handlers
 * are called through callDrawHandler, which takes back their painter changes except the font and
 * pen. An exception thrown while painting a cell is caught in paintCell, so the remaining cells
 * still paint.
 */
#include "control/CellPainter.h"
#include "calendar/CivilDate.h"

#include "control/CalendarMonth.h"
#include "control/CalendarText.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace qelvio::control {

namespace {

// Restores the painter after a draw handler, also when the handler throws, so the
// cells after it are not drawn with its transformation or clip.
class PainterStateGuard
{
  public:
    // Saving here and restoring in the destructor pairs once per guard, so the painter's state
    // stack stays balanced even when an exception unwinds past the handler.
    explicit PainterStateGuard(QPainter &painter) : m_painter(painter) { m_painter.save(); }
    ~PainterStateGuard() { m_painter.restore(); }
    PainterStateGuard(const PainterStateGuard &) = delete;
    PainterStateGuard &operator=(const PainterStateGuard &) = delete;

  private:
    QPainter &m_painter;
};

// A handler draws on the cell's painter like on a canvas: the font and pen it
// leaves behind are what the default text is drawn with. Anything else it changes
// (transformation, clip, brush) is taken back.
void callDrawHandler(const DrawDateCellEvent &handler, TChnCalendar *sender, int day, QPainter &painter,
                     const QRect &rect, bool selected, QString &text, bool &defaultDraw)
{
    // Filled inside the guarded block, before the restore undoes the handler's changes.
    QFont font;
    QPen pen;
    {
        const PainterStateGuard guard(painter);
        handler(sender, day, painter, rect, selected, text, defaultDraw);
        // Read while the handler's state is still on the painter; the guard's restore at the
        // closing brace would otherwise discard it.
        font = painter.font();
        pen = painter.pen();
    }
    // The restore took back the font and pen as well, so the ones the handler left are put back
    // here for the default text.
    painter.setFont(font);
    painter.setPen(pen);
}

// Column 0 is the week-number column; columns 1 and 7 are Sunday and Saturday, which take the
// weekend colour.
const QColor &columnTitleColor(int column, const CellPaintStyle &style)
{
    if (column == 0)
        return style.colorWeekNum;
    if (column == 1 || column == 7)
        return style.colorTitleWeekEnd;
    return style.colorTitleWeek;
}

void paintTitleCell(QPainter &painter, int column, QSize size, const CellPaintStyle &style)
{
    // Two design pixels narrower than the cell. Its width divided by the scale goes to
    // weekdayTitle as design pixels, so the long or short name does not depend on the scale: a
    // 40-pixel cell at scale 1 and an 80-pixel one at scale 2 both give 38 and the long name.
    const QRect textRect(0, 0, size.width() - scaledPixels(2, style.scale), size.height());
    QString text;
    if (column == 0 && style.showWeekNum)
        text = QStringLiteral("W");
    else if (column >= 1 && column <= 7)
        text = weekdayTitle(column, int(textRect.width() / style.scale));
    if (!text.isEmpty()) {
        painter.setFont(style.font);
        painter.setPen(columnTitleColor(column, style));
        drawLineText(painter, textRect, text, HorizontalAlign::Center, VerticalAlign::Top);
    }
    // The separator is one pixel high at any scale, four design pixels above the cell's bottom;
    // columns past 7 still get it.
    const int lineY = size.height() - scaledPixels(4, style.scale);
    painter.fillRect(QRect(0, lineY, size.width(), 1), style.colorTitleWeekLine);
    // The vertical line at the right edge is drawn only in column 0, and only while week numbers
    // and their line are both shown.
    if (column == 0 && style.showWeekNum && style.showWeekNumLine)
        painter.fillRect(QRect(size.width() - 1, 0, 1, size.height()), style.colorTitleWeekLine);
}

void paintWeekNumberCell(QPainter &painter, int row, QSize size, const CellPaintStyle &style,
                         const CalendarMonth &month)
{
    // The cell stays blank when week numbers are hidden or the row has no number.
    const QString &text = month.weekNumberText(row);
    if (!style.showWeekNum || text.isEmpty())
        return;
    painter.setFont(style.smallFont);
    painter.setPen(style.colorWeekNum);
    drawLineText(painter, QRect(QPoint(0, 0), size), text, HorizontalAlign::Center, VerticalAlign::Center);
    if (style.showWeekNumLine) {
        painter.fillRect(QRect(size.width() - 1, 0, 1, size.height()), style.colorTitleWeekLine);
    }
}

void paintInformationCell(QPainter &painter, int index, QSize size, const CellPaintStyle &style,
                          const TcnDateInf &cell)
{
    if (cell.dayText.isEmpty())
        return;
    // Information cells other than the two year cells are centred in the constellation colour.
    HorizontalAlign align = HorizontalAlign::Center;
    QColor color = style.colorTitleConstellation;
    if (index == CalendarMonth::YearGanZhiCell) {
        // 甲辰 ends at the border and 龙年 starts there: one phrase over two cells.
        align = HorizontalAlign::Right;
        color = style.colorTitleAnimalsYear;
    } else if (index == CalendarMonth::AnimalYearCell) {
        align = HorizontalAlign::Left;
        color = style.colorTitleAnimalsYear;
    }
    painter.setFont(style.smallFont);
    painter.setPen(color);
    // The text starts eight design pixels below the cell's top and is top-aligned in the rest of
    // the cell.
    const int top = scaledPixels(8, style.scale);
    drawLineText(painter, QRect(0, top, size.width(), size.height() - top), cell.dayText, align,
                 VerticalAlign::Top);
}

void paintDayCell(QPainter &painter, int index, QSize size, const CellPaintStyle &style,
                  const TcnDateInf &cell, bool selected, const CellPaintEvents &events)
{
    const QRect whole(QPoint(0, 0), size);
    // The gradient is laid before the validity check, so a selected cell without a day still shows
    // it.
    if (selected)
        fillGradient(painter, whole, style.colorSelectedStart, style.colorSelectedEnd);
    if (!cell.valid)
        return;
    // Indices from ConstellationCell on hold information texts instead of a day.
    if (index >= CalendarMonth::ConstellationCell) {
        paintInformationCell(painter, index, size, style, cell);
        return;
    }

    // The upper half holds the day number, bottom-aligned, and the lower half the lunar line,
    // top-aligned. With height 36 at scale 1: half is 18 and margin 2, so the day number gets rows
    // 2 to 17 and the lunar line rows 18 to 33.
    const int half = size.height() / 2;
    const int margin = scaledPixels(2, style.scale);
    QString text = cell.dayText;
    bool defaultDraw = true;
    // Font and pen are set before the handler is called, so it starts from the defaults and may
    // change them for the default text.
    painter.setFont(style.fontDate);
    painter.setPen(cell.dayColor);
    if (events.onDrawDateCell && *events.onDrawDateCell)
        callDrawHandler(*events.onDrawDateCell, events.sender, cell.day, painter, whole, selected, text,
                        defaultDraw);
    if (defaultDraw)
        drawLineText(painter, QRect(QPoint(margin, margin), QPoint(size.width() - 1 - margin, half - 1)),
                     text, HorizontalAlign::Center, VerticalAlign::Bottom);

    if (!cell.anniversaryTitles.isEmpty()) {
        // The heart sits two design pixels from the top-left corner in a seven-pixel box, left
        // unrounded so it scales smoothly.
        const qreal side = 7 * style.scale;
        drawAnniversaryMark(painter, QRectF(2 * style.scale, 2 * style.scale, side, side),
                            AnniversaryMarkColor);
    }
    if (!cell.arrangementMark.isEmpty()) {
        // In the corner, clear of the centred day number however wide the cell.
        painter.setFont(style.markFont);
        painter.setPen(cell.arrangementColor);
        // Right-aligned in the upper half, one design pixel in from the top and right edges.
        const int inset = scaledPixels(1, style.scale);
        drawLineText(painter, QRect(QPoint(0, inset), QPoint(size.width() - 1 - inset, half - 1)),
                     cell.arrangementMark, HorizontalAlign::Right, VerticalAlign::Top);
    }

    // The same text and flag are reused for the lunar line; the reset keeps the day handler's
    // choice from carrying over to it.
    text = cell.lunarLine;
    defaultDraw = true;
    painter.setFont(style.fontCnDate);
    painter.setPen(cell.lunarColor);
    if (events.onDrawCnDateCell && *events.onDrawCnDateCell)
        callDrawHandler(*events.onDrawCnDateCell, events.sender, cell.day, painter, whole, selected, text,
                        defaultDraw);
    if (defaultDraw) {
        QRect lunarRect(QPoint(margin, half), QPoint(size.width() - 1 - margin, size.height() - 1 - margin));
        // A three-character festival in a narrow column (week numbers shown) may use
        // the margins rather than lose its last character.
        if (textWidth(painter.font(), text) > lunarRect.width()) {
            // The horizontal margins are dropped, so the rectangle spans the whole cell width.
            lunarRect.setLeft(0);
            lunarRect.setRight(size.width() - 1);
        }
        drawLineText(painter, lunarRect, text, HorizontalAlign::Center, VerticalAlign::Top);
        if (selected) {
            // Drawn last, so the frame lies over the gradient and both texts.
            drawFrame(painter, whole, style.colorSelectedFrame);
        }
    }
}

} // namespace

QString weekdayTitle(int column, int textWidth)
{
    // Built once on the first call. Column c reads index c - 1, so index 0 of weekdayName is taken
    // as Sunday's.
    static const std::array<QString, 7> shortNames = [] {
        std::array<QString, 7> names;
        for (int weekday = 0; weekday < 7; ++weekday)
            names[size_t(weekday)] = QString::fromUtf8(qelvio::calendar::weekdayName(weekday));
        return names;
    }();
    static const std::array<QString, 7> longNames = [] {
        // Chinese whatever the desktop's language.
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        std::array<QString, 7> names;
        for (int column = 1; column <= 7; ++column)
            names[size_t(column - 1)] = chinese.dayName(column == 1 ? 7 : column - 1, QLocale::LongFormat);
        return names;
    }();
    // Column 0, and any column past 7, gets an empty title.
    if (column < 1 || column > 7)
        return QString();
    // Strictly wider than 36 design pixels: a width of exactly 36 still gets the one-character
    // name.
    return textWidth > 36 ? longNames[size_t(column - 1)] : shortNames[size_t(column - 1)];
}

void fillGradient(QPainter &painter, const QRect &rect, const QColor &start, const QColor &end)
{
    // Band n ends at n * height / 256 rows, rounded, and bands that round to no rows are skipped.
    // For a 32-row cell each band is an eighth of a row: bands 1 to 4 all end at row 0 (0.5 rounds
    // to 0), and band 5 takes row 0.
    constexpr int bands = 256;
    const int height = rect.height();
    const int redStart = start.red(), greenStart = start.green(), blueStart = start.blue();
    const int redSpan = end.red() - redStart, greenSpan = end.green() - greenStart,
              blueSpan = end.blue() - blueStart;
    // Round to nearest with ties to even, as the band boundaries were designed with.
    auto round = [](double value) { return int(std::nearbyint(value)); };
    for (int band = 1; band <= bands; ++band) {
        const int top = round(double((band - 1) * height) / bands);
        const int bottom = round(double(band * height) / bands);
        if (bottom <= top)
            continue;
        // A band's colour uses its own number, not the one before it, so the last band is exactly
        // `end` and the first one step past `start`.
        const QColor color(redStart + round(double(band * redSpan) / bands),
                           greenStart + round(double(band * greenSpan) / bands),
                           blueStart + round(double(band * blueSpan) / bands));
        painter.fillRect(QRect(rect.left(), rect.top() + top, rect.width(), bottom - top), color);
    }
}

void drawAnniversaryMark(QPainter &painter, const QRectF &box, const QColor &color)
{
    // Two lobes and a point, drawn in a unit square and scaled to the box.
    QPainterPath heart;
    // Starts at the dip between the lobes, runs through the left lobe down to the point at the
    // bottom centre, and back up through the right lobe.
    heart.moveTo(0.5, 0.3);
    heart.cubicTo(0.5, 0.0, 0.0, 0.0, 0.0, 0.35);
    heart.cubicTo(0.0, 0.6, 0.35, 0.75, 0.5, 1.0);
    heart.cubicTo(0.65, 0.75, 1.0, 0.6, 1.0, 0.35);
    heart.cubicTo(1.0, 0.0, 0.5, 0.0, 0.5, 0.3);
    // Translating and then scaling maps the unit point (x, y) to (left + x * width, top + y *
    // height).
    QTransform toBox;
    toBox.translate(box.left(), box.top());
    toBox.scale(box.width(), box.height());
    // Saved and restored so the antialiasing, empty pen and brush do not reach later drawing in
    // the cell.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(toBox.map(heart));
    painter.restore();
}

void paintCell(QPainter &painter, int column, int row, QSize size, const CellPaintStyle &style,
               const CalendarMonth &month, bool selected, const CellPaintEvents &events)
{
    // A cell with no width or no height is skipped.
    if (size.isEmpty())
        return;
    // A handler that throws costs only its own cell: the background stays.
    try {
        // Row 0 is the title row in every column; below it column 0 holds the week numbers and
        // columns 1 to 7 the days, while columns past 7 draw nothing.
        if (row == 0)
            paintTitleCell(painter, column, size, style);
        else if (column == 0)
            paintWeekNumberCell(painter, row, size, style, month);
        else if (column <= 7) {
            const int index = CalendarMonth::cellIndex(row, column);
            paintDayCell(painter, index, size, style, month.cell(index), selected, events);
        }
    } catch (...) {
    }
}

void paintPlanMark(QPainter &painter, QSize size, qreal scale)
{
    // At scale 1 the dot has radius 2.5 and its centre six pixels from the left and bottom edges.
    const qreal radius = 2.5 * scale;
    const qreal inset = 3.5 * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(32, 120, 200));
    painter.drawEllipse(QPointF(inset + radius, size.height() - inset - radius), radius, radius);
    painter.restore();
}

} // namespace qelvio::control
