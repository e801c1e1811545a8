/*
 * Seeding a new installation makes the picture folder, a three-line login file and an owner-only
 * DB3 folder, after which it no longer counts as new. An existing login file is left as it was.
 */
#include "support/DataFolder.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qelvio;

TEST(DataFolder, NewInstallationIsSeededWithTheNoPasswordLockFile)
{
    QTemporaryDir dir;
    DataFolder folder(dir.filePath("data"));
    EXPECT_TRUE(folder.isNewInstallation());
    QString error;
    ASSERT_TRUE(folder.seedNewInstallation(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder.pictureFolder()).isDir());
    const auto lines = readTextLines(folder.loginFile());
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, QStringList({"ZKTQM4803176", "ZKTQM4803176", "0"}));
    EXPECT_EQ(QFileInfo(folder.db3()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_FALSE(folder.isNewInstallation());
}

TEST(DataFolder, SeedingNeverOverwritesAnExistingLockFile)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    // The DB3 folder must exist before a login file can be written into it.
    QDir().mkpath(folder.db3());
    ASSERT_TRUE(writeTextLines(folder.loginFile(), {"pw", "pw", "-1"}));
    ASSERT_TRUE(folder.seedNewInstallation(nullptr));
    EXPECT_EQ(*readTextLines(folder.loginFile()), QStringList({"pw", "pw", "-1"}));
}
