/*
 * importPicture brings a chosen file into the picture folder. It reuses a file that is already
 * there, or copies the source under the first free numbered name; CBmp then produces the BMP,
 * which is read back and shrunk when too large. The naming rules keep copies off the program's own
 * picture names and off files with other content, and an identical existing file is reused rather
 * than copied again. The result carries Added and the BMP's file name, or CopyFailed or LoadFailed
 * with an error text.
 */
#include "wallpaper/PictureImport.h"

#include "wallpaper/PictureList.h"
#include "wallpaper/codecs/CBmp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qelvio::wallpaper {

using namespace qelvio::codecs;

namespace {

PictureImport Failure(PictureImport::Outcome outcome, const QString &error)
{
    PictureImport result;
    result.outcome = outcome;
    result.error = error;
    return result;
}

// Compares sizes first, then 64 KiB chunks; a file that cannot be opened counts as different.
bool SameBytes(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(1 << 16) != b.read(1 << 16))
            return false;
    }
    return true;
}

// Both sides are canonical, so symlinks and ./ spellings still match; a path that does not exist
// gives an empty folder and is never inside.
bool InsideFolder(const QString &file, const QString &folder)
{
    const QString fileFolder = QFileInfo(file).canonicalPath();
    return !fileFolder.isEmpty() && fileFolder == QFileInfo(folder).canonicalFilePath();
}

// A file name the list can hold: characters a list line may not have become "_".
QString ListableName(const QString &fileName)
{
    QString name = fileName;
    for (QChar &c : name) {
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    // If the cleaned name is still not one picturelist::namesPicture accepts, the copy is named
    // picture.
    return picturelist::namesPicture(name) ? name : QStringLiteral("picture");
}

// Number 1 keeps the cleaned name; later numbers insert " (n)" before the last suffix, so
// photo.jpg becomes photo (2).jpg and a name without a suffix becomes name (2).
QString NumberedName(const QFileInfo &source, int number)
{
    const QFileInfo listable(ListableName(source.fileName()));
    if (number == 1)
        return listable.fileName();
    const QString base = listable.completeBaseName();
    const QString suffix = listable.suffix();
    const QString numbered = QStringLiteral("%1 (%2)").arg(base).arg(number);
    return suffix.isEmpty() ? numbered : numbered + u'.' + suffix;
}

bool IsConvertedName(const QString &fileName)
{
    // JPG, JPEG and GIF names, compared without case: the ones whose separate BMP name is also
    // checked in NameIsFree.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg") ||
           suffix == QStringLiteral("gif");
}

// Whether the copy may take this name: neither the copy nor its BMP may replace a file that is not
// this same picture, nor take a name the program writes.
bool NameIsFree(const QString &sourceFile, const QString &target)
{
    const QString bmp = CBmp::bmpPathFor(target);
    if (isProgramPictureName(QFileInfo(target).fileName()))
        return false;
    if (IsConvertedName(target) && isProgramPictureName(QFileInfo(bmp).fileName()))
        return false;
    // isSymLink also catches a dangling link, which exists reports as absent, so such a link is
    // never treated as free.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        // The same picture added again: its copy and its BMP are replaced by the same content.
        return QFileInfo(target).isFile() && SameBytes(sourceFile, target);
    // A free JPG or GIF name is still refused when its BMP name is taken.
    return !IsConvertedName(target) || !QFileInfo::exists(bmp);
}

} // namespace

bool isProgramPictureName(const QString &fileName)
{
    for (const char *name : {"A1.bmp", "Content.bmp", "Mix.bmp", "Mix.Jpg"}) {
        // Compared without case, so mix.jpg matches Mix.Jpg.
        if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

PictureImport importPicture(const QString &sourceFile, const QString &pictureFolder)
{
    const QFileInfo source(sourceFile);
    if (!source.isFile())
        return Failure(PictureImport::Outcome::CopyFailed,
                       QStringLiteral("找不到图片文件 %1").arg(QDir::toNativeSeparators(sourceFile)));

    QString copy;
    if (InsideFolder(sourceFile, pictureFolder) && picturelist::namesPicture(source.fileName())) {
        // Already in the library's folder: nothing to copy.
        copy = source.absoluteFilePath();
    } else {
        // Tries name, name (2), name (3) and so on, and gives up past 10000.
        for (int number = 1; copy.isEmpty(); ++number) {
            const QString candidate = pictureFolder + u'/' + NumberedName(source, number);
            if (NameIsFree(sourceFile, candidate))
                copy = candidate;
            if (number > 10000)
                return Failure(PictureImport::Outcome::CopyFailed,
                               QStringLiteral("图片文件夹里没有空闲的文件名"));
        }
        // An existing file at this point passed NameIsFree, so it is byte-identical to the source
        // and is kept, not copied again.
        if (!QFileInfo::exists(copy)) {
            QFile file(sourceFile);
            if (!file.copy(copy))
                return Failure(PictureImport::Outcome::CopyFailed,
                               QStringLiteral("无法把 %1 复制到 %2：%3")
                                   .arg(QDir::toNativeSeparators(sourceFile), QDir::toNativeSeparators(copy),
                                        file.errorString()));
            // The library's files belong to the user even when the original was read-only.
            QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    const QString suffix = QFileInfo(copy).suffix().toLower();
    // Only BMP, JPG, JPEG and GIF go on; a failing conversion ends as CopyFailed, and any other
    // suffix ends as LoadFailed.
    const bool known = suffix == QStringLiteral("bmp") || IsConvertedName(copy);
    QString error;
    const QString bmp = known ? CBmp::PicToBmp(copy, &error) : QString();
    if (known && bmp.isEmpty())
        return Failure(PictureImport::Outcome::CopyFailed, error);
    if (!known)
        return Failure(
            PictureImport::Outcome::LoadFailed,
            QStringLiteral("不支持的图片格式：%1（只能使用 BMP、JPG、GIF）").arg(source.fileName()));

    const std::optional<QImage> picture = CBmp::readPicture(bmp, &error);
    if (!picture)
        return Failure(PictureImport::Outcome::LoadFailed, error);
    // An oversized BMP is shrunk in place to CBmp's shrunk size.
    if (CBmp::needsShrinking(picture->size()) &&
        !CBmp::ShrinkPicture(bmp, bmp, CBmp::ShrunkHeight, CBmp::ShrunkWidth, &error))
        return Failure(PictureImport::Outcome::LoadFailed, error);

    PictureImport result;
    result.outcome = PictureImport::Outcome::Added;
    // The list gets the BMP's name, not the copied file's, e.g. photo (2).jpg is listed under its
    // BMP.
    result.listedName = QFileInfo(bmp).fileName();
    return result;
}

} // namespace qelvio::wallpaper
