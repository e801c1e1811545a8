/*
 * Turns the notebook into printed pages in two ways. run parses the --print-pdf and --month
 * arguments, installs the kept holiday arrangements and opens the existing notebook. It then
 * gathers the desk month and writes it as a PDF. preview gathers the sheet for the window's page
 * and gives it to Qt's print preview, which paints it again whenever asked. In both paths, reading
 * failures arrive as StoreError and become a message instead of a half-made page.
 */
#include "app/PrintCommand.h"

#include "app/CommandLine.h"
#include "app/HolidayImport.h"
#include "print/PagePainting.h"
#include "print/PrintedPages.h"
#include "store/StoreError.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "widgets/MessageBox.h"

#include <QDate>
#include <QDir>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <cstdio>

namespace qelvio::app {

using namespace qelvio::print;
using namespace qelvio::store;

namespace printcommand {

namespace {

int misuse(const QString &message)
{
    // The usage line goes after the specific message, and the status returned is
    // commandline::Failed.
    commandline::fail(message);
    std::fprintf(stderr, "用法 / usage: qelvio --print-pdf FILE.pdf [--month YYYY-MM]\n");
    return commandline::Failed;
}

} // namespace

bool isRequested(int argc, char **argv)
{
    return commandline::hasOption(argc, argv, "--print-pdf");
}

int run(const QStringList &arguments, const qelvio::support::DataFolder &folder)
{
    QString file;
    QString monthText;
    // Arguments are read in pairs after the program name: each must be --print-pdf or --month
    // followed by a non-empty value, in either order. When an option is repeated, its last value
    // wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument != QStringLiteral("--print-pdf") && argument != QStringLiteral("--month"))
            return misuse(QStringLiteral("未知的参数“%1”。").arg(argument));
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return misuse(QStringLiteral("%1 后面缺少%2。")
                              .arg(argument, argument == QStringLiteral("--month")
                                                 ? QStringLiteral("月份")
                                                 : QStringLiteral("文件名")));
        (argument == QStringLiteral("--month") ? monthText : file) = arguments.at(++i);
    }

    QDate month = QDate::currentDate();
    // isNull rather than isEmpty: monthText stays null only when --month never appeared, since an
    // empty value was refused above.
    if (!monthText.isNull()) {
        static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = form.match(monthText);
        // A text that does not match gives year 0, which the check below refuses. A year of four
        // zeros matches the pattern but also fails year < 1.
        const int year = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int number = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (year < 1 || number < 1 || number > 12)
            return misuse(
                QStringLiteral("月份“%1”无效：应为 YYYY-MM，年份 0001–9999，例如 2026-12。").arg(monthText));
        // Day 1 is only a placeholder: just the year and month are read from it later.
        month = QDate(year, number, 1);
    }

    // The imported arrangements mark the days as in the window; a file that cannot be read leaves
    // the shipped ones, as at a start.
    QString error;
    // A kept file that cannot be read is only warned about; the PDF is still made with the shipped
    // arrangements.
    if (!holidayimport::installStored(folder, &error))
        std::fprintf(stderr, "qelvio: %s\n", qPrintable(error));

    // Only an existing notebook is read: printing never creates one.
    TDM database(folder.databaseFile(), TDM::Creation::RequireExisting);
    if (!database.isOpen())
        return commandline::fail(database.openError());
    DeskMonthSheet sheet;
    try {
        sheet = gatherDeskMonth(database, month.year(), month.month());
    } catch (const StoreError &failure) {
        return commandline::fail(QStringLiteral("无法读取 %1年%2月的记事：%3")
                                     .arg(month.year())
                                     .arg(month.month())
                                     .arg(failure.text()));
    }
    // writePdf reports through the same error string, which is passed to fail as it stands.
    if (!writePdf(sheet, file, &error))
        return commandline::fail(error);
    return 0;
}

void preview(QWidget *parent, TDM &database, PrintedPage page, const QDate &date)
{
    Sheet sheet;
    try {
        // Each PrintedPage value gathers its own sheet: the year notes need only the year, while
        // the other two pages need the year and month.
        switch (page) {
        case PrintedPage::YearNotes:
            sheet = gatherYearNotes(database, date.year());
            break;
        case PrintedPage::GeneralNotes:
            sheet = gatherGeneralNotes(database, date.year(), date.month());
            break;
        case PrintedPage::DeskMonth:
            sheet = gatherDeskMonth(database, date.year(), date.month());
            break;
        }
    } catch (const StoreError &failure) {
        qelvio::widgets::showError(parent, QStringLiteral("无法读取要打印的记事：%1").arg(failure.text()));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up from the sheet before the dialog is made, so the preview opens with
    // that setup.
    setUpPrinter(printer, sheet);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The lambda holds sheet by reference: sheet stays on the stack until exec returns, and the
    // dialog ends with this function, so the reference outlives every paint request. Each request
    // paints the whole sheet on the printer it passes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&sheet](QPrinter *target) {
        QPainter painter(target);
        paintSheet(painter, sheet);
    });
    dialog.exec();
}

} // namespace printcommand

} // namespace qelvio::app
