/*
 * Replaces a file's contents in one step. The bytes go to a hidden temporary file beside the
 * target, which is given its mode, synced and renamed over the target name. usualMode picks the
 * mode for AsUsual writes, and fail builds the error message. Every failure returns before the
 * rename, so the name keeps its old contents.
 */
#include "support/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvio::support {

namespace {

// An existing regular file keeps its permission bits. Anything else, such as no file, a link or a
// folder, gets 0666 less the umask: umask 022 gives 0644. lstat keeps a link from lending its
// target's mode.
mode_t usualMode(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool fail(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error = QStringLiteral("无法写入文件“%1”。%2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes, FileAccess access, QString *error)
{
    const QFileInfo info(path);
    const mode_t mode = access == FileAccess::Private ? mode_t(0600) : usualMode(path);
    // The temporary sits in the target's folder so the rename stays within one file system. The
    // leading dot hides it, and QTemporaryFile fills in the XXXXXX.
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return fail(error, path, temporary.errorString());
    // Written past Qt's buffer, so a short write (a full disk, a size limit) is seen here.
    const int handle = temporary.handle();
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t result = ::write(handle, bytes.constData() + written, size_t(bytes.size() - written));
        // An interrupted write is retried. A write that returns 0 is reported as out of space.
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return fail(error, path, QString::fromLocal8Bit(std::strerror(result < 0 ? errno : ENOSPC)));
        written += result;
    }
    // The mode is set before the rename so the name never shows the temporary's own mode. The
    // fsync ensures the name never points at data not yet on disk.
    if (::fchmod(handle, mode) != 0 || ::fsync(handle) != 0)
        return fail(error, path, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.close();
    // rename() replaces the name itself: a link there is replaced, not followed.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return fail(error, path, QString::fromLocal8Bit(std::strerror(errno)));
    // Auto-removal is turned off only after the rename; on every earlier return, QTemporaryFile
    // deletes the temporary itself.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace qelvio::support
