/*
 * Converts picture files for the wallpaper code: sends added pictures to BMP conversion by
 * extension, decodes BMP, JPEG or GIF by their first bytes, writes BMP and JPEG files, and
 * stretches pictures to a fixed size. Reading and writing go through readPictureFile and
 * writePictureFile, decoding through the per-format decoders, and every function gives an empty
 * result or false with the error text filled in. JPEG and GIF conversion share one routine that
 * reads the picture and saves a 24-bit BMP beside it.
 */
#include "wallpaper/codecs/CBmp.h"

#include "wallpaper/codecs/BmpCodec.h"
#include "wallpaper/codecs/GifCodec.h"
#include "wallpaper/codecs/JpegCodec.h"
#include "wallpaper/codecs/PictureFiles.h"
#include "wallpaper/codecs/PictureFormat.h"
#include "wallpaper/codecs/PicturePixels.h"

#include <QFileInfo>

#include <vector>

namespace qelvio::codecs {

namespace CBmp {

namespace {

// Either failure gives the empty string, with the text of the failing step left in error.
QString ConvertBesideSource(const QString &path, QString *error)
{
    const std::optional<QImage> picture = readPicture(path, error);
    if (!picture)
        return {};
    const QString target = bmpPathFor(path);
    if (!saveBmp(*picture, target, 24, error))
        return {};
    return target;
}

} // namespace

QString bmpPathFor(const QString &path)
{
    // Only the last suffix of the file name is replaced: "a/photo.JPG" has suffix "JPG", so three
    // characters are cut and "bmp" follows the dot; "a/photo" gives "a/photo.bmp".
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return path + QStringLiteral(".bmp");
    return path.left(path.size() - suffix.size()) + QStringLiteral("bmp");
}

QString PicToBmp(const QString &path, QString *error)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    // A BMP path is returned without being read, so a damaged file shows up only when it is
    // decoded later.
    if (extension == QStringLiteral("bmp"))
        return path;
    if (extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg"))
        return JpgToBmp(path, error);
    if (extension == QStringLiteral("gif"))
        return GifToBmp(path, error);
    if (error)
        *error = QStringLiteral("不支持的图片格式：%1（只能使用 BMP、JPG、GIF）").arg(path);
    return {};
}

QString JpgToBmp(const QString &path, QString *error)
{
    return ConvertBesideSource(path, error);
}

QString GifToBmp(const QString &path, QString *error)
{
    return ConvertBesideSource(path, error);
}

std::optional<QImage> decodePicture(QByteArrayView data, QString *error, const PictureLimits &limits)
{
    switch (detectPictureFormat(data)) {
    case PictureFormat::Bmp:
        return decodeBmp(data, error, limits);
    case PictureFormat::Jpeg:
        return decodeJpeg(data, error, limits);
    case PictureFormat::Gif:
        return decodeGif(data, error, limits);
    case PictureFormat::Unknown:
        break;
    }
    if (error)
        *error = data.isEmpty() ? QStringLiteral("图片文件是空的")
                                : QStringLiteral("不是可识别的图片（只能使用 BMP、JPG、GIF）");
    return std::nullopt;
}

std::optional<QImage> readPicture(const QString &path, QString *error, const PictureLimits &limits)
{
    const std::optional<QByteArray> bytes = readPictureFile(path, limits.maxFileBytes, error);
    if (!bytes)
        return std::nullopt;
    QString reason;
    std::optional<QImage> picture = decodePicture(*bytes, &reason, limits);
    // Read failures keep readPictureFile's text; decoding failures are prefixed with the path on
    // its own line.
    if (!picture && error)
        *error = QStringLiteral("%1\n%2").arg(path, reason);
    return picture;
}

bool saveBmp(const QImage &image, const QString &path, int bitsPerPixel, QString *error)
{
    const std::optional<QByteArray> bytes = encodeBmp(image, bitsPerPixel, error);
    return bytes && writePictureFile(path, *bytes, error);
}

bool saveJpeg(const QImage &image, const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = encodeJpeg(image, WallpaperJpegQuality, error);
    return bytes && writePictureFile(path, *bytes, error);
}

bool needsShrinking(const QSize &size)
{
    // Strictly wider: a picture exactly 1280 pixels wide is left alone, and height is not looked
    // at.
    return size.width() > ShrinkAboveWidth;
}

QImage stretchPicture(const QImage &source, const QSize &size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    const QImage opaque = toOpaqueRgb32(source);
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull() || opaque.isNull())
        return {};
    const qint64 sourceWidth = opaque.width();
    const qint64 sourceHeight = opaque.height();
    std::vector<int> columns(std::size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[std::size_t(x)] = int(((2 * qint64(x) + 1) * sourceWidth) / (2 * qint64(size.width())));
    for (int y = 0; y < size.height(); ++y) {
        // Same centre rule for rows: from 1024 to 768, y = 0, 1, 2 read rows 0, 2 and 3.
        const int sourceY = int(((2 * qint64(y) + 1) * sourceHeight) / (2 * qint64(size.height())));
        const QRgb *from = reinterpret_cast<const QRgb *>(opaque.constScanLine(sourceY));
        QRgb *to = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
    return result;
}

bool ShrinkPicture(const QString &sourcePath, const QString &targetPath, int height, int width,
                   QString *error)
{
    const std::optional<QImage> picture = readPicture(sourcePath, error);
    if (!picture)
        return false;
    // The parameters come height first, while QSize takes width first.
    const QImage stretched = stretchPicture(*picture, QSize(width, height));
    if (stretched.isNull()) {
        if (error)
            *error = QStringLiteral("无法缩放图片 %1 到 %2 × %3").arg(sourcePath).arg(width).arg(height);
        return false;
    }
    // The whole source is in memory before this write, so the target may be the source file
    // itself.
    return saveBmp(stretched, targetPath, 32, error);
}

} // namespace CBmp

} // namespace qelvio::codecs
