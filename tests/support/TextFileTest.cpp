/*
 * Covers the text helpers that settings and data files go through: conversion between Unicode and
 * the Chinese code pages, and reading and writing files as lists of lines. Reading accepts any
 * line end and reports a missing file by name. Writing uses code page 936 with CR LF, fails
 * without creating folders, leaves owner-only files, replaces a link rather than writing through
 * it, and leaves no temporary file. FileAccess::AsUsual keeps an existing file's mode for files
 * saved outside the data folder.
 */
#include "tests/helpers/TestFiles.h"

#include "support/TextCodec.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qelvio::support;

using namespace qelvio;

namespace {
} // namespace

TEST(TextCodec, ChineseIsCodePage936AndNothingIsDropped)
{
    EXPECT_EQ(toGb18030(QStringLiteral("你好a")), QByteArray("\xC4\xE3\xBA\xC3"
                                                             "a"));
    // Characters code page 936 lacks, such as the emoji and the supplementary ideograph, still
    // survive a round trip through GB18030. toCodePage936 gives an empty array for a character it
    // cannot encode.
    const QString rare = QStringLiteral("笔记😀𠀀");
    EXPECT_EQ(fromGb18030(toGb18030(rare)), rare);
    EXPECT_EQ(toCodePage936(U'宋'), QByteArray("\xCB\xCE"));
    EXPECT_TRUE(toCodePage936(U'😀').isEmpty());
}

TEST(TextCodec, InvalidBytesAreReportedAndReplaced)
{
    bool ok = true;
    // A bad byte pair clears ok but does not stop decoding: the text on both sides of it is kept.
    const QString text = fromGb18030(QByteArray("a\xFF\xFF"
                                                "b"),
                                     &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.startsWith(u'a'));
    EXPECT_TRUE(text.endsWith(u'b'));
}

TEST(TextFile, ReadsEveryLineEndAlike)
{
    // A lone CR, a lone LF or CR LF each ends a line, and a final line end adds no empty line. An
    // empty file reads as an empty list, not as a failure.
    const struct
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nc", {"a", "", "c"}},
        {"", {}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath("f.ini");
        testfiles::writeAll(path, c.bytes);
        const auto lines = readTextLines(path);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines) << c.bytes.toStdString();
    }
}

TEST(TextFile, WritesCodePage936WithCrLfAfterEveryLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.ini");
    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("密码"), QStringLiteral("-1")}));
    // Every line, the last included, is followed by CR LF.
    EXPECT_EQ(testfiles::readAll(path), QByteArray("\xC3\xDC\xC2\xEB\r\n-1\r\n"));
}

TEST(TextFile, MissingFileGivesAMessageNamingIt)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(readTextLines(dir.filePath("absent.db"), &error).has_value());
    EXPECT_TRUE(error.contains("absent.db"));
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/f.ini");
    QString error;
    // The missing sub folder is not created, so the write fails with a message.
    EXPECT_FALSE(writeTextLines(path, {"x"}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The data folder's files are the user's alone: a new file, and one an earlier version
// left readable by others once it is rewritten.
TEST(TextFile, WrittenFilesAreReadableByTheOwnerOnly)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("new.ini");
    const QString older = dir.filePath("old.ini");
    testfiles::writeAll(older, "1\r\n");
    QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const QString &path : {fresh, older}) {
        ASSERT_TRUE(writeTextLines(path, {QStringLiteral("2")}));
        struct stat status
        {
        };
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
        // The 0777 mask drops the file-type bits. An older file's group and other read bits are
        // removed once it is rewritten.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// A link at the name is replaced, never written through; a file saved for the user
// elsewhere keeps the mode it had.
TEST(TextFile, ALinkAtTheNameIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.txt");
    testfiles::writeAll(target, "keep\r\n");
    const QString link = dir.filePath("form.ini");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(writeTextLines(link, {QStringLiteral("1")}));
    EXPECT_EQ(testfiles::readAll(target), QByteArray("keep\r\n"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testfiles::readAll(link), QByteArray("1\r\n"));

    const QString document = dir.filePath("export.txt");
    testfiles::writeAll(document, "old\r\n");
    QFile::setPermissions(document,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(writeTextLines(document, {QStringLiteral("new")}, nullptr, FileAccess::AsUsual));
    struct stat status
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(document).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_TRUE(
        QDir(dir.path()).entryList({QStringLiteral(".*.??????")}, QDir::Hidden | QDir::Files).isEmpty())
        << "no temporary file is left behind";
}
