// The settings files read and written without a window: what counts as unreadable,
// what stands in for it, and that a file that could not be read is never rewritten.
#include "support/Settings.h"
#include "support/DataFolder.h"
#include "support/TextFile.h"
#include "tests/helpers/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qelvio::support;

using namespace qelvio;

namespace {

// Each test gets its own temporary data folder with the DB3 folder already made, because the
// settings files are read and written inside it. Members are built in declaration order: folder
// needs the directory's path and settings needs folder, so reordering them would hand a
// constructor an object not yet built.
class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder.db3())); }

    QTemporaryDir directory;
    DataFolder folder{directory.path()};
    Settings settings{folder};
};

} // namespace

TEST_F(SettingsTest, WindowLinesOrTheCentredDefaultWrittenBack)
{
    // 171 equals (1366 − 1024) / 2, so the 1024-wide default sits centred across this screen's
    // width.
    const WindowSettings fallback = WindowSettings::centred(QSize(1366, 768), 40);
    EXPECT_EQ(fallback.left, 171);
    EXPECT_EQ(fallback.top, -5);
    const struct
    {
        const char *name;
        QByteArray file;
        int width, height, left, top;
        bool fullWidth;
        int fontSize;
    } cases[] = {
        {"six good lines", "800\r\n600\r\n10\r\n-20\r\n1\r\n3\r\n", 800, 600, 10, -20, true, 3},
        {"no font size line", "800\r\n600\r\n10\r\n20\r\n0\r\n", 800, 600, 10, 20, false, 0},
        {"font size outside the list", "800\r\n600\r\n10\r\n20\r\n0\r\n5\r\n", 800, 600, 10, 20, false, 0},
        {"too short", "800\r\n600\r\n10\r\n", 1024, 738, 171, -5, false, 0},
        {"not a number", "800\r\nwide\r\n10\r\n20\r\n0\r\n", 1024, 738, 171, -5, false, 0},
        {"wider than any screen", "99999\r\n600\r\n10\r\n20\r\n0\r\n", 1024, 738, 171, -5, false, 0},
        {"smaller than a window", "199\r\n600\r\n10\r\n20\r\n0\r\n", 1024, 738, 171, -5, false, 0},
        {"placed far away", "800\r\n600\r\n10\r\n-16385\r\n0\r\n", 1024, 738, 171, -5, false, 0},
    };
    // A file that is too short, holds a word, is 199 wide or 99999 wide, or has a top of −16385 is
    // replaced by the fallback. A missing or out-of-list font size line only zeroes that field and
    // keeps the other five.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::writeAll(folder.formFile(), c.file);
        const WindowSettings window = settings.readWindow(fallback);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        EXPECT_EQ(window.left, c.left);
        EXPECT_EQ(window.top, c.top);
        EXPECT_EQ(window.fullWidth, c.fullWidth);
        EXPECT_EQ(window.fontSizeIndex, c.fontSize);
        // Only the fallback cases have width 1024. An unusable file is rewritten with the
        // fallback's six lines. A usable one stays byte for byte, even when its font size line is
        // missing or out of range.
        if (c.width == WindowSettings::DefaultWidth)
            EXPECT_EQ(*readTextLines(folder.formFile()), QStringList({"1024", "738", "171", "-5", "0", "0"}));
        else
            EXPECT_EQ(testfiles::readAll(folder.formFile()), c.file) << "a usable file is left as it is";
    }
}

TEST_F(SettingsTest, AskingBeforeTheWallpaperChanges)
{
    QString error;
    // With no file the answer is yes and no error is set.
    EXPECT_TRUE(settings.readAskBeforeWallpaper(&error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(testfiles::readAll(folder.wallpaperSettingsFile()), "1\r\n") << "a missing file is made";

    ASSERT_TRUE(settings.writeAskBeforeWallpaper(false));
    EXPECT_FALSE(settings.readAskBeforeWallpaper(&error));

    // An unreadable value falls back to asking, names the file in the error and leaves the bad
    // file untouched.
    testfiles::writeAll(folder.wallpaperSettingsFile(), "no\r\n");
    EXPECT_TRUE(settings.readAskBeforeWallpaper(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("configSetBg.ini"))) << error.toStdString();
    EXPECT_EQ(testfiles::readAll(folder.wallpaperSettingsFile()), "no\r\n");
}

TEST_F(SettingsTest, FeedbackGoesToAnAcceptedLinkOnly)
{
    const QString file = folder.db3() + QStringLiteral("/feedback.ini");
    EXPECT_EQ(settings.feedbackAddress(), Settings::defaultFeedbackAddress());
    // Only web and mail links are taken, once the surrounding spaces are trimmed. Other schemes
    // and an empty line fall back to the default address, as a missing file does.
    const std::pair<const char *, bool> lines[] = {
        {"https://example.org/feedback", true},
        {" mailto:me@example.org ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto &[line, accepted] : lines) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(writeTextLines(file, {QString::fromUtf8(line)}));
        const QUrl address = settings.feedbackAddress();
        if (accepted)
            EXPECT_EQ(address, QUrl(QString::fromUtf8(line).trimmed()));
        else
            EXPECT_EQ(address, Settings::defaultFeedbackAddress());
    }
}

TEST_F(SettingsTest, TheSyncFolderIsTheFirstLineOfSyncIniOrOff)
{
    const QString file = folder.db3() + QStringLiteral("/sync.ini");
    EXPECT_EQ(settings.readSyncFolder(), QString()); // no file: off
    // The first line is read as UTF-8 whatever its line end, and later lines are ignored. An empty
    // line or an empty file means off, without an error.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString folder;
    } cases[] = {
        {"a path", "/home/用户/同步\n", QStringLiteral("/home/用户/同步")},
        {"CR LF and a second line", "/srv/notes\r\nignored\r\n", QStringLiteral("/srv/notes")},
        {"an empty line", "\n", QString()},
        {"an empty file", "", QString()},
    };
    for (const auto &entry : cases) {
        testfiles::writeAll(file, entry.bytes);
        QString error;
        EXPECT_EQ(settings.readSyncFolder(&error), entry.folder) << entry.name;
        EXPECT_TRUE(error.isEmpty()) << entry.name;
    }
    // Bytes that are not UTF-8 give off together with a message, so an unreadable file is told
    // apart from an empty one.
    testfiles::writeAll(file, "\xff\xfe/not utf-8\n");
    QString error;
    EXPECT_EQ(settings.readSyncFolder(&error), QString());
    EXPECT_FALSE(error.isEmpty());

    // Unlike the CR LF files above, the sync folder is written as UTF-8 with a bare LF. Writing an
    // empty path turns syncing off again.
    ASSERT_TRUE(settings.writeSyncFolder(QStringLiteral("/home/用户/日历")));
    EXPECT_EQ(testfiles::readAll(file), QStringLiteral("/home/用户/日历\n").toUtf8());
    EXPECT_EQ(settings.readSyncFolder(), QStringLiteral("/home/用户/日历"));
    ASSERT_TRUE(settings.writeSyncFolder(QString()));
    EXPECT_EQ(settings.readSyncFolder(), QString());
}
