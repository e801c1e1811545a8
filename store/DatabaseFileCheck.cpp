#include "DatabaseFileCheck.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace

QString findDatabaseFileDamage(const QString &file)
{
    QFile input(file);
    if (!QFileInfo(file).isFile())
        return QStringLiteral("“%1”不是文件。").arg(file);
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件：%1").arg(input.errorString());
    const qint64 size = input.size();
    if (size == 0)
        return QStringLiteral("文件是空的。");
    const QByteArray header = input.read(HeaderSize);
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
