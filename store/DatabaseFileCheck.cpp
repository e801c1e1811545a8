#include "store/DatabaseFileCheck.h"

#include "store/NoteSchema.h"
#include "store/SqliteDatabase.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace qelvio::store {

namespace {

constexpr int HeaderSize = 100;
constexpr char Magic[] = "SQLite format 3";

quint32 bigEndian(const QByteArray &bytes, int offset, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// Reads the start of the file and its size through SQLite's own file layer.
// A plain open and close of the file would cost every SQLite connection of
// this process its locks on it (POSIX locks belong to the process and go with
// the first close of any descriptor of the file), and another program could
// then checkpoint and remove the log under a connection still using it.
// SQLite's layer knows its connections and keeps such a descriptor open
// until their locks are released.
struct HeaderRead
{
    QByteArray header;
    qint64 size = 0;
    QString error;
};

HeaderRead readHeader(const QString &file)
{
    HeaderRead read;
    sqlite3_initialize();
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    std::vector<char> storage(size_t(vfs->szOsFile), '\0');
    auto *handle = reinterpret_cast<sqlite3_file *>(storage.data());
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    int outFlags = 0;
    int result =
        vfs->xOpen(vfs, path.constData(), handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
    if (result != SQLITE_OK) {
        read.error = QString::fromUtf8(sqlite3_errstr(result));
        if (handle->pMethods)
            handle->pMethods->xClose(handle);
        return read;
    }
    sqlite3_int64 size = 0;
    result = handle->pMethods->xFileSize(handle, &size);
    if (result == SQLITE_OK && size > 0) {
        read.header.resize(int(std::min<sqlite3_int64>(size, HeaderSize)));
        result = handle->pMethods->xRead(handle, read.header.data(), int(read.header.size()), 0);
    }
    if (result != SQLITE_OK)
        read.error = QString::fromUtf8(sqlite3_errstr(result));
    read.size = size;
    handle->pMethods->xClose(handle);
    return read;
}

} // namespace

QString findDatabaseFileDamage(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("“%1”不是文件。").arg(file);
    if (!QFileInfo(file).isReadable())
        return QStringLiteral("无法读取文件：没有读取权限。");
    const HeaderRead read = readHeader(file);
    if (!read.error.isEmpty())
        return QStringLiteral("无法读取文件：%1").arg(read.error);
    const qint64 size = read.size;
    if (size == 0)
        return QStringLiteral("文件是空的。");
    const QByteArray &header = read.header;
    if (header.size() < HeaderSize || !header.startsWith(QByteArray(Magic, sizeof Magic)))
        return QStringLiteral("文件不是数据库，或者文件头已损坏。");

    // Page size: a power of two from 512 to 32768, or 1 meaning 65536.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("文件头已损坏（页大小 %1）。").arg(pageSize);
    const auto writeVersion = quint8(header[18]);
    const auto readVersion = quint8(header[19]);
    if (writeVersion < 1 || writeVersion > 2 || readVersion < 1 || readVersion > 2)
        return QStringLiteral("文件头已损坏（格式版本 %1/%2）。").arg(writeVersion).arg(readVersion);
    if (size % pageSize != 0)
        return QStringLiteral("文件长度 %1 字节不是页大小 %2 的整数倍，文件已被截断或损坏。")
            .arg(size)
            .arg(pageSize);

    // The page count in the header is trustworthy only when the change
    // counter beside it matches. A non-empty write-ahead log may still hold
    // pages that a checkpoint had not yet copied, so the file may then be
    // shorter legitimately; SQLite's own check covers that case.
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pageCount = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    const bool logHoldsPages = QFileInfo(file + QStringLiteral("-wal")).size() > 0;
    if (pageCount > 0 && changeCounter == validFor && !logHoldsPages && size < qint64(pageCount) * pageSize)
        return QStringLiteral("文件已被截断：应有 %1 字节，只有 %2 字节。")
            .arg(qint64(pageCount) * pageSize)
            .arg(size);
    return {};
}

void checkIsNoteDatabase(SqliteDatabase &database)
{
    const qint64 version = database.queryInteger("PRAGMA user_version");
    if (version > NoteSchema::Version)
        throw StoreError(
            QStringLiteral("数据库由更新版本的程序创建（格式版本 %1），本程序无法使用。").arg(version));
    if (version < 1)
        throw StoreError(QStringLiteral("文件不是本程序的记事数据库。"));
}

} // namespace qelvio::store
