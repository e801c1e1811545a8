// The printed pages read back from the PDF as a reader would: poppler's pdftotext gives every word
// with its box in points, pdffonts every font. The desk month comes from the real command line,
// over a notebook written through the store.
#include "calendar/ChnCal.h"
#include "pages/richtext/RtfWriter.h"
#include "print/PagePainting.h"
#include "print/PrintedPages.h"
#include "store/AnniversaryRow.h"
#include "store/TDM.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace qelvio::print;
using namespace qelvio::store;

namespace {

// One word from pdftotext -bbox: its box in points, with yMin above yMax, and its text with
// entities decoded.
struct Word
{
    QRectF box;
    QString text;
};

// Runs a program to its end, waiting up to 60 seconds, and returns its standard output. A timeout
// or a nonzero exit fails the test, but whatever output exists is still returned.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Parses the XHTML that pdftotext -bbox writes to standard output (the "-" argument) with one
// match per word element.
QList<Word> pdfWords(const QString &pdf)
{
    // Static, so the pattern is compiled once. The coordinates take only digits and points, and
    // the text takes everything up to the next '<'.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"}));
    QList<Word> words;
    for (const QRegularExpressionMatch &match : word.globalMatch(html)) {
        QString text = match.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // &amp; is decoded last. A word holding "&amp;lt;" therefore becomes "&lt;", not "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The box runs from (xMin, yMin) to (xMax, yMax).
        words.append({QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                      text});
    }
    return words;
}

// The words whose middle lies in the area, in reading order: line by line (words sharing most of
// their height), left to right; joined without spaces.
QString textIn(const QList<Word> &words, const QRectF &area, QList<Word> *found = nullptr)
{
    QList<Word> inside;
    // A word counts for the area only when its centre lies inside, so a word straddling a border
    // belongs to one side.
    for (const Word &word : words)
        if (area.contains(word.box.center()))
            inside.append(word);
    std::sort(inside.begin(), inside.end(),
              [](const Word &a, const Word &b) { return a.box.top() < b.box.top(); });
    QList<QList<Word>> lines;
    for (const Word &word : inside) {
        // Words are sorted by top, and a word starts a new line when its centre lies below the
        // bottom of the line's first word. For example, a first word spanning 100 to 112 takes a
        // word centred at 108, while one centred at 115 starts another line.
        if (lines.isEmpty() || word.box.center().y() > lines.last().first().box.bottom())
            lines.append(QList<Word>());
        lines.last().append(word);
    }
    QString text;
    for (QList<Word> &line : lines) {
        // Within a line, words are joined left to right with no separator, so expected texts must
        // have their spaces removed.
        std::sort(line.begin(), line.end(),
                  [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
        for (const Word &word : line)
            text += word.text;
    }
    // found receives the words inside the area in order of their tops, not in reading order.
    if (found)
        *found = inside;
    return text;
}

QString withoutSpaces(QString text)
{
    // Removes every whitespace character, so plain pdftotext output and textIn's joined text can
    // be compared regardless of spacing and line breaks.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

struct Outcome
{
    // The exit code, or -1 when the process did not exit normally.
    int status = 0;
    QByteArray errors;
};

// Runs the built application with XDG_DATA_HOME pointing at the test's data folder, where the
// fixture's notebook lies.
Outcome printPdf(const QString &dataHome, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    // A runtime folder with owner-only permissions goes beside it. Qt writes a warning to standard
    // error for a runtime folder with wider permissions, and the month test expects no error
    // output.
    const QString runtime = dataHome + QStringLiteral("-run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.remove("QT_QPA_PLATFORM"); // the command needs no display of its own
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QELVIO_BINARY), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // A crash reports -1, so its leftover exit code is never taken for a result.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// A note as the editors store it: RTF of a document with the given runs.
struct Span
{
    QString text;
    QTextCharFormat format;
};
// Builds a document run by run, each text inserted with its own format, and writes it with the
// application's RTF writer.
QByteArray richNote(const QList<Span> &runs)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const Span &part : runs)
        cursor.insertText(part.text, part.format);
    return qelvio::richtext::RtfWriter::write(document);
}

} // namespace

TEST(PrintTitleTest, NamesTheLunarMonthsTheDaysSpan)
{
    const struct
    {
        int year, month;
        const char *title;
    } cases[] = {
        {2026, 12, "2026年12月 · 丙午年 十月—冬月"},
        {2026, 10, "2026年10月 · 丙午年 八月—九月"},
        {2026, 2, "2026年2月 · 乙巳年腊月—丙午年正月"}, // 春节 on the 17th
        {2023, 3, "2023年3月 · 癸卯年 二月—闰二"},
        {2101, 1, "2101年1月"}, // past the lunar calendar's years
    };
    // A failure names its year and month.
    for (const auto &c : cases)
        EXPECT_EQ(deskMonthTitle(c.year, c.month).toStdString(), c.title) << c.year << "-" << c.month;
}

// Writes a notebook under dataHome holding notes for October 2026, for the printing command to
// read.
class PrintPdfTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The folders must exist before the database file can be created in them.
        ASSERT_TRUE(folder.makeFolders(nullptr));
        TDM database(folder.databaseFile());
        ASSERT_TRUE(database.isOpen()) << database.openError().toStdString();
        QTextCharFormat headline;
        headline.setFontWeight(QFont::Bold);
        headline.setForeground(QColor(200, 30, 30));
        headline.setFontPointSize(14);
        headline.setFontFamilies({QStringLiteral("黑体")});
        QTextCharFormat plain;
        QTextCharFormat aside;
        aside.setFontItalic(true);
        aside.setForeground(QColor(20, 60, 200));
        std::array<QByteArray, TDM::CellCount> cells;
        // Each note gets its first two characters in the headline format and the rest plain. For
        // example, cell 4 gets "国庆" bold, red, 14 pt and "去西湖" plain.
        for (const auto &[cell, note] : notes())
            cells[std::size_t(cell)] = richNote({{note.left(2), headline}, {note.mid(2), plain}});
        // Cell 20 carries no entry in notes() and gets the whole long note as one italic blue run.
        cells[std::size_t(LongCell)] = richNote({{longNote(), aside}});
        // All cells are saved at once under the month's key. Cells without a note hold an empty
        // array.
        database.saveMonthCells(TDM::monthKey(2026, 10), cells);
    }

    // 2026-10 starts on a Thursday: cell 4 is the 1st. Cell 38 is 4 November, outside the month.
    static std::map<int, QString> notes()
    {
        // The keys are cell indices, not days.
        return {{4, QStringLiteral("国庆去西湖")},
                {12, QStringLiteral("给妈妈打电话 Call mom")},
                {17, QStringLiteral("读书会 19:30")},
                {38, QStringLiteral("下月初交报告")}};
    }
    static constexpr int LongCell = 20; // 17 October; 24 October is below it
    // Twelve numbered clauses, too long for one cell, so the print must cut the note.
    static QString longNote()
    {
        QString text;
        for (int n = 1; n <= 12; ++n)
            text += QStringLiteral("第%1件事要记得做完，").arg(n);
        return text;
    }

    // Declared before dataHome, whose initialiser uses the directory's path.
    QTemporaryDir directory;
    QString dataHome = directory.filePath(QStringLiteral("data"));
    qelvio::support::DataFolder folder{dataHome + QStringLiteral("/qelvio")};
};

TEST_F(PrintPdfTest, MonthHoldsTitleDaysAndEveryNoteInItsCell)
{
    // The file name is not ASCII, so the command must handle such a path.
    const QString pdf = directory.filePath(QStringLiteral("月历.pdf"));
    const Outcome result =
        printPdf(dataHome, {QStringLiteral("--print-pdf"), pdf, QStringLiteral("--month"), "2026-10"});
    ASSERT_EQ(result.status, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.toStdString();

    // Every font is in the file.
    const QStringList fonts =
        QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf})).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    // pdffonts prints two header lines and then one line per font. The embedding column is counted
    // fifth from the end, since the name and type columns may hold spaces.
    for (const QString &line : fonts.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << line.toStdString();
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes"))
            << "not embedded: " << line.toStdString();
    }

    const QList<Word> words = pdfWords(pdf);
    // The layout is computed from the same page rectangle in points that the print uses, so its
    // boxes match pdftotext's coordinates.
    const DeskMonthLayout layout = deskMonthLayout(pageLayout().paintRect(QPageLayout::Point));
    EXPECT_EQ(textIn(words, layout.title).toStdString(), "2026年10月·丙午年八月—九月Qelvio桌面月历");
    EXPECT_EQ(textIn(words, layout.header), QStringLiteral("星期日星期一星期二星期三星期四星期五星期六"));

    const auto stored = notes();
    qelvio::calendar::TChnCal day;
    for (int k = 0; k < CellCount; ++k) {
        SCOPED_TRACE(k);
        // Cell 0 is 27 September 2026, so cell 4 is 1 October, matching notes().
        const QDate date = QDate(2026, 9, 27).addDays(k);
        ASSERT_TRUE(day.ComputeDayInfo(date.year(), date.month(), date.day()));
        const QString lunar = QString::fromStdString(day.LunarLineText().text);
        const QRectF cell = layout.cells[std::size_t(k)];
        // The day line runs from the cell's top down to the top of its note area.
        const QRectF dayLine(cell.topLeft(), QPointF(cell.right(), layout.notes[std::size_t(k)].top()));
        // Day number, the 休 of 1-7 October and the 班 of the 10th, the lunar line.
        QString expected = QString::number(date.day());
        if (date.month() == 10 && date.day() <= 7)
            expected += QStringLiteral("休");
        if (date == QDate(2026, 10, 10))
            expected += QStringLiteral("班");
        EXPECT_EQ(textIn(words, dayLine), expected + lunar);

        QList<Word> noteWords;
        // The note is the text below the day line. Each of its words must lie inside the note
        // rectangle, give or take half a point.
        const QString note = textIn(words, cell.adjusted(0, dayLine.height(), 0, 0), &noteWords);
        for (const Word &word : noteWords)
            EXPECT_TRUE(layout.notes[std::size_t(k)].adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box))
                << "outside its cell: " << word.text.toStdString();
        if (k == LongCell) {
            // Cut at the cell's end with an ellipsis, what is shown the note's beginning.
            ASSERT_TRUE(note.endsWith(QStringLiteral("…"))) << note.toStdString();
            EXPECT_GT(note.size(), 20);
            // chopped(1) drops the ellipsis, and what is left must begin the long note.
            EXPECT_TRUE(longNote().startsWith(note.chopped(1))) << note.toStdString();
        } else {
            // Cells without a note expect nothing. For example, cell 12 expects "给妈妈打电话Callmom".
            EXPECT_EQ(note, withoutSpaces(stored.count(k) ? stored.at(k) : QString()));
        }
    }
    // The rest of the long note is nowhere on the page.
    EXPECT_FALSE(textIn(words, QRectF(0, 0, 1000, 1000)).contains(QStringLiteral("第12件事")));
}

TEST_F(PrintPdfTest, BadArgumentsOrFilesEndWithStatusTwoAndAMessage)
{
    const QString pdf = directory.filePath(QStringLiteral("m.pdf"));
    // A data home whose folder tree exists but which holds no database.
    const QString noNotebook = directory.filePath(QStringLiteral("empty"));
    QDir().mkpath(noNotebook + QStringLiteral("/qelvio/DB3"));
    const struct
    {
        const char *name;
        QString dataHome;
        QStringList arguments;
    } cases[] = {
        {"no file name", dataHome, {"--print-pdf"}},
        {"month 13", dataHome, {"--print-pdf", pdf, "--month", "2026-13"}},
        {"month without year", dataHome, {"--print-pdf", pdf, "--month", "12"}},
        {"month not a number", dataHome, {"--print-pdf", pdf, "--month", "二〇二六-十"}},
        {"unknown option", dataHome, {"--print-pdf", pdf, "--colour"}},
        {"folder missing", dataHome, {"--print-pdf", directory.filePath(QStringLiteral("none/m.pdf"))}},
        {"a folder as the file", dataHome, {"--print-pdf", directory.path()}},
        {"no notebook", noNotebook, {"--print-pdf", pdf}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = printPdf(c.dataHome, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.errors.startsWith("qelvio: ")) << result.errors.toStdString();
        // Most cases name the same pdf, so its absence shows that no case left a file, even when
        // the arguments were partly valid.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Writes the two sheets through writePdf directly, without the command line, and reads them back
// as plain text.
TEST(PrintSheetsTest, YearAndGeneralNotesPrintTheirBlocksAndLines)
{
    QTemporaryDir directory;
    YearNotesSheet year{2026, QStringLiteral("2026年 · 年度记事"), {}};
    year.notes[0] = richNote({{QStringLiteral("一月：学游泳"), {}}});
    year.notes[11] = richNote({{QStringLiteral("年底：总结"), {}}});
    GeneralNotesSheet general{2026, 10, QStringLiteral("2026年10月 · 一般记事"), {}};
    general.lines.texts[0] = QStringLiteral("买牛奶");
    general.lines.colours[0] = 0x0000FF; // red, as 0x00BBGGRR
    general.lines.texts[41] = QStringLiteral("最后一行");
    // 200 characters in one line must be cut: the text ends in an ellipsis and never shows 120 of
    // them in a row.
    general.lines.texts[5] = QString(200, QChar(u'长'));

    const QString yearPdf = directory.filePath(QStringLiteral("year.pdf"));
    const QString generalPdf = directory.filePath(QStringLiteral("general.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(year, yearPdf, &error)) << error.toStdString();
    ASSERT_TRUE(writePdf(general, generalPdf, &error)) << error.toStdString();

    const QString yearText =
        withoutSpaces(QString::fromUtf8(run(QStringLiteral("pdftotext"), {yearPdf, "-"})));
    for (const char *part : {"2026年·年度记事", "一月份", "六月份", "十二月份", "一月：学游泳", "年底：总结"})
        EXPECT_TRUE(yearText.contains(QString::fromUtf8(part))) << part;
    const QString generalText =
        withoutSpaces(QString::fromUtf8(run(QStringLiteral("pdftotext"), {generalPdf, "-"})));
    for (const char *part : {"2026年10月·一般记事", "买牛奶", "最后一行", "长长…"})
        EXPECT_TRUE(generalText.contains(QString::fromUtf8(part))) << part;
    EXPECT_FALSE(generalText.contains(QString(120, QChar(u'长'))));
}

// A sheet painted as on a 144 dpi page, 800 x 550 points at twice the size.
QImage paintedAt144Dpi(const DeskMonthSheet &sheet)
{
    QImage image(1600, 1100, QImage::Format_RGB32);
    // 144 dots per inch over 0.0254 metres per inch, set on both axes so that the painting scales
    // by two.
    image.setDotsPerMeterX(qRound(144 / 0.0254));
    image.setDotsPerMeterY(qRound(144 / 0.0254));
    image.fill(Qt::white);
    {
        // The painter ends in its own scope, so painting is finished before the image is returned.
        QPainter painter(&image);
        paintSheet(painter, Sheet(sheet));
    }
    return image;
}

// A worked Saturday is numbered in the weekday ink, a weekday off in the weekend red, as on
// the screen.
TEST(PrintSheetsTest, ArrangedDaysAreNumberedByWhatTheyAre)
{
    QTemporaryDir directory;
    // A fresh, empty database, so the day colours come from the calendar alone.
    TDM database(directory.filePath(QStringLiteral("CalendarD.db")));
    const DeskMonthSheet sheet = gatherDeskMonth(database, 2026, 2);
    const QImage image = paintedAt144Dpi(sheet);
    const DeskMonthLayout layout = deskMonthLayout(QRectF(0, 0, 800, 550));
    // Layout points are doubled into pixels.
    const auto numberIsRed = [&](int cell) {
        // The darkest pixel of the day number, at the cell's top left.
        const QRectF area = layout.cells[std::size_t(cell)];
        QColor darkest(Qt::white);
        // The window spans 36 rows from 4 pixels below the cell's top and 32 columns from 8 pixels
        // inside its left edge.
        for (int y = int(area.top() * 2) + 4; y < int(area.top() * 2) + 40; ++y)
            for (int x = int(area.left() * 2) + 8; x < int(area.left() * 2) + 40; ++x)
                if (const QColor c(image.pixel(x, y)); c.lightness() < darkest.lightness())
                    darkest = c;
        // Red when the red channel beats blue by more than 80: (200, 30, 30) counts, (40, 40, 40)
        // does not.
        return darkest.red() > darkest.blue() + 80;
    };
    // February 2026 begins on a Sunday: cell k is day k + 1.
    const struct
    {
        int cell;
        const char *what;
        bool red;
    } cases[] = {
        {13, "Saturday 14, worked", false},
        {15, "Monday 16, off", true},
        {7, "Sunday 8, ordinary", true},
        {8, "Monday 9, ordinary", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberIsRed(c.cell), c.red) << c.what;
}

// A day with an anniversary carries the calendars' heart after its number, as on the
// screen and the wallpaper; its neighbours do not.
TEST(PrintSheetsTest, AnAnniversaryIsMarkedWithTheHeart)
{
    QTemporaryDir directory;
    // A single anniversary on 10 February, repeating every year, is the only data.
    TDM database(directory.filePath(QStringLiteral("CalendarD.db")));
    AnniversaryRow wedding;
    wedding.title = QStringLiteral("结婚纪念日");
    wedding.repeat = 1; // every year by the solar date
    wedding.year = 2010;
    wedding.month = 2;
    wedding.day = 10;
    database.saveAnniversary(wedding);
    const DeskMonthSheet sheet = gatherDeskMonth(database, 2026, 2);
    const QImage image = paintedAt144Dpi(sheet);
    const DeskMonthLayout layout = deskMonthLayout(QRectF(0, 0, 800, 550));
    // Counts the strongly red, low-green, fairly blue pixels across the cell's full width in its
    // top 40 pixel rows, which is 20 points.
    const auto pinkPixels = [&](int cell) {
        // The day line across the top of the cell.
        const QRectF area = layout.cells[std::size_t(cell)];
        int count = 0;
        for (int y = int(area.top() * 2); y < int(area.top() * 2) + 40; ++y)
            for (int x = int(area.left() * 2); x < int(area.right() * 2); ++x)
                if (const QColor c(image.pixel(x, y)); c.red() > 180 && c.green() < 120 && c.blue() > 90)
                    ++count;
        return count;
    };
    // February 2026 begins on a Sunday: cell 9 is the 10th.
    EXPECT_GT(pinkPixels(9), 20);
    // Cells 8 and 10, the 9th and the 11th, must carry no such pixel.
    EXPECT_EQ(pinkPixels(8), 0);
    EXPECT_EQ(pinkPixels(10), 0);
}
