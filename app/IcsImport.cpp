/*
 * Runs the command-line import of an iCalendar file. It checks the arguments and reads the file,
 * and it refuses to import notes while another copy holds the notebook. On a first start it
 * prepares the notebook, then imports into the database and prints the counts. Notes the import
 * wrote are then handed to the sync folder, when one is set, through a SyncFolder that lives only
 * for this run.
 */
#include "app/IcsImport.h"

#include "app/CommandLine.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/Settings.h"
#include "sync/IcsTransfer.h"
#include "sync/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace qelvio::app {

namespace icsimport {

using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::sync;

bool isRequested(int argc, char **argv)
{
    return commandline::hasOption(argc, argv, "--import");
}

int run(const QStringList &arguments, const DataFolder &folder)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--import"));
    // Exactly three arguments pass: the program name, --import and the file. With the option last,
    // or with anything extra, the usage message is printed.
    if (option < 0 || option + 1 >= arguments.size() || arguments.size() != 3)
        return commandline::fail(QStringLiteral("用法：qelvio --import 文件.ics"));
    const QString fileName = arguments.at(option + 1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return commandline::fail(
            QStringLiteral("无法读取“%1”：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray text = file.readAll();

    // The open window keeps the notes it shows and would write its copy over imported
    // ones; anniversaries it reads again by itself, so a file of them alone may come in.
    if (importWritesNotes(text)) {
        SingleInstance instance(folder.root());
        // Only the OtherCopy outcome stops the import; any other outcome lets it go on.
        if (instance.signalRunningCopy() == SingleInstance::Outcome::OtherCopy)
            return commandline::fail(QStringLiteral("Qelvio 正在使用这个记事本，请先退出程序再导入记事。"));
    }
    // A first start may be an import: the notebook is made as the window would make it.
    QString error;
    // isNewInstallation is read before prepareDataFolder runs, so the database may be created only
    // on a first start; otherwise a missing database is an open error.
    const bool newInstallation = folder.isNewInstallation();
    if (newInstallation && !startup::prepareDataFolder(folder, &error))
        return commandline::fail(error);
    TDM database(folder.databaseFile(),
                 newInstallation ? TDM::Creation::CreateWhenMissing : TDM::Creation::RequireExisting);
    if (!database.isOpen())
        return commandline::fail(database.openError());

    ImportResult result;
    // When importCalendar fails, only the error is printed and nothing counts as imported.
    if (!importCalendar(database, text, &result, &error))
        return commandline::fail(
            QStringLiteral("“%1”没有导入：%2").arg(QDir::toNativeSeparators(fileName), error));
    std::printf("%s\n", qPrintable(QStringLiteral("导入了 %1 项，%2 项已经有了，%3 项无法放入记事。")
                                       .arg(result.added)
                                       .arg(result.unchanged)
                                       .arg(result.skipped)));
    if (result.anniversaries > 0)
        std::printf("%s\n", qPrintable(QStringLiteral("其中纪念日 %1 个。").arg(result.anniversaries)));
    for (const QString &reason : result.skipReasons)
        std::printf("%s\n", qPrintable(QStringLiteral("未导入：%1").arg(reason)));

    const QString syncFolder = Settings(folder).readSyncFolder();
    // Syncing happens only when a sync folder is set and the import wrote at least one note.
    if (!syncFolder.isEmpty() && !result.written.empty()) {
        SyncFolder sync(database);
        // A sync folder that fails to start does not change the exit status, because the notes are
        // already in the database.
        if (sync.start(syncFolder, false, &error)) {
            for (const auto &[place, value] : result.written)
                sync.noteSaved(place, value);
            sync.stop();
        }
    }
    // The counts are flushed to standard output before the status is returned.
    std::fflush(stdout);
    return 0;
}

} // namespace icsimport

} // namespace qelvio::app
