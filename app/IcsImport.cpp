#include "app/IcsImport.h"

#include "app/SingleInstance.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/Settings.h"
#include "sync/IcsTransfer.h"
#include "sync/SyncFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace qelvio::app {

namespace icsimport {

using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::sync;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "qelvio: %s\n", qPrintable(message));
    return 2;
}

} // namespace

bool isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--import") == 0)
            return true;
    return false;
}

int run(const QStringList &arguments, const DataFolder &folder)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--import"));
    if (option < 0 || option + 1 >= arguments.size() || arguments.size() != 3)
        return fail(QStringLiteral("用法：qelvio --import 文件.ics"));
    const QString fileName = arguments.at(option + 1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("无法读取“%1”：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray text = file.readAll();

    // The open window keeps the notes it shows; it would write its copy over what is imported.
    SingleInstance instance(folder.root());
    if (instance.signalRunningCopy() == SingleInstance::Outcome::OtherCopy)
        return fail(QStringLiteral("Qelvio 正在使用这个记事本，请先退出程序再导入。"));
    if (!QFileInfo::exists(folder.databaseFile()))
        return fail(QStringLiteral("还没有记事本（“%1”不存在），请先启动一次 Qelvio。")
                        .arg(QDir::toNativeSeparators(folder.databaseFile())));
    TDM database(folder.databaseFile(), TDM::Creation::RequireExisting);
    if (!database.isOpen())
        return fail(database.openError());

    ImportResult result;
    QString error;
    if (!importCalendar(database, text, &result, &error))
        return fail(QStringLiteral("“%1”没有导入：%2").arg(QDir::toNativeSeparators(fileName), error));
    std::printf("%s\n", qPrintable(QStringLiteral("导入了 %1 项，%2 项已经有了，%3 项无法放入记事。")
                                       .arg(result.added)
                                       .arg(result.unchanged)
                                       .arg(result.skipped)));
    for (const QString &reason : result.skipReasons)
        std::printf("%s\n", qPrintable(QStringLiteral("未导入：%1").arg(reason)));

    const QString syncFolder = Settings(folder).readSyncFolder();
    if (!syncFolder.isEmpty() && !result.written.empty()) {
        SyncFolder sync(database);
        if (sync.start(syncFolder, false, &error)) {
            for (const auto &[place, value] : result.written)
                sync.noteSaved(place, value);
            sync.stop();
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace icsimport

} // namespace qelvio::app
