/*
 * Checks the start-up helpers against temporary folders. The lock decision is read from the third
 * line of the login file, and only an exact "-1" locks. prepareDataFolder fills only a new data
 * folder. keepQtSettingsInPortableFolder moves Qt's user-scope settings path into a portable DB3.
 * The single-instance lock file is made owner-only. The portable test changes QSettings paths for
 * the whole process, so it puts the default back before it ends.
 */
#include "SingleInstance.h"
#include "StartUp.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(StartUp, OnlyTheExactMinusOneLocks)
{
    const struct
    {
        const char *line;
        // Whether readLockDecision must report this third line as locking.
        bool locks;
    } cases[] = {{"-1", true}, {" -1", false}, {"-1 ", false}, {"True", false}, {"0", false}, {"", false}};
    QTemporaryDir dir;
    const QString file = dir.filePath("loginstr.db");
    for (const auto &c : cases) {
        // Each pass overwrites the file; the first two lines are filler, and the third is the
        // decision under test.
        ASSERT_TRUE(qelvio::writeTextLines(file, {"ZKTQM4803176", "ZKTQM4803176", c.line}));
        const auto locked = startup::readLockDecision(file, nullptr);
        // A present third line, even an empty one, must give a value; only a missing line or file
        // gives none.
        ASSERT_TRUE(locked.has_value()) << c.line;
        EXPECT_EQ(*locked, c.locks) << '"' << c.line << '"';
    }
}

TEST(StartUp, MissingOrShortLockFileIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("loginstr.db");
    QString error;
    // With no file at all there is no decision, and the error text names the file.
    EXPECT_FALSE(startup::readLockDecision(file, &error).has_value());
    EXPECT_TRUE(error.contains("loginstr.db"));

    // Two lines only: a missing decision line fails the same way a missing file does.
    ASSERT_TRUE(qelvio::writeTextLines(file, {"ZKTQM4803176", "ZKTQM4803176"}));
    // Cleared so the next check cannot pass on the first message.
    error.clear();
    EXPECT_FALSE(startup::readLockDecision(file, &error).has_value());
    EXPECT_TRUE(error.contains("loginstr.db"));
}

TEST(StartUp, NewInstallationGetsLockFileAndDefaultPictureButAnOldOneIsLeftAlone)
{
    QTemporaryDir dir;
    const qelvio::DataFolder folder(dir.path());
    // A fresh temporary folder counts as new, so it gets a lock file that reads as not locked and
    // the default A1.bmp picture.
    ASSERT_TRUE(startup::prepareDataFolder(folder, nullptr));
    EXPECT_EQ(startup::readLockDecision(folder.loginFile(), nullptr), std::optional<bool>(false));
    EXPECT_TRUE(QFile::exists(folder.pictureFolder() + "/A1.bmp"));

    // A DB3 that holds files is not new: a removed lock file is not silently recreated.
    QFile::remove(folder.loginFile());
    // An empty form.ini is enough to make DB3 non-empty, which marks the folder as an existing
    // installation.
    QFile(folder.db3() + "/form.ini").open(QIODevice::WriteOnly);
    ASSERT_TRUE(startup::prepareDataFolder(folder, nullptr));
    EXPECT_FALSE(QFile::exists(folder.loginFile()));
}

// What Qt remembers for itself goes into a portable DB3, and to the usual place in a
// per-user install.
TEST(StartUp, APortableRunKeepsQtsOwnSettingsInItsFolder)
{
    QTemporaryDir program;
    // The default user-scope path, taken before anything changes it, is both the expected value
    // and what gets restored.
    const QString home = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // A data folder other than the program's own DB3 leaves the settings path where it was.
    startup::keepQtSettingsInPortableFolder(qelvio::DataFolder(program.filePath("elsewhere")),
                                            program.path());
    EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), home);

    QDir(program.path()).mkdir(QStringLiteral("DB3"));
    // Once the program folder holds DB3, resolve picks it as the portable data folder.
    const qelvio::DataFolder portable = qelvio::DataFolder::resolve(program.path());
    startup::keepQtSettingsInPortableFolder(portable, program.path());
    const QString kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // The trailing slash keeps a sibling folder whose name only begins with DB3 from passing.
    EXPECT_TRUE(kept.startsWith(portable.db3() + QLatin1Char('/'))) << kept.toStdString();
    // Back to the default for the tests that follow.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QFileInfo(home).path());
}

// The single-instance lock lies in the data folder, private like the other files there.
TEST(StartUp, TheInstanceLockIsReadableByTheUserOnly)
{
    QTemporaryDir data;
    SingleInstance instance(data.path());
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::Claimed);
    struct stat status
    {
    };
    // The lock lands in the folder given to SingleInstance, under the name .qelvio.lock.
    ASSERT_EQ(stat(QFile::encodeName(data.filePath(".qelvio.lock")).constData(), &status), 0);
    // Masking keeps only the permission bits; 0600 means read and write for the owner and nothing
    // for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
