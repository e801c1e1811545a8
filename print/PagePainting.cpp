/*
 * Draws each printable sheet (desk month grid, year notes, general notes) onto any QPainter
 * device, with every size given in points and scaled to device pixels by Scale. paintSheet picks
 * the painter for the sheet's kind. Each painter lays out bands and cells in points, draws text
 * and rules, and hands each stored note to drawNote, which reads it with RtfReader, trims it and
 * cuts it with an ellipsis to fit. writePdf runs the same painting into a temporary PDF, rewrites
 * radical code points in the file's text maps to the matching ideographs, and then replaces the
 * target file in one write.
 */
#include "print/PagePainting.h"
#include "calendar/CivilDate.h"
#include "calendar/OfficialHolidays.h"
#include "control/CellPainter.h"
#include "pages/richtext/RtfReader.h"
#include "support/FileWrite.h"
#include "wallpaper/CalendarImage.h"
#include "widgets/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace qelvio::print {

using namespace qelvio::calendar;
using namespace qelvio::richtext;

namespace {

// Sizes in points.
constexpr double TitleHeight = 34;
constexpr double HeaderHeight = 20;
constexpr double CellPadding = 4;
// The day line is the band at the top of a cell holding the number, its mark, the heart and the
// lunar text. deskMonthLayout starts the note area 1 point below it, at 2 + 18 + 1 = 21 points.
constexpr double DayLineTop = 2;
constexpr double DayLineHeight = 18;
constexpr double RuleWidth = 0.6;
constexpr double FrameWidth = 1.2;
constexpr double NoteFontPoints = 9; // the note editors' default, "宋体" 9 points

const QColor Ink(0x22, 0x22, 0x22);
const QColor Quiet(0x6b, 0x6f, 0x75);
const QColor Faint(0xb4, 0xb6, 0xba);
const QColor Rule(0xa8, 0xad, 0xb3);
const QColor Frame(0x4a, 0x4f, 0x55);
const QColor HeaderFill(0xee, 0xf0, 0xf2);
const QColor OtherMonthFill(0xf7, 0xf7, 0xf8);
const QColor Weekend(0xc0, 0x39, 0x2b);
const QColor SolarTermColour(0x2e, 0x7d, 0x32);
const QColor MonthStartColour(0x1f, 0x4e, 0x79);

// The CJK Radicals Supplement and the Kangxi radicals.
constexpr char16_t RadicalsFirst = 0x2E80;
// The range fills exactly four hex digits, which is what nameCharactersNotRadicals reads inside a
// text map entry before it looks up the code.
constexpr char16_t RadicalsLast = 0x2FDF;

// The family is a UTF-8 literal. The size is in points, so the device resolves it against its own
// resolution.
QFont face(const char *family, double points, bool bold = false)
{
    QFont font(QString::fromUtf8(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Every size is given in points; the device draws in its own pixels.
struct Scale
{
    // A point is factor pixels. At 1200 dpi the factor is 1200 / 72 ≈ 16.67, so a 0.6 point rule
    // is 10 pixels wide. Only the horizontal resolution is read, and it is used for both axes.
    // page is the whole device area expressed in points.
    explicit Scale(const QPainter &painter)
    {
        const QPaintDevice *device = painter.device();
        factor = device->logicalDpiX() / 72.0;
        page = QRectF(0, 0, device->width() / factor, device->height() / factor);
    }
    // The origin is scaled as well as the size, so a rectangle in page points maps to the same
    // place in device pixels.
    QRectF px(const QRectF &points) const
    {
        return QRectF(points.x() * factor, points.y() * factor, points.width() * factor,
                      points.height() * factor);
    }
    double px(double points) const { return points * factor; }

    double factor = 1;
    QRectF page;
};

// Inner lines come in points and are scaled by multiplying their end points. The frame is drawn
// last, so its heavier pen lies over the ends of the inner rules. save and restore give the caller
// back its pen and brush.
void drawRules(QPainter &painter, const Scale &scale, const QRectF &frame, const QList<QLineF> &inner)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Rule, scale.px(RuleWidth)));
    for (const QLineF &line : inner)
        painter.drawLine(QLineF(line.p1() * scale.factor, line.p2() * scale.factor));
    painter.setPen(QPen(Frame, scale.px(FrameWidth)));
    painter.drawRect(scale.px(frame));
    painter.restore();
}

// The title and the caption share the band, left and right aligned. Both are raised by trimming 4
// points off the band's bottom. The pen and font stay changed, so each caller sets its own
// afterwards.
void drawTitle(QPainter &painter, const Scale &scale, const QRectF &band, const QString &title)
{
    painter.setPen(Ink);
    painter.setFont(face("黑体", 17, true));
    painter.drawText(scale.px(band.adjusted(2, 0, 0, -4)), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setPen(Quiet);
    painter.setFont(face("宋体", 8));
    painter.drawText(scale.px(band.adjusted(0, 0, -2, -4)), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Qelvio 桌面月历"));
}

// Removes the blank end of a note (empty paragraphs, spaces), which would only push it past its
// cell and earn it an ellipsis for nothing.
void dropTrailingBlank(QTextDocument &document)
{
    // characterAt gives U+2029 at each block boundary, and isSpace counts it, so empty paragraphs
    // go along with spaces. A note of nothing but blanks ends up empty, and drawNote then draws
    // nothing.
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    while (cursor.position() > 0 && document.characterAt(cursor.position() - 1).isSpace())
        cursor.deletePreviousChar();
}

// Keeps the lines that fit in the height and ends the last of them with "…", shortened until the
// ellipsis fits on it.
void cutToHeight(QTextDocument &document, double height)
{
    // This needs a document already laid out at its text width. end becomes the document position
    // just after the last line whose bottom fits. box.top() is the block's top in the document,
    // and line.y() is relative to the block. If even the first line is too tall, end stays 0 and
    // only the ellipsis remains.
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    int end = 0;
    bool full = false;
    for (QTextBlock block = document.begin(); block.isValid() && !full; block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (box.top() + line.y() + line.height() > height) {
                full = true;
                break;
            }
            end = block.position() + line.textStart() + line.textLength();
        }
    }
    // Everything after the last fitting line is removed, then its trailing blanks, so the ellipsis
    // sits right after the last visible character and takes that character's format.
    QTextCursor cursor(&document);
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    while (cursor.position() > 0 && document.characterAt(cursor.position() - 1).isSpace())
        cursor.deletePreviousChar();
    cursor.insertText(QStringLiteral("…"));
    // The cursor sits after the ellipsis. Each pass steps in front of it, deletes the character
    // before, and steps back. Every document.size() call lays the text out again. The loop stops
    // at position 1, where only "…" is left, even if that is still too tall.
    while (cursor.position() > 1 && document.size().height() > height) {
        cursor.movePosition(QTextCursor::Left);
        cursor.deletePreviousChar();
        cursor.movePosition(QTextCursor::Right);
    }
}

// A stored note as rich text, laid out for the device in the rectangle's width, cut with "…" when
// it is taller, and clipped at the rectangle all the same (a single glyph may be larger than it).
void drawNote(QPainter &painter, const QByteArray &value, const QRectF &rect)
{
    // An empty value, or a rectangle without area, draws nothing.
    if (value.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    // Callers pass the rectangle in device pixels, so the layout must measure with the device's
    // fonts. Otherwise the text width and heights would be in different units.
    document.documentLayout()->setPaintDevice(painter.device());
    // The default font is set before load because the reader leaves it alone. Runs without their
    // own family or size then fall back to 9-point 宋体.
    document.setDefaultFont(face("宋体", NoteFontPoints));
    document.setDocumentMargin(0);
    RtfReader::load(document, value);
    dropTrailingBlank(document);
    if (document.isEmpty())
        return;
    // Wrapping at the rectangle's width fixes the height that is compared with the rectangle.
    document.setTextWidth(rect.width());
    if (document.size().height() > rect.height())
        cutToHeight(document, rect.height());
    painter.save();
    // After the translation, the clip and the layout both work from the rectangle's top-left
    // corner. IntersectClip keeps any clip the caller already set.
    painter.translate(rect.topLeft());
    const QRectF clip(QPointF(0, 0), rect.size());
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Text without a colour of its own is drawn in Ink rather than the palette's default.
    context.palette.setColor(QPalette::Text, Ink);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

// The return after the switch covers values outside the listed enumerators.
QColor lunarColour(LunarLineKind kind)
{
    switch (kind) {
    case LunarLineKind::LunarDay:
        return Quiet;
    case LunarLineKind::MonthStart:
        return MonthStartColour;
    case LunarLineKind::SolarTerm:
        return SolarTermColour;
    case LunarLineKind::GregorianFestival:
    case LunarLineKind::LunarFestival:
        return Weekend;
    }
    return Quiet;
}

void paintDeskMonth(QPainter &painter, const Scale &scale, const DeskMonthSheet &sheet)
{
    const DeskMonthLayout layout = deskMonthLayout(scale.page);
    drawTitle(painter, scale, layout.title, sheet.title);

    painter.fillRect(scale.px(layout.header), HeaderFill);
    painter.setFont(face("黑体", 9.5));
    const double column = layout.header.width() / 7;
    for (int j = 0; j < 7; ++j) {
        // The first and last columns are drawn in the weekend colour.
        painter.setPen(j == 0 || j == 6 ? Weekend : Ink);
        const QRectF rect(layout.header.left() + column * j, layout.header.top(), column,
                          layout.header.height());
        painter.drawText(scale.px(rect), Qt::AlignCenter,
                         QStringLiteral("星期") + QString::fromUtf8(weekdayName(j)));
    }

    const qelvio::wallpaper::calendarimage::Colours marks;
    // Cells outside the sheet's month get the pale fill and faint ink whatever their rest status.
    // Inside the month, the column together with the official arrangement for the date decides
    // between the rest colour and Ink.
    for (int k = 0; k < CellCount; ++k) {
        const std::size_t i = std::size_t(k);
        const QRectF cell = layout.cells[i];
        const bool inMonth = sheet.dates[i].month() == sheet.month;
        if (!inMonth)
            painter.fillRect(scale.px(cell), OtherMonthFill);
        const QRectF dayLine(cell.left() + CellPadding, cell.top() + DayLineTop,
                             cell.width() - 2 * CellPadding, DayLineHeight);
        const QString &mark = sheet.cells[i].Mark;
        const QDate &date = sheet.dates[i];
        const bool rest = isRestDay(k % 7, officialArrangement({date.year(), date.month(), date.day()}).kind);
        painter.setPen(!inMonth ? Faint : rest ? Weekend : Ink);
        painter.setFont(face("黑体", 13, true));
        QRectF number;
        // number receives the drawn text's bounding box in device pixels. Dividing by the factor
        // brings it back to points. For example, a right edge at 500 pixels with factor 16.67 is
        // 30 points, so after is 33.
        painter.drawText(scale.px(dayLine), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(sheet.dates[i].day()), &number);

        double after = number.right() / scale.factor + 3;
        // The badge is an 11-point square centred on the day line. The mark "休" takes the day-off
        // colour, and any other non-empty mark takes the work-day colour. after moves past the
        // badge, so the heart follows it.
        if (!mark.isEmpty()) {
            const double side = 11;
            const QRectF badge(after, dayLine.center().y() - side / 2, side, side);
            after = badge.right() + 3;
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(mark == QStringLiteral("休") ? marks.dayOff : marks.workDay));
            painter.drawRoundedRect(scale.px(badge), scale.px(2), scale.px(2));
            painter.setPen(Qt::white);
            painter.setFont(face("黑体", 7.5, true));
            painter.drawText(scale.px(badge), Qt::AlignCenter, mark);
            painter.restore();
        }
        // The calendars' heart for a day with an anniversary, after the number and its mark.
        if (sheet.cells[i].Anniversary && inMonth) {
            const double side = 9;
            qelvio::control::drawAnniversaryMark(
                painter, scale.px(QRectF(after, dayLine.center().y() - side / 2, side, side)),
                qelvio::control::AnniversaryMarkColor);
        }

        painter.setPen(inMonth ? lunarColour(sheet.lunarKinds[i]) : Faint);
        painter.setFont(face("宋体", 8));
        painter.drawText(scale.px(dayLine), Qt::AlignRight | Qt::AlignVCenter, sheet.lunarTexts[i]);

        drawNote(painter, sheet.notes[i], scale.px(layout.notes[i]));
    }

    // The inner rules are the header's lower edge, five row boundaries at the top of the first
    // cell of rows 1 to 5 (index 7r), and six column boundaries at the left of cells 1 to 6. The
    // frame spans the header's top to the last cell's corner.
    QList<QLineF> inner{{layout.header.bottomLeft(), layout.header.bottomRight()}};
    const QRectF grid(layout.header.topLeft(), layout.cells.back().bottomRight());
    for (int r = 1; r < 6; ++r) {
        const double y = layout.cells[std::size_t(7 * r)].top();
        inner.append({QPointF(grid.left(), y), QPointF(grid.right(), y)});
    }
    for (int j = 1; j < 7; ++j) {
        const double x = layout.cells[std::size_t(j)].left();
        inner.append({QPointF(x, grid.top()), QPointF(x, grid.bottom())});
    }
    drawRules(painter, scale, grid, inner);
}

const char *const MonthCaptions[12] = {"一月份", "二月份", "三月份", "四月份", "五月份",   "六月份",
                                       "七月份", "八月份", "九月份", "十月份", "十一月份", "十二月份"};

// Twelve blocks, four months a row as on the year page, each under its month's caption.
void paintYearNotes(QPainter &painter, const Scale &scale, const YearNotesSheet &sheet)
{
    // Four columns share three gaps, and three rows share two. Month m goes to column m % 4 and
    // row m / 4, so m = 5, June, is in column 1, row 1. Its note sits below the caption, inset by
    // the padding plus 1 point at the sides.
    const QRectF title(scale.page.left(), scale.page.top(), scale.page.width(), TitleHeight);
    drawTitle(painter, scale, title, sheet.title);
    const double gap = 8;
    const double captionHeight = 18;
    const double width = (scale.page.width() - 3 * gap) / 4;
    const double height = (scale.page.bottom() - title.bottom() - 2 * gap) / 3;
    for (int m = 0; m < 12; ++m) {
        const QRectF block(scale.page.left() + (width + gap) * (m % 4),
                           title.bottom() + (height + gap) * (m / 4), width, height);
        const QRectF caption(block.topLeft(), QSizeF(width, captionHeight));
        painter.fillRect(scale.px(caption), HeaderFill);
        painter.setPen(Ink);
        painter.setFont(face("黑体", 10, true));
        painter.drawText(scale.px(caption.adjusted(6, 0, 0, 0)), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(MonthCaptions[m]));
        drawNote(painter, sheet.notes[std::size_t(m)],
                 scale.px(block.adjusted(CellPadding + 1, captionHeight + CellPadding, -CellPadding - 1,
                                         -CellPadding)));
        // Each block gets its own frame and a rule under its caption.
        drawRules(painter, scale, block, {{caption.bottomLeft(), caption.bottomRight()}});
    }
}

// The 42 lines in two columns of 21, each in its colour, cut with "…" at the column's width.
void paintGeneralNotes(QPainter &painter, const Scale &scale, const GeneralNotesSheet &sheet)
{
    // The area below the title is split into 21 rows. Line k goes to column k / 21 and row k % 21,
    // so k = 22 is the second row of the right column. Its number is right aligned in the first 16
    // points.
    const QRectF title(scale.page.left(), scale.page.top(), scale.page.width(), TitleHeight);
    drawTitle(painter, scale, title, sheet.title);
    const double gap = 24;
    const double numberWidth = 22;
    const double width = (scale.page.width() - gap) / 2;
    const double row = (scale.page.bottom() - title.bottom()) / 21;
    const QFont numberFont = face("黑体", 7.5);
    const QFont textFont = face("宋体", 10.5);
    QList<QLineF> rules;
    for (int k = 0; k < CellCount; ++k) {
        const QRectF line(scale.page.left() + (width + gap) * (k / 21), title.bottom() + row * (k % 21),
                          width, row);
        painter.setPen(Faint);
        painter.setFont(numberFont);
        painter.drawText(scale.px(QRectF(line.left(), line.top(), numberWidth - 6, line.height())),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(k + 1));
        const QRectF textRect = scale.px(line.adjusted(numberWidth, 0, -2, 0));
        const qint32 value = sheet.lines.colours[std::size_t(k)];
        // A non-negative value holds red in its lowest byte, then green, then blue. For example,
        // 0x000000FF is pure red and 0x00FF0000 pure blue.
        const quint32 bits = quint32(value);
        // A system colour (top bit set) is the window text colour: ink on paper.
        painter.setPen(
            value < 0 ? Ink : QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF)));
        painter.setFont(textFont);
        // simplified folds line breaks and runs of white space into single spaces, so a line
        // prints as one row. Eliding with the device's metrics keeps the width in the same pixels
        // as textRect.
        QString text = sheet.lines.texts[std::size_t(k)].simplified();
        text = QFontMetricsF(painter.font(), painter.device())
                   .elidedText(text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        rules.append({line.bottomLeft(), line.bottomRight()});
    }
    // The rules are drawn after all the texts, in one pen, inside save and restore.
    painter.save();
    painter.setPen(QPen(Rule, scale.px(RuleWidth)));
    for (const QLineF &line : rules)
        painter.drawLine(QLineF(line.p1() * scale.factor, line.p2() * scale.factor));
    painter.restore();
}

// The character a radical's glyph stands for in the Chinese faces the pages are drawn with (⻓ U+2ED3
// is drawn as 长 U+957F). Found in the faces themselves: the CJK Radicals Supplement has no
// decomposition to go by.
const QHash<char16_t, char16_t> &radicalCharacters()
{
    // The table is built once, on first use. For each face, each glyph index points to the first
    // ideograph of U+4E00 to U+9FFF drawn with it, with glyph 0, the missing glyph, skipped. Each
    // radical whose glyph an ideograph also uses then maps to that ideograph. insert replaces
    // earlier values, so where both faces map a radical, 黑体's character is kept.
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> table;
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        QString radicals;
        for (char16_t c = RadicalsFirst; c <= RadicalsLast; ++c)
            radicals += QChar(c);
        for (const char *family : {"宋体", "黑体"}) {
            const QRawFont font =
                QRawFont::fromFont(QFont(QString::fromUtf8(family)), QFontDatabase::SimplifiedChinese);
            const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
            QHash<quint32, char16_t> characterOf;
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (glyphs.at(i) != 0 && !characterOf.contains(glyphs.at(i)))
                    characterOf.insert(glyphs.at(i), char16_t(0x4E00 + i));
            const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
            for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
                const auto found = characterOf.constFind(radicalGlyphs.at(i));
                if (radicalGlyphs.at(i) != 0 && found != characterOf.constEnd())
                    table.insert(char16_t(RadicalsFirst + i), *found);
            }
        }
        return table;
    }();
    return table;
}

// Qt names each glyph of the file by the first code point the font maps to it, and the CJK fonts map
// the radicals (⽉ U+2F49, ⻓ U+2ED3) to the same glyphs as the characters (月 U+6708, 长 U+957F): a
// search in the file, or a copy from it, would meet radicals. Each such name in the text maps
// (uncompressed, as Qt writes them) becomes the character; a name keeps its length, so no offset of
// the file moves.
void nameCharactersNotRadicals(QByteArray &pdf)
{
    // Each begincmap…endcmap section is scanned for every four-digit "<hhhh>" entry. Only codes in
    // the radical range are rewritten. The fonts' own sharing is tried first, then NFKC, which
    // gives the ideograph for radicals with a compatibility decomposition. A code with neither is
    // left as it is. The replacement is always four upper-case hex digits, such as 957F, so no
    // byte of the file moves. start = end resumes the search after the section.
    static const QByteArray open("begincmap");
    static const QByteArray close("endcmap");
    for (qsizetype start = pdf.indexOf(open); start >= 0; start = pdf.indexOf(open, start)) {
        const qsizetype end = pdf.indexOf(close, start);
        if (end < 0)
            return;
        for (qsizetype at = pdf.indexOf('<', start); at >= 0 && at + 5 < end; at = pdf.indexOf('<', at + 1)) {
            if (pdf.at(at + 5) != '>')
                continue;
            bool ok = false;
            const uint code = pdf.mid(at + 1, 4).toUInt(&ok, 16);
            if (!ok || code < RadicalsFirst || code > RadicalsLast)
                continue;
            char16_t character = radicalCharacters().value(char16_t(code), 0);
            if (character == 0) {
                const QString decomposed =
                    QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
                if (decomposed.size() != 1 || decomposed.at(0).unicode() == code)
                    continue;
                character = decomposed.at(0).unicode();
            }
            pdf.replace(at + 1, 4, QByteArray::number(uint(character), 16).toUpper().rightJustified(4, '0'));
        }
        start = end;
    }
}

} // namespace

// The page is A4 landscape with 10 mm margins on every side. Scale.page covers the area inside
// them.
QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// Below the title and header bands, the page is split into 7 columns and 6 rows of equal size,
// with cell k at column k % 7 and row k / 7. All values are in points, and callers scale them.
DeskMonthLayout deskMonthLayout(const QRectF &page)
{
    DeskMonthLayout layout;
    layout.title = QRectF(page.left(), page.top(), page.width(), TitleHeight);
    layout.header = QRectF(page.left(), layout.title.bottom(), page.width(), HeaderHeight);
    const double column = page.width() / 7;
    const double row = (page.bottom() - layout.header.bottom()) / 6;
    for (int k = 0; k < CellCount; ++k) {
        const QRectF cell(page.left() + column * (k % 7), layout.header.bottom() + row * (k / 7), column,
                          row);
        layout.cells[std::size_t(k)] = cell;
        const double noteTop = DayLineTop + DayLineHeight + 1;
        // The note area is inset by the padding at the sides and ends 3 points above the cell's
        // bottom.
        layout.notes[std::size_t(k)] = QRectF(cell.left() + CellPadding, cell.top() + noteTop,
                                              cell.width() - 2 * CellPadding, cell.height() - noteTop - 3);
    }
    return layout;
}

void paintSheet(QPainter &painter, const Sheet &sheet)
{
    // Substitutions are installed before any face is created, on every call. The save and restore
    // around the painting give the caller back its painter state. A sheet that holds none of the
    // three kinds draws nothing.
    qelvio::widgets::installFontSubstitutions();
    const Scale scale(painter);
    painter.save();
    if (const auto *month = std::get_if<DeskMonthSheet>(&sheet))
        paintDeskMonth(painter, scale, *month);
    else if (const auto *year = std::get_if<YearNotesSheet>(&sheet))
        paintYearNotes(painter, scale, *year);
    else if (const auto *general = std::get_if<GeneralNotesSheet>(&sheet))
        paintGeneralNotes(painter, scale, *general);
    painter.restore();
}

void setUpPrinter(QPrinter &printer, const Sheet &sheet)
{
    printer.setPageLayout(pageLayout());
    printer.setCreator(QStringLiteral("Qelvio"));
    // std::visit needs a title on every kind of sheet. That title becomes the printed document's
    // name.
    printer.setDocName(std::visit([](const auto &page) { return page.title; }, sheet));
}

bool writePdf(const Sheet &sheet, const QString &file, QString *error)
{
    // Drawn into a file of our own first, then written whole over the name: a failed write leaves
    // whatever stood there.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error)
            *error = QStringLiteral("无法创建临时文件夹：%1").arg(folder.errorString());
        return false;
    }
    const QString drawn = folder.filePath(QStringLiteral("page.pdf"));
    {
        // The printer lives in its own scope, so it is destroyed after painter.end() and before
        // the file is read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(drawn);
        setUpPrinter(printer, sheet);
        QPainter painter;
        if (!painter.begin(&printer)) {
            if (error)
                *error = QStringLiteral("无法生成 PDF 文件“%1”。").arg(file);
            return false;
        }
        paintSheet(painter, sheet);
        painter.end();
    }
    QFile pdf(drawn);
    if (!pdf.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法生成 PDF 文件“%1”：%2").arg(file, pdf.errorString());
        return false;
    }
    // The radical names are rewritten in memory, and only the rewritten bytes reach the target
    // file. replaceFile reports its own failure through error.
    QByteArray bytes = pdf.readAll();
    nameCharactersNotRadicals(bytes);
    return qelvio::support::replaceFile(file, bytes, qelvio::support::FileAccess::AsUsual, error);
}

} // namespace qelvio::print
