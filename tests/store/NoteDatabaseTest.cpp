// Loads and saves of every note page against real database files.
#include "store/NoteSchema.h"
#include "store/TDM.h"
#include "tests/store/RawDatabase.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace qelvio::store;

namespace {

// Each cell gets an RTF text naming the tag and its index, so a cell stored in the wrong place or
// left from another save compares unequal; cell 3 tagged "old" becomes {\rtf1\ansi\ansicpg936 old
// cell 3}.
std::array<QByteArray, TDM::CellCount> cellsTagged(const QByteArray &tag)
{
    std::array<QByteArray, TDM::CellCount> cells;
    for (int i = 0; i < TDM::CellCount; ++i)
        cells[i] = "{\\rtf1\\ansi\\ansicpg936 " + tag + " cell " + QByteArray::number(i) + "}";
    return cells;
}

// Month texts are numbered from 1, so index 0 reads "month 1".
std::array<QByteArray, TDM::MonthCount> monthsTagged(const QByteArray &tag)
{
    std::array<QByteArray, TDM::MonthCount> months;
    for (int i = 0; i < TDM::MonthCount; ++i)
        months[i] = "{\\rtf1 " + tag + " month " + QByteArray::number(i + 1) + "}";
    return months;
}

LineNotes linesTagged(const QString &tag)
{
    LineNotes notes;
    for (int i = 0; i < 42; ++i) {
        notes.texts[i] = QStringLiteral("%1 行 %2").arg(tag).arg(i + 1);
        notes.colours[i] = qint32(0x010203 * (i + 1)) ^ tag.size();
    }
    return notes;
}

// Gives each test a new temporary folder; databaseFile names the database inside it and
// folderEntries lists its files, hidden ones included, to catch leftovers.
class NoteDatabaseTest : public ::testing::Test
{
  protected:
    // Stops the test before any path is used if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString databaseFile() const { return m_folder.filePath(QStringLiteral("CalendarD.db")); }
    QStringList folderEntries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_folder;
};

TEST(NoteKeys, FollowTheFixedFormatInEveryLocale)
{
    struct Case
    {
        int year, month, day;
        const char *monthKey;
        const char *dayKey;
    };
    // Month keys are the year zero-padded to four digits followed by the unpadded month; day keys
    // pad nothing and join the parts with hyphens.
    const Case cases[] = {
        {2010, 5, 3, "20105", "2010-5-3"},    {2010, 12, 31, "201012", "2010-12-31"},
        {2011, 1, 1, "20111", "2011-1-1"},    {2011, 11, 30, "201111", "2011-11-30"},
        {2100, 12, 9, "210012", "2100-12-9"}, // years before 1000 are padded so they
        {201, 11, 2, "020111", "201-11-2"},   // never take the key of 2011-1
        {1, 1, 1, "00011", "1-1-1"},
    };
    // The current default locale is kept and put back at the end so later tests run under it.
    const QLocale previous;
    // Keys are built under Chinese, German and US English defaults; any locale-dependent number
    // formatting, such as group separators, would change them.
    for (const QLocale &locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const Case &c : cases) {
            EXPECT_EQ(TDM::monthKey(c.year, c.month), QLatin1String(c.monthKey));
            EXPECT_EQ(TDM::dayKey(c.year, c.month, c.day), QLatin1String(c.dayKey));
        }
    }
    QLocale::setDefault(previous);
}

TEST_F(NoteDatabaseTest, NewDatabaseHasTheSchemaAndTheMemoRow)
{
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_TRUE(store.openError().isEmpty());
    }
    RawDatabase raw(databaseFile());
    // A new file records NoteSchema::Version in user_version and uses write-ahead logging.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), NoteSchema::Version);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Creating the database also inserts the single memo row keyed bwl.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM beiwanglu WHERE memkey='bwl'")).toInt(), 1);
    // In LIKE the underscore matches any one character, so SearchIndex itself stays in the list
    // and only longer names beginning with it are left out.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema "
                                       "WHERE type='table' AND name NOT LIKE 'SearchIndex_%' ORDER BY name)"))
                  .toString(),
              QStringLiteral(
                  "Anniversary,AnniversaryReminder,DeskNote,LineNote,SearchIndex,SearchPending,SearchState,"
                  "SearchText,SyncState,TailiNew_day,YearNote,beiwanglu"));
    // An empty notebook's index is complete.
    EXPECT_FALSE(TDM(databaseFile()).searchIndexNeedsBuilding());
}

// Each save kind, run twice under one key: the second save replaces the first
// in the same rows (one per note), and the load gives the second.
TEST_F(NoteDatabaseTest, SavingTwiceUpdatesTheSameRow)
{
    struct Case
    {
        const char *name;
        QString rowCount; // SQL counting the rows of the key
        // The count one save makes for the key; for the desk page, 42 DeskNote rows plus one
        // TailiNew_day row give 43, and a second save that added rows would raise it.
        int rows;
        std::function<void(TDM &, const QByteArray &)> save;
        // True when the load returns exactly what save wrote for the same tag.
        std::function<bool(TDM &, const QByteArray &)> loadsAs;
    };
    // Stored as 20105 and 2010-5-12, the same literals the row-count SQL below uses.
    const QString month = TDM::monthKey(2010, 5);
    const QString day = TDM::dayKey(2010, 5, 12);
    const Case cases[] = {
        {"month cells", QStringLiteral("SELECT count(*) FROM DeskNote WHERE monthKey='20105'"), 42,
         [&](TDM &s, const QByteArray &t) { s.saveMonthCells(month, cellsTagged(t)); },
         [&](TDM &s, const QByteArray &t) { return s.loadMonthCells(month) == cellsTagged(t); }},
        {"day plan", QStringLiteral("SELECT count(*) FROM TailiNew_day WHERE daydate='2010-5-12'"), 1,
         [&](TDM &s, const QByteArray &t) { s.saveDayPlan(day, "{\\rtf1 plan " + t + "}"); },
         [&](TDM &s, const QByteArray &t) { return s.loadDayPlan(day) == "{\\rtf1 plan " + t + "}"; }},
        {"desk page",
         QStringLiteral("SELECT (SELECT count(*) FROM DeskNote WHERE monthKey='20105') + "
                        "(SELECT count(*) FROM TailiNew_day WHERE daydate='2010-5-12')"),
         43, [&](TDM &s, const QByteArray &t) { s.saveDeskPage(month, cellsTagged(t), day, "desk " + t); },
         [&](TDM &s, const QByteArray &t) {
             return s.loadMonthCells(month) == cellsTagged(t) && s.loadDayPlan(day) == "desk " + t;
         }},
        {"year notes (row created by the first save)",
         QStringLiteral("SELECT count(*) FROM YearNote WHERE year=2010"), 12,
         [](TDM &s, const QByteArray &t) { s.saveYearNotes(2010, monthsTagged(t)); },
         [](TDM &s, const QByteArray &t) { return s.loadYearNotes(2010) == monthsTagged(t); }},
        {"general notes",
         QStringLiteral("SELECT count(*) FROM LineNote WHERE sheet='general' AND key='20105'"), 42,
         [&](TDM &s, const QByteArray &t) { s.saveGeneralNotes(month, linesTagged(QString::fromUtf8(t))); },
         [&](TDM &s, const QByteArray &t) {
             return s.loadGeneralNotes(month) == linesTagged(QString::fromUtf8(t));
         }},
        {"calendar notes",
         QStringLiteral("SELECT count(*) FROM LineNote WHERE sheet='calendar' AND key='ihtt9646'"), 42,
         [](TDM &s, const QByteArray &t) { s.saveCalendarNotes(linesTagged(QString::fromUtf8(t))); },
         [](TDM &s, const QByteArray &t) {
             return s.loadCalendarNotes() == linesTagged(QString::fromUtf8(t));
         }},
        {"memo line", QStringLiteral("SELECT count(*) FROM beiwanglu WHERE memkey='bwl'"), 1,
         [](TDM &s, const QByteArray &t) { s.saveMemoLine(4, QString::fromUtf8(t)); },
         [](TDM &s, const QByteArray &t) { return s.loadMemo()[3] == QString::fromUtf8(t); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file; the previous case's store was destroyed at the end of
        // its iteration.
        QFile::remove(databaseFile());
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        c.save(store, "first");
        EXPECT_TRUE(c.loadsAs(store, "first"));
        c.save(store, "second");
        EXPECT_TRUE(c.loadsAs(store, "second"));
        // Counted through a separate connection after both saves.
        EXPECT_EQ(RawDatabase(databaseFile()).value(c.rowCount).toInt(), c.rows);
    }
}

TEST_F(NoteDatabaseTest, KeysWithoutRowsLoadEmpty)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    // Keys without rows load as default values: 42 empty cells, 12 empty months, empty line sets
    // and 11 empty memo lines, not errors.
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5)), (std::array<QByteArray, 42>{}));
    EXPECT_TRUE(store.loadDayPlan(TDM::dayKey(2010, 5, 3)).isEmpty());
    EXPECT_EQ(store.loadYearNotes(2010), (std::array<QByteArray, 12>{}));
    EXPECT_EQ(store.loadGeneralNotes(TDM::monthKey(2010, 5)), LineNotes{});
    EXPECT_EQ(store.loadCalendarNotes(), LineNotes{});
    EXPECT_EQ(store.loadMemo(), (std::array<QString, 11>{}));
}

TEST_F(NoteDatabaseTest, NeighbouringMonthsKeepTheirOwnNotes)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    // Keys made from these share digits, such as 201011 and 201111, or 20111 and 020111, and each
    // must still keep its own rows.
    const std::pair<int, int> months[] = {{2010, 12}, {2011, 1}, {2011, 11}, {201, 11}, {2010, 11}};
    // Cell 5 of the May 2010 grid is 30 April: typed there, it belongs to May.
    std::array<QByteArray, 42> may{};
    may[5] = "{\\rtf1 30 April, typed while May was shown}";
    // May is saved first, so any later save whose key reached May's rows would overwrite them and
    // fail the check below.
    store.saveMonthCells(TDM::monthKey(2010, 5), may);
    // Each grid is tagged with year * 100 + month, 201012 for December 2010, so no two grids
    // match.
    for (const auto &[year, month] : months)
        store.saveMonthCells(TDM::monthKey(year, month), cellsTagged(QByteArray::number(year * 100 + month)));

    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5)), may);
    // April stays empty: 30 April typed in May's grid is stored under May's key only.
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 4)), (std::array<QByteArray, 42>{}));
    for (const auto &[year, month] : months)
        EXPECT_EQ(store.loadMonthCells(TDM::monthKey(year, month)),
                  cellsTagged(QByteArray::number(year * 100 + month)))
            << year << "-" << month;
}

TEST_F(NoteDatabaseTest, CalendarNotesAreOneSetForAllMonths)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    store.saveGeneralNotes(TDM::monthKey(2010, 5), linesTagged(QStringLiteral("五月")));
    // The calendar set is saved between general saves of two different months; neither may change
    // it.
    store.saveCalendarNotes(linesTagged(QStringLiteral("日历")));
    store.saveGeneralNotes(TDM::monthKey(2010, 6), linesTagged(QStringLiteral("六月")));
    EXPECT_EQ(store.loadCalendarNotes(), linesTagged(QStringLiteral("日历")));
    RawDatabase raw(databaseFile());
    // Every calendar row shares one key, whichever months were saved around it.
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT group_concat(DISTINCT key) FROM LineNote WHERE sheet='calendar'"))
            .toString(),
        QStringLiteral("ihtt9646"));
}

TEST_F(NoteDatabaseTest, ColoursRoundTripIncludingSystemColours)
{
    // Nine values covering both ends of qint32 and several with the top bit set; line i takes
    // colours[i % 9].
    const qint32 colours[] = {
        0,          0x000000FF,         0x00FF0000,         0x00FFFFFF,
        0x7FFFFFFF, qint32(0x80000005), qint32(0x8000000F), std::numeric_limits<qint32>::min(),
        -1};
    LineNotes notes;
    for (int i = 0; i < 42; ++i) {
        notes.colours[i] = colours[i % std::size(colours)];
        notes.texts[i] = QString::number(i);
    }
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    store.saveGeneralNotes(TDM::monthKey(2010, 5), notes);
    store.saveCalendarNotes(notes);
    // Both sheets must return every value unchanged; row number 6 is index 5, whose colour is
    // colours[5], qint32(0x80000005), read back as -2147483643 below.
    EXPECT_EQ(store.loadGeneralNotes(TDM::monthKey(2010, 5)).colours, notes.colours);
    EXPECT_EQ(store.loadCalendarNotes().colours, notes.colours);
    // Stored as the signed 32-bit value, not as its unsigned reading.
    EXPECT_EQ(RawDatabase(databaseFile())
                  .value(QStringLiteral("SELECT colour FROM LineNote WHERE sheet='general' AND number=6"))
                  .toLongLong(),
              -2147483643LL);
}

TEST_F(NoteDatabaseTest, ChineseAndRtfBytesRoundTrip)
{
    // Includes characters outside the Basic Multilingual Plane, which QString holds as surrogate
    // pairs.
    const QString chinese = QStringLiteral("明天上午九点开会，带上𠀋文件 😀");
    // An RTF cell holds code page 936 bytes and escapes; kept as raw bytes.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0 "
        "\\'c4\\'e3\\'ba\\'c3\xc4\xe3\x00\xff}";
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    LineNotes notes;
    notes.texts[41] = chinese;
    store.saveGeneralNotes(TDM::monthKey(2010, 5), notes);
    store.saveMemoLine(11, chinese);
    std::array<QByteArray, 42> cells{};
    cells[41] = QByteArray(rtf.constData(), rtf.size());
    // The same bytes go to a month cell and to the day plan in one desk-page save.
    store.saveDeskPage(TDM::monthKey(2010, 5), cells, TDM::dayKey(2010, 5, 3), cells[41]);
    EXPECT_EQ(store.loadGeneralNotes(TDM::monthKey(2010, 5)).texts[41], chinese);
    EXPECT_EQ(store.loadMemo()[10], chinese);
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5))[41], cells[41]);
    EXPECT_EQ(store.loadDayPlan(TDM::dayKey(2010, 5, 3)), cells[41]);
}

TEST_F(NoteDatabaseTest, MemoLineGoesToItsOwnColumn)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    // Each call returns true because every line changes from empty to new text.
    for (int line = 1; line <= 11; ++line)
        EXPECT_TRUE(store.saveMemoLine(line, QStringLiteral("第%1条").arg(line)));
    const auto memo = store.loadMemo();
    RawDatabase raw(databaseFile());
    // Each line must land in the column edt1 to edt11 that matches its number.
    for (int line = 1; line <= 11; ++line) {
        EXPECT_EQ(memo[line - 1], QStringLiteral("第%1条").arg(line));
        EXPECT_EQ(
            raw.value(QStringLiteral("SELECT edt%1 FROM beiwanglu WHERE memkey='bwl'").arg(line)).toString(),
            QStringLiteral("第%1条").arg(line));
    }
    EXPECT_THROW(store.saveMemoLine(0, QStringLiteral("x")), StoreError);
    EXPECT_THROW(store.saveMemoLine(12, QStringLiteral("x")), StoreError);
}

TEST_F(NoteDatabaseTest, MemoWritesOnlyWhatDiffers)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    struct Step
    {
        QString text;
        bool written;
    };
    // Typing "abc" writes three times; leaving the line with the same text writes nothing.
    const Step steps[] = {{QString(), false},
                          {QStringLiteral("a"), true},
                          {QStringLiteral("ab"), true},
                          {QStringLiteral("abc"), true},
                          {QStringLiteral("abc"), false},
                          {QString(), true}};
    for (const Step &step : steps)
        EXPECT_EQ(store.saveMemoLine(3, step.text), step.written) << step.text.toStdString();
}

TEST_F(NoteDatabaseTest, MissingMemoRowIsCreatedBySavingALine)
{
    {
        // Opened and closed only to create the file with its memo row.
        TDM store(databaseFile());
    }
    // The memo row is deleted through a separate connection before the store is reopened.
    RawDatabase(databaseFile()).execute(QStringLiteral("DELETE FROM beiwanglu"));
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    // A missing row loads as 11 empty lines, and saving one line creates the row.
    EXPECT_EQ(store.loadMemo(), (std::array<QString, 11>{}));
    EXPECT_TRUE(store.saveMemoLine(7, QStringLiteral("买菜")));
    EXPECT_EQ(store.loadMemo()[6], QStringLiteral("买菜"));
}

TEST_F(NoteDatabaseTest, ReopeningKeepsTheNotesAndLeavesNoLogFiles)
{
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen());
        store.saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("kept"), TDM::dayKey(2010, 5, 3), "plan");
        store.saveYearNotes(2010, monthsTagged("kept"));
        store.saveMemoLine(1, QStringLiteral("kept"));
    }
    // Once the store is closed only the database file remains, with no write-ahead log or
    // shared-memory file beside it.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("CalendarD.db")});
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("kept"));
    EXPECT_EQ(store.loadDayPlan(TDM::dayKey(2010, 5, 3)), QByteArray("plan"));
    EXPECT_EQ(store.loadYearNotes(2010), monthsTagged("kept"));
    EXPECT_EQ(store.loadMemo()[0], QStringLiteral("kept"));
    // Reopening must not add a second memo row.
    EXPECT_EQ(RawDatabase(databaseFile()).value(QStringLiteral("SELECT count(*) FROM beiwanglu")).toInt(), 1);
}

// A failing second half (here a trigger) must take the first half back with it.
TEST_F(NoteDatabaseTest, PageSaveIsAllOrNothing)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    // The rows written here make the later saves updates of existing rows, which the BEFORE UPDATE
    // triggers below abort.
    store.saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("old"), TDM::dayKey(2010, 5, 3), "old plan");
    store.saveGeneralNotes(TDM::monthKey(2010, 5), linesTagged(QStringLiteral("old")));
    // The triggers are added through a second connection while the store stays open.
    RawDatabase(databaseFile())
        .execute(
            QStringLiteral("CREATE TRIGGER failDay BEFORE UPDATE ON TailiNew_day BEGIN SELECT RAISE(ABORT, "
                           "'disk full'); END;"
                           // The last line of the set fails, after 41 have been written.
                           "CREATE TRIGGER failLastLine BEFORE UPDATE ON LineNote WHEN new.number = 42 BEGIN "
                           "SELECT RAISE(ABORT, 'disk full'); END;"));
    // The failure must reach the caller as StoreError whose text carries the trigger's message.
    try {
        store.saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("new"), TDM::dayKey(2010, 5, 3), "new plan");
        FAIL() << "no error";
    } catch (const StoreError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("disk full"))) << error.what();
    }
    EXPECT_THROW(store.saveGeneralNotes(TDM::monthKey(2010, 5), linesTagged(QStringLiteral("new"))),
                 StoreError);
    // Neither the month cells written before the day row failed nor the 41 updated lines may
    // survive.
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("old"));
    EXPECT_EQ(store.loadGeneralNotes(TDM::monthKey(2010, 5)), linesTagged(QStringLiteral("old")));
    // The connection is usable again after the rollback.
    store.saveMemoLine(1, QStringLiteral("still works"));
    EXPECT_EQ(store.loadMemo()[0], QStringLiteral("still works"));
}

TEST_F(NoteDatabaseTest, BackupIsACompleteCopyAndReplacesAnOlderOne)
{
    const QString backup = m_folder.filePath(QStringLiteral("backup.db"));
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    store.saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("one"), TDM::dayKey(2010, 5, 3), "plan one");
    store.backupTo(backup);
    store.saveDeskPage(TDM::monthKey(2010, 5), cellsTagged("two"), TDM::dayKey(2010, 5, 3), "plan two");
    // The second backup goes to the same path and must replace the first one.
    store.backupTo(backup);
    {
        // The copy is opened as a note database in its own right, so it passes the same checks as
        // any file.
        TDM copy(backup);
        ASSERT_TRUE(copy.isOpen()) << copy.openError().toStdString();
        EXPECT_EQ(copy.loadMonthCells(TDM::monthKey(2010, 5)), cellsTagged("two"));
        EXPECT_EQ(copy.loadDayPlan(TDM::dayKey(2010, 5, 3)), QByteArray("plan two"));
    }
    // No file with .part in its name may be left in the folder.
    EXPECT_FALSE(folderEntries().filter(QStringLiteral(".part")).size());
    // A destination folder that does not exist makes backupTo throw.
    EXPECT_THROW(store.backupTo(m_folder.filePath(QStringLiteral("missing/backup.db"))), StoreError);
}

} // namespace
