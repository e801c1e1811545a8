#include "wallpaper/codecs/PictureFiles.h"

#include "support/FileWrite.h"

#include <QFile>
#include <QFileInfo>

namespace qelvio::codecs {

namespace CBmp {

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<QByteArray> readPictureFile(const QString &path, qint64 maxBytes, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        SetError(error, QStringLiteral("找不到图片文件：%1").arg(path));
        return std::nullopt;
    }
    if (!info.isFile()) {
        SetError(error, QStringLiteral("不是图片文件：%1").arg(path));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("无法打开图片文件 %1：%2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > maxBytes) {
        SetError(error, QStringLiteral("图片文件太大：%1").arg(path));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("无法读取图片文件 %1：%2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

bool writePictureFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Whole or not at all, private like every file of the data folder (the desktop
    // reads it as the same user), and never through a link standing at the name.
    QString reason;
    if (qelvio::support::replaceFile(path, bytes, qelvio::support::FileAccess::Private, &reason))
        return true;
    SetError(error, QStringLiteral("无法写入图片文件 %1：%2").arg(path, reason));
    return false;
}

} // namespace CBmp

} // namespace qelvio::codecs
