// The picture list file and the rotation over it: loading with and without a new choice, the default
// list, damaged lists, and the order in which the wallpaper command visits the entries.
#include "wallpaper/PictureList.h"

#include "tests/wallpaper/WallpaperTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qelvio::wallpaper;

using wallpapertest::TempDataFolder;

namespace {

// Gives the entry names in list order, so a whole list can be compared as one QStringList.
QStringList Names(const BackgroundRotation &rotation)
{
    QStringList names;
    for (const TPicBGList &entry : rotation.PicBGList())
        names.append(entry.PicName);
    return names;
}

} // namespace

TEST(BackgroundRotation, FirstRunWritesTheDefaultListAndStartsAtLineZero)
{
    TempDataFolder data;
    BackgroundRotation rotation(data.folder().pictureListFile());
    // An empty return means no error.
    EXPECT_TRUE(rotation.LoadBGPicList(false).isEmpty());
    EXPECT_EQ(testfiles::readAll(data.folder().pictureListFile()), QByteArray("A1.bmp\r\nA1.bmp\r\n"));
    // Each entry pairs its line number with its name.
    EXPECT_EQ(rotation.PicBGList(), (QList<TPicBGList>{{0, "A1.bmp"}, {1, "A1.bmp"}}));
    EXPECT_EQ(rotation.CurBGPicName(), QStringLiteral("A1.bmp"));
    EXPECT_EQ(rotation.BGPicIndex(), 0);
}

TEST(BackgroundRotation, LoadStartsAtTheLastLineOrAtTheLastLineNamingTheChoice)
{
    struct Case
    {
        QByteArray file;
        bool newChoice;
        int expectedIndex;
    };
    const Case cases[] = {
        {"P2.bmp\r\nP1.bmp\r\nP2.bmp\r\nP3.bmp\r\n", false, 3},
        {"P2.bmp\r\nP1.bmp\r\nP2.bmp\r\nP3.bmp\r\n", true, 2},
        // Duplicates: the last line that names the choice.
        {"P1.bmp\r\nP1.bmp\r\nP2.bmp\r\nP1.bmp\r\nP3.bmp\r\n", true, 3},
        // The choice is not listed: only line 0 names it.
        {"gone.bmp\r\nP1.bmp\r\nP2.bmp\r\n", true, 0},
        // Other line ends read the same.
        {"P2.bmp\nP1.bmp\nP2.bmp\nP3.bmp", true, 2},
        {"P2.bmp\rP1.bmp\rP2.bmp\rP3.bmp\r", false, 3},
    };
    for (const Case &c : cases) {
        TempDataFolder data;
        testfiles::writeAll(data.folder().pictureListFile(), c.file);
        BackgroundRotation rotation(data.folder().pictureListFile());
        EXPECT_TRUE(rotation.LoadBGPicList(c.newChoice).isEmpty());
        EXPECT_EQ(rotation.BGPicIndex(), c.expectedIndex) << c.file.constData();
        EXPECT_EQ(rotation.CurBGPicName(), Names(rotation).first());
        // Every entry's PicIndex equals its position, whatever line ends the file used.
        for (int i = 0; i < rotation.PicBGList().size(); ++i)
            EXPECT_EQ(rotation.PicBGList()[i].PicIndex, i);
    }
}

// An empty file is not an error, and the list and index loaded before are kept.
TEST(BackgroundRotation, AListWithoutLinesChangesNothing)
{
    TempDataFolder data;
    testfiles::writeAll(data.folder().pictureListFile(), "P1.bmp\r\nP1.bmp\r\nP2.bmp\r\n");
    BackgroundRotation rotation(data.folder().pictureListFile());
    rotation.LoadBGPicList(false);
    testfiles::writeAll(data.folder().pictureListFile(), "");
    EXPECT_TRUE(rotation.LoadBGPicList(true).isEmpty());
    EXPECT_EQ(Names(rotation), (QStringList{"P1.bmp", "P1.bmp", "P2.bmp"}));
    EXPECT_EQ(rotation.BGPicIndex(), 2);
}

TEST(BackgroundRotation, AnUnreadableListIsReportedAndLeftAsItIs)
{
    TempDataFolder data;
    // A folder where the file should be cannot be read as lines.
    ASSERT_TRUE(QDir().mkpath(data.folder().pictureListFile()));
    BackgroundRotation rotation(data.folder().pictureListFile());
    const QString error = rotation.LoadBGPicList(false);
    EXPECT_TRUE(error.contains(QStringLiteral("BGPicList.ini"))) << error.toStdString();
    EXPECT_TRUE(rotation.PicBGList().isEmpty());
    // The folder is not replaced by a default file.
    EXPECT_TRUE(QFileInfo(data.folder().pictureListFile()).isDir());
}

TEST(BackgroundRotation, ADefaultListThatCannotBeWrittenIsReportedButStillUsed)
{
    TempDataFolder data;
    // The parent folders do not exist, so writing the default fails; the error is returned, yet
    // the default entries are used in memory.
    BackgroundRotation rotation(data.root() + QStringLiteral("/missing/DB3/BGPicList.ini"));
    const QString error = rotation.LoadBGPicList(false);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Names(rotation), (QStringList{"A1.bmp", "A1.bmp"}));
}

TEST(BackgroundRotation, RotationWalksBackwardsAndSkipsLineZero)
{
    TempDataFolder data;
    testfiles::writeAll(data.folder().pictureListFile(), "P1.bmp\r\nP1.bmp\r\nP2.bmp\r\nP3.bmp\r\n");
    BackgroundRotation rotation(data.folder().pictureListFile());
    rotation.LoadBGPicList(false);
    struct Case
    {
        int from;
        int next;
        QList<int> order;
    };
    const Case cases[] = {
        {3, 2, {3, 2, 1}},
        {1, 3, {1, 3, 2}},
        {0, 3, {0, 3, 2, 1}},
        // An index the list no longer has counts as the last line.
        {9, 2, {3, 2, 1}},
    };
    for (const Case &c : cases) {
        rotation.setBGPicIndex(c.from);
        if (c.from < 4) {
            EXPECT_EQ(rotation.nextIndex(c.from), c.next) << c.from;
        }
        EXPECT_EQ(rotation.visitingOrder(), c.order) << c.from;
    }
}

TEST(BackgroundRotation, ASingleLineListKeepsToItsOnlyEntry)
{
    TempDataFolder data;
    testfiles::writeAll(data.folder().pictureListFile(), "P1.bmp\r\n");
    BackgroundRotation rotation(data.folder().pictureListFile());
    rotation.LoadBGPicList(false);
    EXPECT_EQ(rotation.BGPicIndex(), 0);
    EXPECT_EQ(rotation.nextIndex(0), 0);
    EXPECT_EQ(rotation.visitingOrder(), QList<int>{0});
}

// A name counts only when it is a plain file name: spaces, non-ASCII letters and inner double dots
// pass, while empty, ".", "..", either separator, a drive path or a tab are refused.
TEST(PictureList, OnlyPlainFileNamesNameAPicture)
{
    struct Case
    {
        const char *name;
        bool names;
    };
    const Case cases[] = {
        {"A1.bmp", true},
        {"我的照片 (2).bmp", true},
        {"a..b.bmp", true},
        {"..", false},
        {".", false},
        {"", false},
        {"../secret.bmp", false},
        {"/etc/passwd", false},
        {"sub/x.bmp", false},
        {"..\\x.bmp", false},
        {"C:\\pictures\\x.bmp", false},
        {"tab\tname.bmp", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(picturelist::namesPicture(QString::fromUtf8(c.name)), c.names) << c.name;
}
