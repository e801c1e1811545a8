/*
 * Decides where the program's data lives and builds every file path from that root. resolve picks
 * the program folder when it already holds a DB3 subfolder, else the per-user data folder, and the
 * path getters append fixed names to the cleaned root. isNewInstallation inspects DB3, while
 * makeFolders creates DB3 and the picture folder through makePrivateFolder, which also creates
 * missing parents with owner-only permissions.
 */
#include "support/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace qelvio::support {

// The root is cleaned once, so the getters can join with '/' without doubled or trailing
// separators.
DataFolder::DataFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

DataFolder DataFolder::resolve(const QString &programFolder)
{
    if (!programFolder.isEmpty() && QFileInfo(programFolder + QStringLiteral("/DB3")).isDir())
        return DataFolder(programFolder);
    // Called before the application object exists, so the folder is spelt out here the
    // way Qt would name it for the application "qelvio".
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules say. For example,
    // "data" falls back to ~/.local/share.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return DataFolder(base + QStringLiteral("/qelvio"));
}

QString DataFolder::db3() const
{
    return m_root + QStringLiteral("/DB3");
}
QString DataFolder::pictureFolder() const
{
    return m_root + QStringLiteral("/source/DeskTopBG");
}
QString DataFolder::file(const QString &relativePath) const
{
    return m_root + u'/' + relativePath;
}
QString DataFolder::databaseFile() const
{
    return db3() + QStringLiteral("/CalendarD.db");
}
QString DataFolder::loginFile() const
{
    return db3() + QStringLiteral("/loginstr.db");
}
QString DataFolder::formFile() const
{
    return db3() + QStringLiteral("/form.ini");
}
QString DataFolder::wallpaperSettingsFile() const
{
    return db3() + QStringLiteral("/configSetBg.ini");
}
QString DataFolder::pictureListFile() const
{
    return db3() + QStringLiteral("/BGPicList.ini");
}
QString DataFolder::holidaysFile() const
{
    return db3() + QStringLiteral("/holidays.tsv");
}

bool DataFolder::isNewInstallation() const
{
    // Hidden and system entries count, so a DB3 holding only a dot file is not a new installation.
    const QDir dir(db3());
    return !dir.exists() ||
           dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool makePrivateFolder(const QString &path)
{
    // The path is made absolute and clean first so the recursion ends: the parent of "/" is "/"
    // itself, which parent != clean stops.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    // A failed mkdir still counts as success when the folder exists now, for example when
    // something else created it between the checks.
    return QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(clean).isDir();
}

bool DataFolder::makeFolders(QString *error) const
{
    // DB3 is created first, and the picture folder is not attempted when DB3 fails.
    if (makePrivateFolder(db3()) && makePrivateFolder(pictureFolder()))
        return true;
    if (error)
        *error = QStringLiteral("无法创建数据文件夹“%1”。").arg(QDir::toNativeSeparators(m_root));
    return false;
}

} // namespace qelvio::support
