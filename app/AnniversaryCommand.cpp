/*
 * Exports the anniversaries without a window. run accepts exactly the program, the option and a
 * non-empty file name, and answers anything else with the usage line. exportFile then opens the
 * existing database and loads the anniversary document from it. It writes the calendar text,
 * starting from today, into the file and prints how many entries went out. Every failing step
 * returns through commandline::fail, so the exit status is Failed and the steps after it never
 * run.
 */
#include "app/AnniversaryCommand.h"

#include "app/CommandLine.h"
#include "notes/AnniversaryDocument.h"
#include "reminders/AnniversaryIcs.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/FileWrite.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace qelvio::app {

namespace anniversarycommand {

using namespace qelvio::notes;
using namespace qelvio::store;

namespace {

constexpr const char *Export = "--export-anniversaries";

int exportFile(const QString &file, const qelvio::support::DataFolder &folder)
{
    // RequireExisting: an export never leaves a new empty database behind where none was.
    TDM database(folder.databaseFile(), TDM::Creation::RequireExisting);
    if (!database.isOpen())
        return commandline::fail(database.openError());
    AnniversaryDocument document(database);
    QString loadError;
    // load() only reports false; the reason arrives through the failed signal, so it is captured
    // before loading and handed to fail.
    QObject::connect(&document, &AnniversaryDocument::failed,
                     [&loadError](const QString &message) { loadError = message; });
    if (!document.load())
        return commandline::fail(loadError);
    const QByteArray text =
        qelvio::reminders::anniversaryics::writeCalendar(document.entries(), QDate::currentDate());
    QString error;
    if (!qelvio::support::replaceFile(file, text, qelvio::support::FileAccess::AsUsual, &error))
        return commandline::fail(error);
    std::printf("%s\n", qPrintable(QStringLiteral("已导出 %1 个纪念日。").arg(document.entries().size())));
    return 0;
}

} // namespace

bool isRequested(int argc, char **argv)
{
    return commandline::hasOption(argc, argv, Export);
}

int run(const QStringList &arguments, const qelvio::support::DataFolder &folder)
{
    // isRequested finds the option anywhere on the line, but here it must be argument 1 with the
    // file as argument 2, so e.g. "qelvio FILE --export-anniversaries" reaches run and is refused.
    if (arguments.size() != 3 || arguments.at(2).isEmpty() || arguments.at(1) != QLatin1String(Export)) {
        commandline::fail(QStringLiteral("参数不对。"));
        std::fprintf(stderr, "用法 / usage: qelvio --export-anniversaries FILE.ics\n");
        return commandline::Failed;
    }
    return exportFile(arguments.at(2), folder);
}

} // namespace anniversarycommand

} // namespace qelvio::app
