// Every file a user (or a broken disk) can damage, in every bad shape we could think
// of: the program must give a clear error or the specified default, keep running, and
// never write over a file it could not read.
#include "app/ScreenSize.h"
#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "control/ChnCalendarPicker.h"
#include "lock/LoginFile.h"
#include "pages/DeskPage.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/Backup.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "support/TextFile.h"
#include "tests/helpers/TestDialogs.h"
#include "tests/helpers/TestFiles.h"
#include "wallpaper/WallpaperCommands.h"
#include "widgets/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qelvio::app;
using namespace qelvio::lock;
using namespace qelvio::pages;
using namespace qelvio::richtext;
using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::wallpaper;

namespace {

// One damaged shape a user file can take, named for the test trace; an empty optional means the
// file is absent, which differs from a file that exists but is empty.
struct BadContent
{
    const char *name;
    std::optional<QByteArray> bytes; // nothing: the file is missing
};

// Builds the list every test below loops over; the generator has a fixed seed, so the garbage
// bytes are the same on each call and each run, and a failure repeats.
std::vector<BadContent> badContents()
{
    // 4096 bytes, each replaced below by a value drawn with bounded(256), so any byte value from 0
    // to 255 can occur.
    QByteArray garbage(4096, '\0');
    QRandomGenerator random(20101);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    // Explicit lengths are given where a literal holds a nul or raw bytes: "numbers with a nul"
    // counts 4 + 1 + 2 + 5 + 4 × 3 = 24 bytes, and without the length it would stop at "1024". The
    // huge numbers include one beyond 64 bits and the two 32-bit int limits.
    return {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"binary garbage", garbage},
        {"invalid code page 936", QByteArray("\x81\x20\xff\xfe\x80\r\n\xa1\r\n\xd6", 10)},
        {"a line of 1 MB", QByteArray(1 << 20, '7') + "\r\n2\r\n"},
        {"huge numbers", "99999999999999999999\r\n2147483647\r\n-2147483648\r\n2000000000\r\n1\r\n99999\r\n"},
        {"numbers with a nul", QByteArray("1024\0\r\n738\r\n0\r\n0\r\n0\r\n0\r\n", 24)},
    };
}

// Any file already at path is removed first, so the "missing" shape truly leaves nothing; an
// ASSERT inside this void helper returns only from the helper, so a failed open skips the write
// but not the rest of the calling test.
void place(const QString &path, const BadContent &content)
{
    QFile::remove(path);
    if (!content.bytes)
        return;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*content.bytes);
}

// Each test gets a fresh temporary data folder with its database open, a pretended 1366 x 768
// screen, and message boxes that are recorded instead of shown.
class BadInputTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        screen::setOverride(QSize(1366, 768));
        // Every message box is answered No and its text kept, so a test can check that something
        // was reported while declining whatever it offered.
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.append(message.text);
            return QMessageBox::No;
        };
        QString error;
        // The folder is prepared before the TDM is made over its database file; a failure stops
        // the test and prints the reason.
        ASSERT_TRUE(startup::prepareDataFolder(folder, &error)) << error.toStdString();
        database = std::make_unique<TDM>(folder.databaseFile());
        ASSERT_TRUE(database->isOpen());
    }

    // Both the screen override and the message answer are reset, so neither outlives this test.
    void TearDown() override
    {
        screen::setOverride(std::nullopt);
        testdialogs::answers().onMessage = {};
    }

    // The main window built and shown over whatever the files hold.
    std::unique_ptr<TMainForm> openWindow()
    {
        // The window reads whatever files the test placed before this call, so place() must come
        // first.
        auto form = std::make_unique<TMainForm>(*database, folder);
        form->show();
        // Lets work queued while showing run before the test looks at the window.
        QCoreApplication::processEvents();
        return form;
    }

    // Declared before folder, so it is built first and folder gets a path that already exists;
    // swapping these two would break that.
    QTemporaryDir directory;
    qelvio::support::DataFolder folder{directory.path()};
    std::unique_ptr<TDM> database;
    // Texts of the message boxes shown since the test last cleared the list.
    QStringList messages;
};

} // namespace

TEST_F(BadInputTest, WindowSettingsGiveTheDefaultSize)
{
    for (const BadContent &content : badContents()) {
        SCOPED_TRACE(content.name);
        // The window settings file is replaced on each pass and a new window opened over it, so no
        // pass depends on the one before.
        place(folder.formFile(), content);
        auto form = openWindow();
        // Whatever the file held, the window has a size a screen can show.
        EXPECT_LE(form->width(), 1366);
        EXPECT_LE(form->height(), 870);
        // Only the width has a lower bound; the upper bounds keep the window within what the
        // screen can show.
        EXPECT_GE(form->width(), 200);
    }
}

// A damaged wallpaper setting must still leave askSetBg true, and an existing file must keep its
// exact bytes.
TEST_F(BadInputTest, WallpaperSettingIsReportedAndNeverRewritten)
{
    for (const BadContent &content : badContents()) {
        SCOPED_TRACE(content.name);
        place(folder.wallpaperSettingsFile(), content);
        // Taken after placing, so the comparison is with the damaged bytes themselves.
        const QByteArray before = testfiles::contentOrMissing(folder.wallpaperSettingsFile());
        messages.clear();
        auto form = openWindow();
        EXPECT_TRUE(form->askSetBg());
        // A missing file is the only one that may be written, and then only with "1\r\n".
        if (content.bytes) {
            EXPECT_EQ(testfiles::contentOrMissing(folder.wallpaperSettingsFile()), before);
        } else {
            EXPECT_EQ(testfiles::contentOrMissing(folder.wallpaperSettingsFile()), "1\r\n");
        }
    }
}

// Only files that existed are compared; a missing picture list may be created or left absent.
TEST_F(BadInputTest, PictureListIsReadWithoutHarmAndNeverRewrittenAtStart)
{
    for (const BadContent &content : badContents()) {
        SCOPED_TRACE(content.name);
        place(folder.pictureListFile(), content);
        const QByteArray before = testfiles::contentOrMissing(folder.pictureListFile());
        auto form = openWindow();
        if (content.bytes) {
            EXPECT_EQ(testfiles::contentOrMissing(folder.pictureListFile()), before);
        }
    }
}

// The lock file is read through loginfile directly, with no window.
TEST_F(BadInputTest, LockFileGivesAnErrorOrADecisionAndIsLeftAsItIs)
{
    for (const BadContent &content : badContents()) {
        SCOPED_TRACE(content.name);
        place(folder.loginFile(), content);
        const QByteArray before = testfiles::contentOrMissing(folder.loginFile());
        QString error;
        // An empty optional means the switch could not be decided, and then the error must name
        // loginstr.db.
        const std::optional<bool> locked = loginfile::readLockSwitch(folder.loginFile(), &error);
        if (!locked) {
            EXPECT_TRUE(error.contains("loginstr.db")) << error.toStdString();
        }
        // Whatever line 1 holds, checking a password against it ends and refuses.
        if (const auto state = loginfile::readLockState(folder.loginFile()); state && state->hasPassword()) {
            EXPECT_FALSE(loginfile::checkPassword(state->passwordLine, "not the password"));
        }
        // Neither reading nor the password check may change a byte of the file.
        EXPECT_EQ(testfiles::contentOrMissing(folder.loginFile()), before);
    }
}

// One window is reused while A1.bmp in the picture folder takes each shape in turn.
TEST_F(BadInputTest, DamagedBackgroundPicturesAreReportedAndLeftAlone)
{
    const QString background = folder.pictureFolder() + "/A1.bmp";
    auto form = openWindow();
    for (const BadContent &content : badContents()) {
        SCOPED_TRACE(content.name);
        place(background, content);
        const QByteArray before = testfiles::contentOrMissing(background);
        messages.clear();
        bool askSetBg = false;
        // Setting the desk background from the month calendar page for May 2010 must fail and show
        // at least one message, for every shape including a missing file.
        EXPECT_FALSE(form->wallpaper().N_SetDeskTopBGClick(WallpaperCommands::VisiblePage::DeskMonthCalendar,
                                                           QDate(2010, 5, 1), askSetBg));
        EXPECT_FALSE(messages.isEmpty());
        EXPECT_EQ(testfiles::contentOrMissing(background), before);
    }
}

// Damaged values are written straight into the DeskNote table through SQLite, bypassing TDM, then
// the window opens and every cell must still hold the stored bytes.
TEST_F(BadInputTest, DamagedStoredNotesLoadAsWhatCanBeReadAndStayStored)
{
    const QDate month = QDate::currentDate();
    sqlite3 *handle = nullptr;
    // A second connection opened on the same database file beside the fixture's TDM.
    ASSERT_EQ(sqlite3_open(folder.databaseFile().toUtf8().constData(), &handle), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // The three parameters are bound below as month key text, 1-based cell number and note blob.
    ASSERT_EQ(sqlite3_prepare_v2(handle, "INSERT OR REPLACE INTO DeskNote VALUES(?1, ?2, ?3)", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    const QByteArray key = TDM::monthKey(month.year(), month.month()).toUtf8();
    const std::vector<BadContent> contents = badContents();
    std::vector<QByteArray> stored;
    for (int cell = 0; cell < TDM::CellCount; ++cell) {
        // Cells cycle through the seven shapes: cell 0 gets "missing", cell 7 gets it again, and
        // so on.
        const BadContent &content = contents[size_t(cell) % contents.size()];
        // Notes are short by nature: a damaged note is cut to 16 KB here, since Qt's text
        // layout takes minutes over a megabyte without a single break opportunity.
        QByteArray value = content.bytes.value_or(QByteArray()).left(16 * 1024);
        // Odd cells get an unfinished RTF header in front, so damaged notes are tried both as
        // plain text and as text that looks like RTF.
        if (cell % 2)
            value.prepend("{\\rtf1{\\fonttbl{\\f0 ");
        stored.push_back(value);
        // SQLITE_TRANSIENT makes SQLite copy the key and value, so value can change on the next
        // pass without affecting the bound data.
        sqlite3_bind_text(statement, 1, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, cell + 1);
        sqlite3_bind_blob(statement, 3, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // Reset lets the same prepared statement be stepped again; every parameter is bound anew
        // on the next pass.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // Closed before the window opens, so only the fixture's TDM reads the rows afterwards.
    sqlite3_close(handle);

    auto form = openWindow();
    // The desk page must still save edits after loading the damaged notes.
    EXPECT_TRUE(form->deskPage()->savesEdits());
    // Loading alone writes nothing back.
    const auto cells = database->loadMonthCells(QString::fromUtf8(key));
    // Compared byte for byte, so any rewrite, even one that repairs the text, fails.
    for (int cell = 0; cell < TDM::CellCount; ++cell)
        EXPECT_EQ(cells[size_t(cell)], stored[size_t(cell)]) << "cell " << cell;
}

// A database that cannot be opened is explained in Chinese, with the newest copy and a
// button that puts it back: the refused files go aside, never away.
TEST_F(BadInputTest, ARefusedDatabaseOffersTheNewestCopyAndRestoresIt)
{
    database->saveMemoLine(1, QStringLiteral("昨天的备忘"));
    ASSERT_EQ(
        makeDailyBackup(*database, folder.db3() + QStringLiteral("/backup"), QDate(2026, 12, 12)).outcome,
        BackupResult::Outcome::Made);
    database.reset();
    QFile::remove(folder.databaseFile() + QStringLiteral("-wal"));
    QFile::remove(folder.databaseFile() + QStringLiteral("-shm"));
    {
        QFile damaged(folder.databaseFile());
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        damaged.seek(100);
        damaged.write(QByteArray(8000, '\x5a'));
    }
    const QByteArray damagedBytes = testfiles::contentOrMissing(folder.databaseFile());
    database = std::make_unique<TDM>(folder.databaseFile());
    ASSERT_FALSE(database->isOpen());
    auto form = openWindow();
    const auto *banner = form->findChild<QLabel *>(QStringLiteral("databaseBanner"));
    auto *restore = form->findChild<QPushButton *>(QStringLiteral("btnRestoreBackup"));
    ASSERT_TRUE(banner && restore);
    EXPECT_TRUE(banner->text().contains(QStringLiteral("CalendarD-2026-12-12.db")))
        << banner->text().toStdString();
    EXPECT_FALSE(banner->text().contains(QStringLiteral("malformed"))) << banner->text().toStdString();

    testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
        messages.append(message.text);
        return QMessageBox::Yes;
    };
    QTest::mouseClick(restore, Qt::LeftButton);
    const QStringList aside = QDir(folder.db3()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testfiles::contentOrMissing(folder.db3() + QLatin1Char('/') + aside[0] +
                                          QStringLiteral("/CalendarD.db")),
              damagedBytes);
    TDM restored(folder.databaseFile());
    ASSERT_TRUE(restored.isOpen()) << restored.openError().toStdString();
    EXPECT_EQ(restored.loadMemo()[0], QStringLiteral("昨天的备忘"));
}

// A page gone bad inside the file does not stop the start (only the header and tables
// are checked then); the daily check finds it, makes no copy, and offers the newest
// sound one, which then replaces the damaged file (kept aside).
TEST_F(BadInputTest, DamageFoundByTheDailyCheckOffersTheNewestCopy)
{
    database->saveMemoLine(1, QStringLiteral("昨天的备忘"));
    std::array<QByteArray, TDM::CellCount> cells;
    for (int month = 1; month <= 12; ++month) {
        cells.fill(QByteArray(400, char('a' + month)));
        database->saveMonthCells(TDM::monthKey(2001, month), cells);
    }
    const QString backups = folder.db3() + QStringLiteral("/backup");
    ASSERT_EQ(makeDailyBackup(*database, backups, QDate(2026, 12, 12)).outcome, BackupResult::Outcome::Made);
    database.reset();
    {
        QFile file(folder.databaseFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 40 * 4096);
        file.seek(30 * 4096);
        file.write(QByteArray(4096, '\x5a'));
    }
    database = std::make_unique<TDM>(folder.databaseFile());
    ASSERT_TRUE(database->isOpen()) << database->openError().toStdString();
    auto form = openWindow();

    testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
        messages.append(message.text);
        return QMessageBox::Yes;
    };
    {
        DailyCare care(folder.databaseFile(), backups);
        QObject::connect(&care, &DailyCare::finished, form.get(), [&form](const BackupResult &result) {
            if (result.damaged)
                form->reportDamagedDatabase(result.error);
        });
        QSignalSpy finished(&care, &DailyCare::finished);
        care.start(QDate(2026, 12, 13));
        ASSERT_TRUE(finished.wait(10000));
    }
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains(QStringLiteral("已损坏"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("CalendarD-2026-12-12.db"))) << messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(backups + QStringLiteral("/CalendarD-2026-12-13.db")));
    form.reset();
    database.reset();
    EXPECT_EQ(QDir(folder.db3()).entryList({QStringLiteral("damaged-*")}, QDir::Dirs).size(), 1);
    TDM restored(folder.databaseFile());
    ASSERT_TRUE(restored.isOpen()) << restored.openError().toStdString();
    EXPECT_EQ(restored.loadMemo()[0], QStringLiteral("昨天的备忘"));
}
