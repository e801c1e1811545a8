/*
 * Reads and writes the line-per-value settings files. readTextLines opens the file, checks its
 * size, reads it whole, decodes GB18030 and splits it with splitTextLines. writeTextLines encodes
 * each line, ends it with CR LF and hands the bytes to replaceFile. Every open or read failure
 * message is built by cannotOpenFileMessage.
 */
#include "support/TextFile.h"

#include "support/FileWrite.h"

#include "support/TextCodec.h"

#include <QDir>
#include <QFile>

namespace qelvio::support {
namespace {
// Settings files hold a handful of short lines; anything far larger is not ours and
// is refused rather than read into memory.
constexpr qint64 MaximumTextFileSize = 16 * 1024 * 1024;
} // namespace

QString cannotOpenFileMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("无法打开文件“%1”。%2").arg(QDir::toNativeSeparators(path), reason);
}

QStringList splitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    // "a\r\nb\rc\n" gives "a", "b" and "c", while "a\n\nb" keeps the empty middle line.
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a line, but a trailing break adds none. Empty text gives
    // an empty list.
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> readTextLines(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = cannotOpenFileMessage(path, file.exists() ? file.errorString()
                                                               : QStringLiteral("文件不存在。"));
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > MaximumTextFileSize) {
        if (error)
            *error = cannotOpenFileMessage(path, QStringLiteral("文件过大。"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = cannotOpenFileMessage(path, file.errorString());
        return std::nullopt;
    }
    // Decoding never fails the read: invalid bytes become U+FFFD inside the lines.
    return splitTextLines(fromGb18030(bytes));
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error, FileAccess access)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += toGb18030(line);
        bytes += "\r\n";
    }
    return replaceFile(path, bytes, access, error);
}

} // namespace qelvio::support
