/*
 * Whole-file helpers. The two readers differ only in what an unreadable file gives back. The
 * writer fails the current test through gtest assertions, which return from writeAll itself and
 * not from its caller.
 */
#include "tests/helpers/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

namespace testfiles {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray contentOrMissing(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

} // namespace testfiles
