/*
 * Builds export text from the shown page: a heading line, then one labelled line per field,
 * continued on further lines when a field holds line breaks. exportTextOf picks the builder by the
 * page's class. ExportNotesToText asks for a file name, starting in the last folder used during
 * the run. It adds ".txt" when needed, asks before replacing whatever stands under the final name,
 * and writes through writeTextLines.
 */
#include "pages/NoteExport.h"

#include "pages/DeskPage.h"
#include "pages/GeneralNotesPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/MonthGridView.h"
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "support/TextFile.h"
#include "widgets/MessageBox.h"

#include "support/NoteText.h"
#include "widgets/Dialogs.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace qelvio::pages {

using namespace qelvio::richtext;
using namespace qelvio::support;
using namespace qelvio::widgets;

namespace {

// There is one label per month, indexed by month − 1.
const char *const YearLabels[YearNotesPage::MonthCount] = {
    "一月份：", "二月份：", "三月份：", "四月份：", "五月份：", "六月份：", "七月份：", "八月份：",
    "九月份：", "十月份：", "十一月份：",
    // December's label has no colon: its text follows the label directly.
    "十二月份"};

const QString OtherLineLabel = QStringLiteral("记录：");

// Adds label + the trimmed text. Line breaks inside the text stay line breaks of the
// file, so such a text adds several lines.
void addField(QStringList &lines, const QString &label, const QString &text)
{
    // CR LF is tried before a lone CR or LF, so a Windows line end splits once, not twice.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // split returns at least one part even for empty text, so first() below always exists and
    // every field gives at least its label line.
    const QStringList parts = trimControls(text).split(lineBreak);
    lines << label + parts.first();
    for (qsizetype index = 1; index < parts.size(); ++index)
        lines << parts.at(index);
}

QString &lastExportFolder()
{
    // The folder is remembered only for the running program and is empty until the first export.
    static QString folder;
    return folder;
}

QString askFileName(QWidget *parent, const QString &offeredName)
{
    QString folder = lastExportFolder();
    // The fallbacks run in order: the last export folder, then the documents folder, then the home
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString chosen = dialogs().exportFile(parent, folder, offeredName);
    if (chosen.isEmpty())
        return {};
    lastExportFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace

ExportText deskPageText(const DeskPage &page, const QDate &navigatorDate)
{
    ExportText result;
    result.heading = QStringLiteral("%1年%2月-月记事").arg(navigatorDate.year()).arg(navigatorDate.month());
    result.lines << result.heading;
    const MonthGrid &grid = page.grid()->grid();
    for (int cell = 0; cell < DeskPage::CellCount; ++cell) {
        const QDate date = grid.cellDate(cell);
        // Only the month is compared: a day in month 3 of the shown month gives "3月5号：", while the
        // extra days of the neighbouring months get "记录：".
        const QString label = date.month() == navigatorDate.month()
                                  ? QStringLiteral("%1月%2号：").arg(date.month()).arg(date.day())
                                  : OtherLineLabel;
        addField(result.lines, label, page.dayEditor(cell)->toPlainText());
    }
    return result;
}

ExportText yearPageText(const YearNotesPage &page, const QDate &navigatorDate)
{
    ExportText result;
    result.heading = QStringLiteral("%1年-年度记事").arg(navigatorDate.year());
    result.lines << result.heading;
    for (int month = 1; month <= YearNotesPage::MonthCount; ++month)
        addField(result.lines, QString::fromUtf8(YearLabels[month - 1]), page.redt(month)->toPlainText());
    return result;
}

ExportText generalPageText(const GeneralNotesPage &page)
{
    ExportText result;
    result.heading = QStringLiteral("一般记事");
    result.lines << result.heading;
    for (int number = 1; number <= GeneralNotesPage::FieldCount; ++number)
        addField(result.lines, OtherLineLabel, page.Edit(number)->text());
    return result;
}

std::optional<ExportText> exportTextOf(const NotePage *page, const QDate &navigatorDate)
{
    // A page of any other class yields nothing, which the command reports as a message.
    if (auto *desk = qobject_cast<const DeskPage *>(page))
        return deskPageText(*desk, navigatorDate);
    if (auto *year = qobject_cast<const YearNotesPage *>(page))
        return yearPageText(*year, navigatorDate);
    if (auto *general = qobject_cast<const GeneralNotesPage *>(page))
        return generalPageText(*general);
    return std::nullopt;
}

QString exportFileName(const QString &chosenName)
{
    // "notes.TXT" is kept as it is, "notes" becomes "notes.txt", and "notes.txt.bak" becomes
    // "notes.txt.bak.txt".
    if (chosenName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".txt");
}

bool exportPage(const QString &fileName, const QStringList &lines, QString *error)
{
    // The user's own document: the mode such a file usually has, not the data folder's.
    return writeTextLines(fileName, lines, error, FileAccess::AsUsual);
}

QString ExportNotesToText(QWidget *parent, const NotePage *shownPage, const QDate &navigatorDate)
{
    const std::optional<ExportText> text = exportTextOf(shownPage, navigatorDate);
    if (!text) {
        showInformation(parent,
                        QStringLiteral("日历页的内容不导出。可以导出的是桌面月历、年度记事和一般记事。"));
        return {};
    }
    const QString chosen = askFileName(parent, text->heading);
    if (chosen.isEmpty())
        return {};
    const QString fileName = exportFileName(chosen);
    // The dialog asked about an existing file of the name it returned; the added
    // extension may name another one, and a link whose target is missing looks to the
    // dialog like no file at all. Anything standing under the name is asked about.
    const QFileInfo target(fileName);
    const bool standing = target.exists() || target.isSymLink();
    // With the name "a" chosen, the file is "a.txt"; the dialog never saw that name, so an
    // existing a.txt is asked about here.
    const bool dialogAsked = fileName == chosen && target.exists();
    if (standing && !dialogAsked &&
        !askYesNo(parent,
                  QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(fileName))))
        return {};
    QString error;
    // On failure the error is shown and an empty name is returned, the same result as a cancelled
    // dialog.
    if (!exportPage(fileName, text->lines, &error)) {
        showError(parent, error);
        return {};
    }
    return fileName;
}

} // namespace qelvio::pages
