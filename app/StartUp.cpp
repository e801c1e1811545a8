#include "StartUp.h"

#include "CBmp.h"
#include "DefaultPicture.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace startup {

bool isLockSwitchOn(const QString &line)
{
    return line == QStringLiteral("-1");
}

std::optional<bool> readLockDecision(const QString &loginFile, QString *error)
{
    const auto lines = qelvio::readTextLines(loginFile, error);
    if (!lines)
        return std::nullopt;
    if (lines->size() < 3) {
        if (error)
            *error = qelvio::cannotOpenFileMessage(
                loginFile, QStringLiteral("文件只有 %1 行，缺少第 3 行的启动密码开关。").arg(lines->size()));
        return std::nullopt;
    }
    return isLockSwitchOn(lines->at(2));
}

bool prepareDataFolder(const qelvio::DataFolder &folder, QString *error)
{
    if (!folder.isNewInstallation())
        return true;
    if (!folder.seedNewInstallation(error))
        return false;
    const QString picture = folder.pictureFolder() + QStringLiteral("/A1.bmp");
    // Written as every picture of the folder is: whole or not at all, private.
    QString reason;
    if (!QFileInfo::exists(picture) && !CBmp::SaveBmp(drawDefaultPicture(), picture, 24, &reason)) {
        if (error)
            *error = QStringLiteral("无法写入默认背景图片“%1”。%2").arg(picture, reason);
        return false;
    }
    return true;
}

void keepQtSettingsInPortableFolder(const qelvio::DataFolder &folder, const QString &programFolder)
{
    if (QDir::cleanPath(folder.root()) != QDir::cleanPath(programFolder))
        return;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.db3());
}

} // namespace startup
