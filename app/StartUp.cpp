/*
 * Helpers that run before any window opens, each working from a DataFolder and reporting failure
 * through an optional error string that is checked for null. prepareDataFolder seeds only a new
 * installation, and skips each step whose file already exists, so a rerun after a cut-short start
 * finishes the rest. ensureDatabase offers to restore the newest sound backup when the database
 * file is missing, and otherwise makes an empty one. keepQtSettingsInPortableFolder points
 * QSettings at the DB3 folder when the data folder is the program folder.
 */
#include "app/StartUp.h"

#include "app/DefaultPicture.h"
#include "lock/LoginFile.h"
#include "store/Backup.h"
#include "store/TDM.h"
#include "wallpaper/codecs/CBmp.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qelvio::app {

using namespace qelvio::codecs;
using namespace qelvio::lock;
using namespace qelvio::store;

namespace startup {

bool prepareDataFolder(const qelvio::support::DataFolder &folder, QString *error)
{
    if (!folder.isNewInstallation())
        return true;
    // The database comes first: a start cut short (a full disk) must not leave the
    // lock file and picture that mark a seeded folder beside no database.
    if (!qelvio::support::makePrivateFolder(folder.db3())) {
        if (error)
            *error = QStringLiteral("无法创建数据文件夹“%1”。").arg(QDir::toNativeSeparators(folder.root()));
        return false;
    }
    if (!QFileInfo::exists(folder.databaseFile())) {
        // Opening TDM on a missing file makes the database. The object closes when the block ends;
        // only its open state is checked.
        const TDM database(folder.databaseFile());
        if (!database.isOpen()) {
            if (error)
                *error = database.openError();
            return false;
        }
    }
    if (!folder.makeFolders(error))
        return false;
    // The no-password login file is written only when none exists, so an existing one is kept.
    if (!QFileInfo::exists(folder.loginFile()) && !loginfile::writeNoPassword(folder.loginFile(), error))
        return false;
    const QString picture = folder.pictureFolder() + QStringLiteral("/A1.bmp");
    // Written as every picture of the folder is: whole or not at all, private.
    QString reason;
    // The drawn default picture is saved as a 24-bit BMP. The reason from the codec is added to
    // the error text.
    if (!QFileInfo::exists(picture) && !CBmp::saveBmp(drawDefaultPicture(), picture, 24, &reason)) {
        if (error)
            *error = QStringLiteral("无法写入默认背景图片“%1”。%2").arg(picture, reason);
        return false;
    }
    return true;
}

bool ensureDatabase(const qelvio::support::DataFolder &folder, QString *error)
{
    const QString file = folder.databaseFile();
    const QFileInfo info(file);
    // A dangling symlink reports not existing, so isSymLink stops anything from being made through
    // it.
    if (info.exists() || info.isSymLink())
        return true; // never made anew over anything that stands there
    // An empty result means there is no usable backup, and no question is asked.
    const QString copy = newestSoundBackup(folder.db3() + QStringLiteral("/backup"));
    if (!copy.isEmpty() &&
        qelvio::widgets::askYesNo(
            nullptr, QStringLiteral("记事数据库“%1”不见了。要用 %2 的备份“%3”恢复吗？\n"
                                    "选“否”将建立一个空的记事数据库，备份仍保留。")
                         .arg(QDir::toNativeSeparators(file),
                              QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                              QFileInfo(copy).fileName()))) {
        // A restore replaces the step of making an empty database. Answering No falls through to
        // making one below.
        return restoreBackup(file, copy, error);
    }
    const TDM database(file);
    if (!database.isOpen()) {
        if (error)
            *error = database.openError();
        return false;
    }
    return true;
}

void keepQtSettingsInPortableFolder(const qelvio::support::DataFolder &folder, const QString &programFolder)
{
    // Both paths are cleaned so a trailing slash or a dot segment does not prevent the match.
    if (QDir::cleanPath(folder.root()) != QDir::cleanPath(programFolder))
        return;
    // Both the native and the INI format are redirected, so either kind of QSettings lands in DB3.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.db3());
}

} // namespace startup

} // namespace qelvio::app
