/*
 * Tests the start-up steps on throw-away folders: reading the lock switch from the third line of
 * the login file, seeding a new data folder while leaving an existing one untouched, moving Qt's
 * own settings into a portable DB3, the file mode of the single-instance lock, and bringing back a
 * missing database from a daily backup or empty. Each test makes its own QTemporaryDir, so no test
 * sees another's files. Questions to the user are answered through the testdialogs hooks, and the
 * hook is cleared again at the end.
 */
#include "app/StartUp.h"
#include "app/SingleInstance.h"
#include "lock/LoginFile.h"
#include "store/Backup.h"
#include "store/TDM.h"
#include "support/TextFile.h"
#include "tests/helpers/TestDialogs.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qelvio::app;
using namespace qelvio::lock;
using namespace qelvio::store;

TEST(StartUp, OnlyTheExactMinusOneLocks)
{
    // Only a third line that is exactly "-1" locks; surrounding spaces, "True", "0" and an empty
    // line all leave the program unlocked, but every case still reads as a value, not an error.
    const struct
    {
        const char *line;
        bool locks;
    } cases[] = {{"-1", true}, {" -1", false}, {"-1 ", false}, {"True", false}, {"0", false}, {"", false}};
    QTemporaryDir dir;
    const QString file = dir.filePath("loginstr.db");
    for (const auto &c : cases) {
        ASSERT_TRUE(qelvio::support::writeTextLines(file, {"ZKTQM4803176", "ZKTQM4803176", c.line}));
        // A null error pointer is allowed when the caller needs no message.
        const auto locked = loginfile::readLockSwitch(file, nullptr);
        ASSERT_TRUE(locked.has_value()) << c.line;
        EXPECT_EQ(*locked, c.locks) << '"' << c.line << '"';
    }
}

TEST(StartUp, MissingOrShortLockFileIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("loginstr.db");
    QString error;
    // With no file at all, no value is returned, and the message names the file.
    EXPECT_FALSE(loginfile::readLockSwitch(file, &error).has_value());
    EXPECT_TRUE(error.contains("loginstr.db"));

    // Two lines are too few: without the third, the switch is an error too.
    ASSERT_TRUE(qelvio::support::writeTextLines(file, {"ZKTQM4803176", "ZKTQM4803176"}));
    // Cleared so the second check sees only the message of the short file.
    error.clear();
    EXPECT_FALSE(loginfile::readLockSwitch(file, &error).has_value());
    EXPECT_TRUE(error.contains("loginstr.db"));
}

TEST(StartUp, AnExistingLockFileIsNeverOverwritten)
{
    QTemporaryDir dir;
    const qelvio::support::DataFolder folder(dir.path());
    QDir().mkpath(folder.db3());
    // A lock file with its lock on, which the preparation must leave word for word.
    ASSERT_TRUE(qelvio::support::writeTextLines(folder.loginFile(), {"pw", "pw", "-1"}));
    ASSERT_TRUE(startup::prepareDataFolder(folder, nullptr));
    EXPECT_EQ(*qelvio::support::readTextLines(folder.loginFile()), QStringList({"pw", "pw", "-1"}));
}

TEST(StartUp, NewInstallationGetsLockFileAndDefaultPictureButAnOldOneIsLeftAlone)
{
    QTemporaryDir dir;
    const qelvio::support::DataFolder folder(dir.path());
    // An empty folder is a new installation: it gets the default login lines with the switch off
    // and the picture A1.bmp.
    ASSERT_TRUE(startup::prepareDataFolder(folder, nullptr));
    EXPECT_EQ(loginfile::readLockSwitch(folder.loginFile(), nullptr), std::optional<bool>(false));
    EXPECT_TRUE(QFile::exists(folder.pictureFolder() + "/A1.bmp"));

    EXPECT_EQ(*qelvio::support::readTextLines(folder.loginFile()),
              QStringList({"ZKTQM4803176", "ZKTQM4803176", "0"}));
    // DB3 is made unreadable to group and others.
    EXPECT_EQ(QFileInfo(folder.db3()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());

    // A DB3 that holds files is not new: a removed lock file is not silently recreated.
    QFile::remove(folder.loginFile());
    // Opening for writing creates an empty form.ini; any file in DB3 makes it an old folder.
    QFile(folder.db3() + "/form.ini").open(QIODevice::WriteOnly);
    ASSERT_TRUE(startup::prepareDataFolder(folder, nullptr));
    EXPECT_FALSE(QFile::exists(folder.loginFile()));
}

// What Qt remembers for itself goes into a portable DB3, and to the usual place in a
// per-user install.
TEST(StartUp, APortableRunKeepsQtsOwnSettingsInItsFolder)
{
    QTemporaryDir program;
    const QString home = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // A data folder that is not the program folder's DB3 leaves Qt's settings path where it was.
    startup::keepQtSettingsInPortableFolder(qelvio::support::DataFolder(program.filePath("elsewhere")),
                                            program.path());
    EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), home);

    QDir(program.path()).mkdir(QStringLiteral("DB3"));
    // resolve finds the DB3 beside the program, so this run counts as portable.
    const qelvio::support::DataFolder portable = qelvio::support::DataFolder::resolve(program.path());
    startup::keepQtSettingsInPortableFolder(portable, program.path());
    const QString kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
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
    // claim creates .qelvio.lock in the data folder; its permission bits must be exactly 0600.
    ASSERT_EQ(instance.claim(), SingleInstance::Outcome::Claimed);
    struct stat status
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(data.filePath(".qelvio.lock")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A seeded folder whose database has gone gets it back: from the newest sound copy when
// the user wants it, else empty; nothing standing under the name is replaced.
TEST(StartUp, AMissingDatabaseIsRestoredFromTheNewestCopyOrMadeAnew)
{
    QTemporaryDir dir;
    const qelvio::support::DataFolder folder(dir.path());
    QString error;
    // The first start's preparation also makes the database, so the later removals have something
    // to take away.
    ASSERT_TRUE(startup::prepareDataFolder(folder, &error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo::exists(folder.databaseFile())) << "made with the first start's seeds";
    {
        // The store is destroyed at the closing brace, before the database file is removed below.
        TDM store(folder.databaseFile());
        store.saveMemoLine(1, QStringLiteral("备份里的"));
        ASSERT_EQ(
            makeDailyBackup(store, folder.db3() + QStringLiteral("/backup"), QDate(2026, 12, 1)).outcome,
            BackupResult::Outcome::Made);
    }
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Each question's text is recorded and answered with the current value of `answer`, so
    // changing `answer` later changes the reply.
    testdialogs::answers().onMessage = [&](const qelvio::widgets::Message &message) {
        asked << message.text;
        return answer;
    };

    QFile::remove(folder.databaseFile());
    ASSERT_TRUE(startup::ensureDatabase(folder, &error)) << error.toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("CalendarD-2026-12-01.db"))) << asked[0].toStdString();
    EXPECT_EQ(TDM(folder.databaseFile()).loadMemo()[0], QStringLiteral("备份里的"));

    // Answered No: an empty database is made and the backup is kept.
    answer = QMessageBox::No;
    QFile::remove(folder.databaseFile());
    ASSERT_TRUE(startup::ensureDatabase(folder, &error));
    EXPECT_TRUE(TDM(folder.databaseFile()).loadMemo()[0].isEmpty()) << "declined: an empty notebook";
    EXPECT_TRUE(QFileInfo::exists(folder.db3() + QStringLiteral("/backup/CalendarD-2026-12-01.db")));

    // With no backup folder there is nothing to offer, so no question is asked.
    QDir(folder.db3() + QStringLiteral("/backup")).removeRecursively();
    QFile::remove(folder.databaseFile());
    asked.clear();
    ASSERT_TRUE(startup::ensureDatabase(folder, &error));
    EXPECT_TRUE(asked.isEmpty()) << "no copy: made anew without asking";
    EXPECT_TRUE(TDM(folder.databaseFile()).isOpen());

    QFile::remove(folder.databaseFile());
    // A symbolic link to a missing file stands under the name; ensureDatabase still succeeds and
    // keeps the link as it is.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.db"), folder.databaseFile()));
    ASSERT_TRUE(startup::ensureDatabase(folder, &error));
    EXPECT_TRUE(QFileInfo(folder.databaseFile()).isSymLink()) << "what stands there is left alone";
    // Cleared so later tests do not get these answers.
    testdialogs::answers().onMessage = {};
}
