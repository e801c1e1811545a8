// The content picture checked on its pixels: rules and header texts where the geometry puts them,
// cell texts wrapped (also between Chinese characters) and cut off at their cells, single-line notes.
#include "wallpaper/CalendarImage.h"
#include "wallpaper/CellGathering.h"
#include "wallpaper/TDeskBGSetFrm.h"

#include "tests/wallpaper/WallpaperTestSupport.h"
#include "wallpaper/codecs/CBmp.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qelvio::codecs;
using namespace qelvio::wallpaper;

using namespace calendarimage;

namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb White = 0xFFFFFFFF;

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 160 && pixel != Red;
}

// The bounding box of all text pixels inside the area; empty when there are none.
QRect InkBox(const QImage &image, const QRect &area)
{
    QRect box;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (IsInk(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

Colours VisibleRules()
{
    Colours colours;
    colours.rules = Red;
    return colours;
}

// The text lines (12 pixels each, from the rectangle's top) that hold ink. A line counts by its middle
// rows, since the faces' glyphs may reach a fraction of a pixel into their neighbours.
QList<int> InkedLines(const QImage &image, const QRect &rect)
{
    QList<int> lines;
    for (int line = 0; line * LinePitch < rect.height(); ++line) {
        const QRect band(rect.left(), rect.top() + line * LinePitch + 2, rect.width(),
                         std::min(LinePitch - 4, rect.height() - line * LinePitch - 2));
        if (!InkBox(image, band).isEmpty())
            lines.append(line);
    }
    return lines;
}

QString Repeat(const QString &text, int times)
{
    QString repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

} // namespace

TEST(MonthImage, RulesStandWhereTheGridPutsThem)
{
    const QImage image = drawMonthImage(CellTable{}, VisibleRules());
    ASSERT_EQ(image.size(), QSize(750, 500));
    QList<int> ruleColumns{0, 749};
    QList<int> ruleRows{0, 499, 20};
    for (int n = 1; n <= 6; ++n)
        ruleColumns.append(107 * n);
    for (int r = 1; r <= 5; ++r)
        ruleRows.append(80 * r + 20);
    EXPECT_EQ(ruleRows, (QList<int>{0, 499, 20, 100, 180, 260, 340, 420}));
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 750; ++x) {
            const bool rule = ruleColumns.contains(x) || ruleRows.contains(y);
            ASSERT_EQ(image.pixel(x, y) == Red, rule) << x << "," << y;
        }
    }
}

TEST(MonthImage, HeaderTextsStartAt24PixelsIntoEachColumn)
{
    const QImage image = drawMonthImage(CellTable{}, VisibleRules());
    for (int n = 0; n < 7; ++n) {
        const QRect header(107 * n + 1, 1, 106, 19);
        const QRect ink = InkBox(image, header);
        ASSERT_FALSE(ink.isEmpty()) << "column " << n;
        EXPECT_GE(ink.left(), 107 * n + 24) << n;
        EXPECT_LE(ink.left(), 107 * n + 26) << n;
        // Three characters of 12 pixels from the text's top at y = 3.
        EXPECT_LE(ink.right(), 107 * n + 24 + 36) << n;
        // The faces' ideographs reach up to a pixel above the line's nominal top.
        EXPECT_GE(ink.top(), 3 - 1) << n;
        EXPECT_LE(ink.bottom(), 3 + LinePitch) << n;
    }
}

TEST(MonthImage, WeekDayNamesOfTheHeader)
{
    const QStringList names{"", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "", ""};
    const int columns[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(TDeskBGSetFrm::WeekDayName(columns[i]), names[i]) << columns[i];
}

TEST(MonthImage, CellTextRectanglesFollowTheGrid)
{
    EXPECT_EQ(monthCellTextRect(0), QRect(QPoint(2, 22), QPoint(104, 97)));
    EXPECT_EQ(monthCellTextRect(41), QRect(QPoint(644, 422), QPoint(746, 497)));
    EXPECT_EQ(monthCellTextRect(8), QRect(QPoint(109, 102), QPoint(211, 177)));
}

TEST(MonthImage, LabelThenAnEmptyLineThenTheNote)
{
    CellTable cells;
    cells[9] = {QStringLiteral("5"), QStringLiteral("开会")};
    cells[10] = {QStringLiteral("S"), QString()};
    cells[11] = {QStringLiteral("12"), QStringLiteral("第一行\r\n第二行")};
    const QImage image = drawMonthImage(cells, VisibleRules());
    EXPECT_EQ(InkedLines(image, monthCellTextRect(9)), (QList<int>{0, 2}));
    EXPECT_EQ(InkedLines(image, monthCellTextRect(10)), (QList<int>{0}));
    EXPECT_EQ(InkedLines(image, monthCellTextRect(11)), (QList<int>{0, 2, 3}));
    // Texts start at the rectangle's left edge.
    const QRect label = InkBox(image, monthCellTextRect(9));
    EXPECT_LE(label.left(), monthCellTextRect(9).left() + 2);
}

TEST(MonthImage, HolidayMarksFollowTheDayNumberInTheirColours)
{
    CellTable cells;
    cells[3] = {QStringLiteral("17"), QStringLiteral("调休"), QStringLiteral("休")};
    cells[7] = {QStringLiteral("11"), QString(), QStringLiteral("班")};
    cells[8] = {QStringLiteral("12"), QString(), QString()};
    const QImage image = drawMonthImage(cells, VisibleRules());
    const auto reddish = [&](const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c(image.pixel(x, y));
                count += c.red() > 150 && c.red() > c.green() + 80 && c.red() > c.blue() + 80;
            }
        return count;
    };
    for (const int k : {3, 7, 8}) {
        const QRect rect = monthCellTextRect(k);
        const QRect afterNumber(rect.left() + 14, rect.top(), 26, LinePitch);
        EXPECT_EQ(InkBox(image, afterNumber).isEmpty(), k == 8) << k;
        // 休 is red, 班 slate.
        EXPECT_EQ(reddish(afterNumber) > 10, k == 3) << k;
        // Nothing at the right, where the next day's number would seem to own it.
        EXPECT_TRUE(InkBox(image, QRect(rect.right() - 20, rect.top(), 20, LinePitch)).isEmpty()) << k;
        // The day number keeps its place at the left.
        EXPECT_LE(InkBox(image, QRect(rect.left(), rect.top(), 30, LinePitch)).left(), rect.left() + 2) << k;
    }
    EXPECT_EQ(InkedLines(image, monthCellTextRect(3)), (QList<int>{0, 2}));
}

TEST(MonthImage, AnAnniversarysHeartFollowsTheNumberAndItsMark)
{
    CellTable cells;
    cells[3] = {QStringLiteral("17"), QString(), QStringLiteral("休"), true};
    cells[8] = {QStringLiteral("12"), QString(), QString(), true};
    cells[9] = {QStringLiteral("13"), QString(), QString(), false};
    const QImage image = drawMonthImage(cells, VisibleRules());
    // Pixels of the heart's own colour (214, 51, 132); 休 is red without the blue.
    const auto heartAt = [&](const QRect &area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c(image.pixel(x, y));
                count += qAbs(c.red() - 214) < 30 && qAbs(c.green() - 51) < 30 && qAbs(c.blue() - 132) < 30;
            }
        return count;
    };
    for (const auto &[k, heart, from] :
         {std::tuple{3, true, 26}, std::tuple{8, true, 12}, std::tuple{9, false, 12}}) {
        const QRect rect = monthCellTextRect(k);
        EXPECT_EQ(heartAt(QRect(rect.left() + from, rect.top(), 24, LinePitch)) > 5, heart) << k;
        EXPECT_EQ(heartAt(QRect(rect.left(), rect.top(), from, LinePitch)), 0) << k;
    }
}

TEST(MonthImage, ALongChineseNoteWrapsBetweenCharactersAndIsCutOffAtItsCell)
{
    CellTable cells;
    // No spaces at all: the lines must break between the characters.
    cells[15] = {QStringLiteral("17"), Repeat(QStringLiteral("记事很长"), 30)};
    const QImage image = drawMonthImage(cells, VisibleRules());
    const QRect rect = monthCellTextRect(15);
    // Every line of the cell holds text: label, empty line, then wrapped note to the bottom.
    QList<int> expected{0};
    for (int line = 2; line * LinePitch < rect.height(); ++line)
        expected.append(line);
    EXPECT_EQ(InkedLines(image, rect), expected);
    // Eight characters of 12 pixels fit into the 103-pixel line.
    const QRect thirdLine(rect.left(), rect.top() + 2 * LinePitch, rect.width(), LinePitch);
    EXPECT_GE(InkBox(image, thirdLine).right(), rect.left() + 84);
    // Nothing outside the cell's rectangle.
    const QRect whole = InkBox(image, QRect(0, 21, 750, 479));
    EXPECT_EQ(whole.united(rect), rect);
}

TEST(MonthImage, LatinWordsWrapAtSpacesAndAnOverlongWordBreaksInsideTheCell)
{
    CellTable cells;
    cells[20] = {QStringLiteral("3"), QStringLiteral("meeting with the team at nine o'clock about the plan")};
    cells[21] = {QStringLiteral("4"),
                 QStringLiteral("https://example.com/a/very/long/address/without/any/space")};
    const QImage image = drawMonthImage(cells, VisibleRules());
    for (const int k : {20, 21}) {
        const QRect rect = monthCellTextRect(k);
        EXPECT_GE(InkedLines(image, rect).size(), 4) << k;
        EXPECT_TRUE(InkBox(image, QRect(rect.right() + 1, rect.top(), 2, rect.height())).isEmpty()) << k;
    }
}

TEST(NotesImage, RulesUnderEveryLineOfBothColumnsAndTheOutline)
{
    const QImage image = drawNotesImage(CellTable{}, VisibleRules());
    ASSERT_EQ(image.size(), QSize(660, 500));
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 660; ++x) {
            const bool outline = x == 0 || x == 659 || y == 0 || y == 499;
            const bool rule =
                y % 23 == 0 && y >= 23 && y <= 483 && ((x >= 4 && x < 322) || (x >= 338 && x < 656));
            ASSERT_EQ(image.pixel(x, y) == Red, outline || rule) << x << "," << y;
        }
    }
}

TEST(NotesImage, EachNoteSitsOnItsRuleAndIsCutOffAtItsColumn)
{
    CellTable cells;
    cells[0].NoteText = QStringLiteral("左边第一行");
    cells[1].NoteText = Repeat(QStringLiteral("右边很长的一行"), 10);
    cells[41].NoteText = QStringLiteral("第一行\r\n第二行");
    const QImage image = drawNotesImage(cells, VisibleRules());

    const QRect left = InkBox(image, notesCellTextRect(0));
    EXPECT_EQ(notesCellTextRect(0), QRect(QPoint(4, 0), QPoint(321, 22)));
    ASSERT_FALSE(left.isEmpty());
    EXPECT_LE(left.left(), 6);
    // Bottom-aligned: the text's line ends at the rule (ideographs reach a pixel above the line).
    EXPECT_GE(left.top(), 23 - LinePitch - 1);
    EXPECT_LT(left.bottom(), 23);

    const QRect right = notesCellTextRect(1);
    EXPECT_EQ(right, QRect(QPoint(338, 0), QPoint(655, 22)));
    EXPECT_GE(InkBox(image, right).right(), 640);
    EXPECT_TRUE(InkBox(image, QRect(656, 0, 4, 500)).isEmpty());

    // The note with its own line break is one line: all of it in the last row's single text line.
    const QRect last = notesCellTextRect(41);
    EXPECT_EQ(last, QRect(QPoint(338, 460), QPoint(655, 482)));
    const QRect ink = InkBox(image, last);
    EXPECT_GE(ink.top(), 483 - LinePitch - 1);
    EXPECT_GE(ink.width(), 6 * 12 - 4);
    // The 17 rows under the last rules stay empty.
    EXPECT_TRUE(InkBox(image, QRect(1, 484, 658, 15)).isEmpty());
}

TEST(ContentPicture, StandardColoursLeaveOnlyTheTextsNonWhite)
{
    CellTable cells;
    cells[0] = {QStringLiteral("S"), QStringLiteral("记事")};
    for (const QImage &image : {drawMonthImage(cells), drawNotesImage(cells)}) {
        int nonWhite = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != White)
                    ++nonWhite;
        EXPECT_GT(nonWhite, 0);
        const QRect ink = InkBox(image, image.rect());
        // Rules are white: the only marks are the headers and the first cell's texts.
        EXPECT_LT(ink.bottom(), 60) << image.width();
    }
}

TEST(TDeskBGSetFrm, RenderingWritesContentBmpOfTheImageSize)
{
    wallpapertest::TempDataFolder data;
    TDeskBGSetFrm renderer(data.pictureFolder());
    renderer.cells()[3] = {QStringLiteral("1"), QStringLiteral("元旦")};
    QString error;
    ASSERT_TRUE(renderer.RenderMonthImage(&error)) << error.toStdString();
    auto picture = CBmp::readPicture(renderer.ContentFile());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(750, 500));
    EXPECT_EQ(*picture, drawMonthImage(renderer.cells()).convertToFormat(QImage::Format_RGB32));

    ASSERT_TRUE(renderer.RenderNotesImage(&error)) << error.toStdString();
    picture = CBmp::readPicture(renderer.ContentFile());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(660, 500));
}

TEST(TDeskBGSetFrm, AContentFileThatCannotBeWrittenIsAnError)
{
    wallpapertest::TempDataFolder data;
    TDeskBGSetFrm renderer(data.root() + QStringLiteral("/no/such/folder"));
    QString error;
    EXPECT_FALSE(renderer.RenderMonthImage(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Content.bmp"))) << error.toStdString();
}
