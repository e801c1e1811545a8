#include "wallpaper/CalendarImage.h"
#include "calendar/CivilDate.h"
#include "control/CellPainter.h"

#include "widgets/Appearance.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <limits>

namespace qelvio::wallpaper {

namespace calendarimage {

namespace {

constexpr int HeaderRule = 20;
constexpr int MonthColumn = MonthWidth / 7;              // 107
constexpr int MonthRow = (MonthHeight - HeaderRule) / 6; // 80
constexpr int NotesColumn = (NotesWidth - 24) / 2;       // 318
constexpr int NotesRow = NotesHeight / 21;               // 23

QFont TextFont()
{
    // The Windows face names resolve to installed CJK faces through the program's substitutions.
    qelvio::widgets::installFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontPixels);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QImage NewPicture(int width, int height, const Colours &colours)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colours.paper);
    return image;
}

// Rules are drawn pixel by pixel from the start point up to, not including, the end point.
void HorizontalRule(QPainter &painter, int x1, int x2, int y, QRgb colour)
{
    painter.fillRect(QRect(x1, y, x2 - x1, 1), QColor(colour));
}

void VerticalRule(QPainter &painter, int x, int y1, int y2, QRgb colour)
{
    painter.fillRect(QRect(x, y1, 1, y2 - y1), QColor(colour));
}

void Outline(QPainter &painter, int width, int height, QRgb colour)
{
    HorizontalRule(painter, 0, width, 0, colour);
    HorizontalRule(painter, 0, width, height - 1, colour);
    VerticalRule(painter, 0, 0, height, colour);
    VerticalRule(painter, width - 1, 0, height, colour);
}

// Draws one line of text with its top at the given point; not clipped.
void TextOut(QPainter &painter, int x, int top, const QString &text)
{
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // The width lays the line out; only then does its position hold.
        line.setLineWidth(std::numeric_limits<short>::max());
        line.setPosition(QPointF(x, top + BaselineOffset - line.ascent()));
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

// Draws the paragraphs from the rectangle's top, each wrapped at word boundaries (and between Chinese
// characters; a word wider than the rectangle breaks anywhere), clipped at the rectangle.
void WrappedText(QPainter &painter, const QRect &rect, const QStringList &paragraphs)
{
    painter.save();
    painter.setClipRect(rect);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int top = rect.top();
    for (const QString &paragraph : paragraphs) {
        if (top > rect.bottom())
            break;
        QTextLayout layout(paragraph, painter.font(), painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(rect.left(), top + BaselineOffset - line.ascent()));
            top += LinePitch;
            // The rest of the paragraph would lie below the rectangle.
            if (top > rect.bottom())
                break;
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}

// One line, bottom-aligned in the rectangle, clipped at it. Line breaks of the text do not break it.
void SingleLineText(QPainter &painter, const QRect &rect, const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    painter.save();
    painter.setClipRect(rect);
    TextOut(painter, rect.left(), rect.bottom() + 1 - LinePitch, line);
    painter.restore();
}

// The cell's text: its label, an empty line, then the note with its own line breaks.
QStringList MonthCellParagraphs(const TMonthCon &cell)
{
    QStringList paragraphs{cell.DayLabel, QString()};
    QString note = cell.NoteText;
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    note.replace(u'\r', u'\n');
    if (!note.isEmpty())
        paragraphs += note.split(u'\n');
    return paragraphs;
}

// The cell's 休 or 班, just after the day number: the rules are white on the wallpaper, so a mark at
// the cell's right edge would read as the next day's.
// An anniversary's heart follows, in the calendars' mark colour.
void MonthCellMark(QPainter &painter, const QRect &rect, const TMonthCon &cell, const Colours &colours)
{
    int after = painter.fontMetrics().horizontalAdvance(cell.DayLabel) + 3;
    if (!cell.Mark.isEmpty()) {
        painter.save();
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(cell.Mark == QStringLiteral("休") ? colours.dayOff : colours.workDay));
        TextOut(painter, rect.left() + after, rect.top(), cell.Mark);
        after += painter.fontMetrics().horizontalAdvance(cell.Mark) + 3;
        painter.restore();
    }
    if (cell.Anniversary) {
        constexpr int side = 9;
        const int top = rect.top() + (painter.fontMetrics().height() - side) / 2;
        qelvio::control::drawAnniversaryMark(painter, QRectF(rect.left() + after, top, side, side),
                                             qelvio::control::AnniversaryMarkColor);
    }
}

} // namespace

QString WeekDayName(int n)
{
    if (n < 1 || n > 6)
        return {};
    return QStringLiteral("星期") + QString::fromUtf8(qelvio::calendar::weekdayName(n));
}

QRect monthCellTextRect(int k)
{
    const int r = k / 7 + 1;
    const int j = k % 7;
    const int left = MonthColumn * j + 2;
    const int top = MonthRow * (r - 1) + 22;
    const int right = MonthColumn * (j + 1) - 2;
    const int bottom = MonthRow * r + 18;
    return QRect(left, top, right - left, bottom - top);
}

QRect notesCellTextRect(int k)
{
    const int r = k / 2 + 1;
    const int left = k % 2 == 0 ? 4 : 338;
    return QRect(left, NotesRow * (r - 1), NotesColumn, NotesRow);
}

QImage drawMonthImage(const CellTable &cells, const Colours &colours)
{
    QImage image = NewPicture(MonthWidth, MonthHeight, colours);
    QPainter painter(&image);
    painter.setFont(TextFont());
    painter.setPen(QColor(colours.text));

    Outline(painter, MonthWidth, MonthHeight, colours.rules);
    HorizontalRule(painter, 0, MonthWidth, HeaderRule, colours.rules);
    TextOut(painter, 24, 3, QStringLiteral("星期") + QString::fromUtf8(qelvio::calendar::weekdayName(0)));
    for (int n = 1; n <= 6; ++n) {
        VerticalRule(painter, n * MonthColumn, 0, MonthHeight, colours.rules);
        TextOut(painter, n * MonthColumn + 24, 3, WeekDayName(n));
    }
    for (int r = 1; r <= 6; ++r) {
        if (r < 6)
            HorizontalRule(painter, 0, MonthWidth, MonthRow * r + HeaderRule, colours.rules);
        for (int j = 0; j < 7; ++j) {
            const int k = 7 * (r - 1) + j;
            const QRect rect = monthCellTextRect(k);
            WrappedText(painter, rect, MonthCellParagraphs(cells[std::size_t(k)]));
            MonthCellMark(painter, rect, cells[std::size_t(k)], colours);
        }
    }
    return image;
}

QImage drawNotesImage(const CellTable &cells, const Colours &colours)
{
    QImage image = NewPicture(NotesWidth, NotesHeight, colours);
    QPainter painter(&image);
    painter.setFont(TextFont());
    painter.setPen(QColor(colours.text));

    Outline(painter, NotesWidth, NotesHeight, colours.rules);
    for (int k = 0; k < CellTableSize; ++k) {
        const QRect rect = notesCellTextRect(k);
        SingleLineText(painter, rect, cells[std::size_t(k)].NoteText);
        HorizontalRule(painter, rect.left(), rect.left() + NotesColumn, rect.bottom() + 1, colours.rules);
    }
    return image;
}

} // namespace calendarimage

} // namespace qelvio::wallpaper
