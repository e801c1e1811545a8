/*
 * Making the folders of a fresh data folder gives a picture folder and a DB3 folder with no group
 * or other read bit, yet making folders alone leaves the installation counted as new.
 */
#include "support/DataFolder.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qelvio::support;

using namespace qelvio;

TEST(DataFolder, NewInstallationGetsPrivateFolders)
{
    QTemporaryDir dir;
    DataFolder folder(dir.filePath("data"));
    EXPECT_TRUE(folder.isNewInstallation());
    QString error;
    ASSERT_TRUE(folder.makeFolders(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder.pictureFolder()).isDir());
    EXPECT_EQ(QFileInfo(folder.db3()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_TRUE(folder.isNewInstallation()) << "an empty DB3 is still a first start";
}
