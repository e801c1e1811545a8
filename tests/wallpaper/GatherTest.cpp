// Gathering the visible page's texts from the note database: day labels of the shown month and of the
// neighbouring months, plain text out of the stored rich text, trimmed notes, general notes.
#include "wallpaper/CellGathering.h"

#include "pages/richtext/RtfWriter.h"
#include "store/TDM.h"
#include "tests/helpers/AnniversaryRows.h"
#include "tests/wallpaper/WallpaperTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::wallpaper;

namespace {

QByteArray Rtf(const QString &text)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(text, bold);
    return qelvio::richtext::RtfWriter::write(document);
}

} // namespace

TEST(GatherMonthCells, LabelsTheShownMonthsDaysAndMarksTheOthersWithS)
{
    wallpapertest::TempDataFolder data;
    TDM database(data.folder().databaseFile());
    ASSERT_TRUE(database.isOpen()) << database.openError().toStdString();
    std::array<QByteArray, TDM::CellCount> notes;
    notes[0] = Rtf(QStringLiteral("四月的最后几天"));
    notes[6] = Rtf(QStringLiteral("  五一  \n"));
    notes[41] = "plain text note";
    database.saveMonthCells(TDM::monthKey(2010, 5), notes);

    CellTable cells;
    GatherMonthCells(database, QDate(2010, 5, 12), cells);
    // May 2010 begins on a Saturday: the grid starts on Sunday 25 April and ends on Saturday 5 June.
    EXPECT_EQ(cells[0].DayLabel, QStringLiteral("S"));
    EXPECT_EQ(cells[5].DayLabel, QStringLiteral("S"));
    EXPECT_EQ(cells[6].DayLabel, QStringLiteral("1"));
    EXPECT_EQ(cells[36].DayLabel, QStringLiteral("31"));
    EXPECT_EQ(cells[37].DayLabel, QStringLiteral("S"));
    EXPECT_EQ(cells[41].DayLabel, QStringLiteral("S"));
    EXPECT_EQ(cells[0].NoteText, QStringLiteral("四月的最后几天"));
    EXPECT_EQ(cells[6].NoteText, QStringLiteral("五一"));
    EXPECT_EQ(cells[41].NoteText, QStringLiteral("plain text note"));
    EXPECT_EQ(cells[7].NoteText, QString());
}

TEST(GatherMonthCells, AMonthWithoutNotesEmptiesEveryNote)
{
    wallpapertest::TempDataFolder data;
    TDM database(data.folder().databaseFile());
    CellTable cells;
    cells[3].NoteText = QStringLiteral("earlier month");
    GatherMonthCells(database, QDate(2021, 2, 1), cells);
    // February 2021 starts on a Monday.
    EXPECT_EQ(cells[0].DayLabel, QStringLiteral("S"));
    EXPECT_EQ(cells[1].DayLabel, QStringLiteral("1"));
    EXPECT_EQ(cells[28].DayLabel, QStringLiteral("28"));
    EXPECT_EQ(cells[29].DayLabel, QStringLiteral("S"));
    for (const TMonthCon &cell : cells)
        EXPECT_TRUE(cell.NoteText.isEmpty());
}

TEST(GatherMonthCells, MarksTheShownMonthsArrangedDaysOnly)
{
    wallpapertest::TempDataFolder data;
    TDM database(data.folder().databaseFile());
    CellTable cells;
    // February 2024 starts on a Thursday: cell 7 is Sunday the 4th, worked before the spring festival;
    // cell 15 is Monday the 12th, off. The grid's last cells are March days, shown without marks.
    GatherMonthCells(database, QDate(2024, 2, 20), cells);
    EXPECT_EQ(cells[7].Mark, QStringLiteral("班"));
    EXPECT_EQ(cells[15].Mark, QStringLiteral("休"));
    EXPECT_EQ(cells[14].Mark, QStringLiteral("休")); // Sunday the 11th, part of the holiday
    EXPECT_EQ(cells[22].Mark, QString());            // Monday the 19th: an ordinary day
    EXPECT_EQ(cells[1].Mark, QString());             // 29 January, another month
    int marked = 0;
    for (const TMonthCon &cell : cells)
        marked += !cell.Mark.isEmpty();
    EXPECT_EQ(marked, 10); // 班 4 and 18, 休 10..17
}

TEST(GatherMonthCells, MarksTheShownMonthsAnniversariesOnly)
{
    wallpapertest::TempDataFolder data;
    TDM database(data.folder().databaseFile());
    AnniversaryRow birthday = testrows::anniversary(QStringLiteral("生日"), QDate(2000, 2, 14)); // every year
    database.saveAnniversary(birthday);
    CellTable cells;
    cells[30].Anniversary = true; // from an earlier month
    // February 2024 starts on a Thursday: the 14th is cell 17.
    GatherMonthCells(database, QDate(2024, 2, 20), cells);
    for (int k = 0; k < CellTableSize; ++k)
        EXPECT_EQ(cells[std::size_t(k)].Anniversary, k == 17) << k;
}

TEST(GatherNoteCells, TakesTheGeneralNotesOfTheMonthAndKeepsTheLabels)
{
    wallpapertest::TempDataFolder data;
    TDM database(data.folder().databaseFile());
    LineNotes notes;
    notes.texts[0] = QStringLiteral("  买菜 ");
    notes.texts[41] = QStringLiteral("最后一行");
    database.saveGeneralNotes(TDM::monthKey(2010, 5), notes);

    CellTable cells;
    cells[0].DayLabel = QStringLiteral("S");
    GatherNoteCells(database, QDate(2010, 5, 30), cells);
    EXPECT_EQ(cells[0].NoteText, QStringLiteral("买菜"));
    EXPECT_EQ(cells[41].NoteText, QStringLiteral("最后一行"));
    EXPECT_EQ(cells[0].DayLabel, QStringLiteral("S"));
}
