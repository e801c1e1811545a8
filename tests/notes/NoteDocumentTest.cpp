// The note documents on a real database, without a widget: what a load
// reads, that a save writes the changed notes and nothing else, that a failed
// save is kept and retried and said once, and that a refused load locks.
#include "notes/DayPlanDocument.h"
#include "notes/DeskMonthDocument.h"
#include "notes/LineSheetDocument.h"
#include "notes/MemoDocument.h"
#include "notes/YearNotesDocument.h"
#include "store/TDM.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace qelvio::notes;
using namespace qelvio::store;

namespace {

// Each test gets a fresh store on CalendarD.db inside its own temporary folder. folder is declared
// before store, so the path exists when SetUp runs, and store is destroyed before the folder goes.
class NoteDocumentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        store = std::make_unique<TDM>(file());
        ASSERT_TRUE(store->isOpen()) << store->openError().toStdString();
    }

    QString file() const { return folder.filePath(QStringLiteral("CalendarD.db")); }

    // SQL on a connection of its own; the first column of every row, as text.
    QStringList sql(const QString &statementText) const
    {
        // A second connection to the same file, so triggers and checks here bypass TDM. The 2000
        // ms busy timeout waits out any lock the store still holds.
        sqlite3 *handle = nullptr;
        sqlite3_open(file().toUtf8().constData(), &handle);
        sqlite3_busy_timeout(handle, 2000);
        QStringList rows;
        const QByteArray text = statementText.toUtf8();
        const char *next = text.constData();
        while (next && *next) {
            sqlite3_stmt *statement = nullptr;
            // Prepares one statement and moves next past it, so a text of several statements runs
            // them in order. Trailing text that holds no statement gives a null statement, which
            // the step loop skips.
            EXPECT_EQ(sqlite3_prepare_v2(handle, next, -1, &statement, &next), SQLITE_OK)
                << sqlite3_errmsg(handle);
            while (statement && sqlite3_step(statement) == SQLITE_ROW) {
                const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
                // A NULL column comes back as "<null>", so it is never mistaken for empty text.
                rows << (value ? QString::fromUtf8(value) : QStringLiteral("<null>"));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(handle);
        return rows;
    }

    // Every row written to `table` from now on is recorded as "<number>".
    void recordWrites(const QString &table, const QString &numberColumn)
    {
        // Logs new.<numberColumn> into the written table on every insert and update, so a test can
        // see exactly which rows a save touched. The triggers have no IF NOT EXISTS, so they must
        // be dropped before the same table is recorded again.
        sql(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS written(what TEXT);"
                "CREATE TRIGGER %1_inserted AFTER INSERT ON %1 BEGIN INSERT INTO written VALUES(new.%2); END;"
                "CREATE TRIGGER %1_updated AFTER UPDATE ON %1 BEGIN INSERT INTO written VALUES(new.%2); END;")
                .arg(table, numberColumn));
    }
    QStringList written() const { return sql(QStringLiteral("SELECT what FROM written")); }

    void refuseWrites(const QString &table)
    {
        // RAISE(ABORT) makes every insert and update on the table fail with the message "disk
        // full", which the document must carry into lastError.
        sql(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk "
                           "full'); END;"
                           "CREATE TRIGGER refuse_update BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'disk "
                           "full'); END;")
                .arg(table));
    }
    void allowWrites() { sql(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;")); }

    QTemporaryDir folder;
    std::unique_ptr<TDM> store;
};

std::array<QByteArray, 42> filledCells(const QByteArray &tag)
{
    std::array<QByteArray, 42> cells;
    // Gives 42 distinct RTF cells; with tag "old", cell 4 is "{\rtf1 old4}", the value the desk
    // month case sets back.
    for (int cell = 0; cell < 42; ++cell)
        cells[size_t(cell)] = "{\\rtf1 " + tag + QByteArray::number(cell) + "}";
    return cells;
}

// For each kind of document: a stored set, one note changed, and only that
// note's row written; a note set back to what is stored writes nothing.
TEST_F(NoteDocumentTest, ASaveWritesTheChangedNoteAndNoOther)
{
    struct Case
    {
        const char *name;
        QString table;
        QString numberColumn;
        std::function<void()> storeAll;
        std::function<std::unique_ptr<NoteDocument>()> loaded;
        // Called with false it writes back the stored value, and with true it writes a different
        // one.
        std::function<void(NoteDocument &, bool changed)> change; // the note at index 4
    };
    const QString may = TDM::monthKey(2010, 5);
    LineNotes lines;
    for (int line = 0; line < 42; ++line)
        lines.texts[size_t(line)] = QStringLiteral("第%1行").arg(line + 1);
    const Case cases[] = {
        {"desk month", "DeskNote", "number", [&] { store->saveMonthCells(may, filledCells("old")); },
         [&] {
             auto document = std::make_unique<DeskMonthDocument>(*store);
             EXPECT_TRUE(document->load(may));
             return document;
         },
         [](NoteDocument &document, bool changed) {
             static_cast<DeskMonthDocument &>(document).setNote(4,
                                                                changed ? "{\\rtf1 new}" : "{\\rtf1 old4}");
         }},
        {"year notes", "YearNote", "month",
         [&] {
             std::array<QByteArray, 12> months;
             for (int month = 0; month < 12; ++month)
                 months[size_t(month)] = "{\\rtf1 old" + QByteArray::number(month) + "}";
             store->saveYearNotes(2010, months);
         },
         [&] {
             auto document = std::make_unique<YearNotesDocument>(*store);
             EXPECT_TRUE(document->loadYear(2010));
             return document;
         },
         [](NoteDocument &document, bool changed) {
             static_cast<YearNotesDocument &>(document).setNote(4,
                                                                changed ? "{\\rtf1 new}" : "{\\rtf1 old4}");
         }},
        {"general notes", "LineNote", "number", [&] { store->saveGeneralNotes(may, lines); },
         [&] {
             auto document = std::make_unique<LineSheetDocument>(*store, LineSheetDocument::Sheet::General);
             EXPECT_TRUE(document->load(may));
             return document;
         },
         [](NoteDocument &document, bool changed) {
             // A colour alone is a change of the line.
             static_cast<LineSheetDocument &>(document).setNote(4,
                                                                {QStringLiteral("第5行"), changed ? 255 : 0});
         }},
        {"calendar lines", "LineNote", "number", [&] { store->saveCalendarNotes(lines); },
         [&] {
             auto document = std::make_unique<LineSheetDocument>(*store, LineSheetDocument::Sheet::Calendar);
             EXPECT_TRUE(document->load(LineSheetDocument::calendarKey()));
             return document;
         },
         [](NoteDocument &document, bool changed) {
             static_cast<LineSheetDocument &>(document).setNote(
                 4, {changed ? QStringLiteral("新") : QStringLiteral("第5行"), 0});
         }},
        {"memo", "beiwanglu", "memkey",
         [&] {
             for (int line = 1; line <= 11; ++line)
                 store->saveMemoLine(line, QStringLiteral("备忘%1").arg(line));
         },
         [&] {
             auto document = std::make_unique<MemoDocument>(*store);
             EXPECT_TRUE(document->loadMemo());
             return document;
         },
         [](NoteDocument &document, bool changed) {
             static_cast<MemoDocument &>(document).setLine(4, changed ? QStringLiteral("新")
                                                                      : QStringLiteral("备忘5"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stores first and starts recording afterwards, so only the document's own writes reach
        // the log.
        c.storeAll();
        recordWrites(c.table, c.numberColumn);
        const auto document = c.loaded();
        EXPECT_FALSE(document->isModified());

        // Setting a note to the value already stored must not mark it modified, and saving then
        // writes no row.
        c.change(*document, false);
        EXPECT_FALSE(document->isModified());
        EXPECT_TRUE(document->save());
        EXPECT_TRUE(written().isEmpty());

        c.change(*document, true);
        // Only note 4 is pending after the change.
        EXPECT_EQ(document->modifiedNotes(), std::vector<int>{4});
        QSignalSpy saved(document.get(), &NoteDocument::saved);
        EXPECT_TRUE(document->save());
        EXPECT_EQ(saved.size(), 1);
        EXPECT_FALSE(document->isModified());
        // The memo's one row is recorded by its key; the others by note number.
        EXPECT_EQ(written(), QStringList{c.table == QLatin1String("beiwanglu") ? QStringLiteral("bwl")
                                                                               : QStringLiteral("5")});
        EXPECT_TRUE(document->save()); // nothing left to write
        EXPECT_EQ(written().size(), 1);
        // Drops this case's triggers and empties the log; general notes and calendar lines both
        // use LineNote, and its triggers could not be created a second time otherwise.
        sql(QStringLiteral("DROP TRIGGER %1_inserted; DROP TRIGGER %1_updated; DELETE FROM written;")
                .arg(c.table));
    }
}

TEST_F(NoteDocumentTest, AFailedSaveIsKeptRetriedAndSaidOnce)
{
    // All writes to DeskNote are refused from 785 on, so the change at 787 can't be saved.
    DeskMonthDocument month(*store);
    ASSERT_TRUE(month.load(QStringLiteral("20105")));
    QSignalSpy saveFailed(&month, &NoteDocument::saveFailed);
    QSignalSpy unsaved(&month, &NoteDocument::unsavedNotes);
    refuseWrites(QStringLiteral("DeskNote"));

    month.setNote(2, "{\\rtf1 typed on a full disk}");
    EXPECT_FALSE(month.save());
    // The failed note stays in memory; saveFailed fires once and lastError carries the database's
    // message.
    EXPECT_TRUE(month.hasFailedSave());
    EXPECT_EQ(saveFailed.size(), 1);
    EXPECT_TRUE(month.lastError().contains(QStringLiteral("disk full"))) << month.lastError().toStdString();
    EXPECT_TRUE(unsaved.isEmpty()) << "saves while typing stay silent";

    // Another month is not loaded over notes that are not written; the user
    // hears of it once however often it is tried.
    EXPECT_FALSE(month.load(QStringLiteral("20106")));
    // Neither load nor settle succeeds while the failed note is pending, and unsavedNotes fires
    // only once over the two attempts.
    EXPECT_FALSE(month.settle());
    EXPECT_EQ(unsaved.size(), 1);
    EXPECT_EQ(month.key(), QStringLiteral("20105"));
    EXPECT_EQ(month.note(2), QByteArray("{\\rtf1 typed on a full disk}"));

    allowWrites();
    // Once writes are allowed, load first writes the kept note and then moves to the new month.
    EXPECT_TRUE(month.load(QStringLiteral("20106")));
    EXPECT_FALSE(month.hasFailedSave());
    EXPECT_EQ(store->loadMonthCells(QStringLiteral("20105"))[2], QByteArray("{\\rtf1 typed on a full disk}"));

    // A new run of failures is said again.
    refuseWrites(QStringLiteral("DeskNote"));
    month.setNote(0, "{\\rtf1 june}");
    // After a success, the next failure starts a new run, so unsavedNotes fires again.
    EXPECT_FALSE(month.settle());
    EXPECT_EQ(unsaved.size(), 2);
}

TEST_F(NoteDocumentTest, ARefusedLoadLocksTheDocument)
{
    store->saveDayPlan(TDM::dayKey(2010, 5, 3), "{\\rtf1 plan}");
    DayPlanDocument plan(*store);
    ASSERT_TRUE(plan.load(TDM::dayKey(2010, 5, 3)));
    EXPECT_EQ(plan.plan(), QByteArray("{\\rtf1 plan}"));
    QSignalSpy loadFailed(&plan, &NoteDocument::loadFailed);
    QSignalSpy replaced(&plan, &NoteDocument::notesReplaced);

    // Renaming the table makes the next load fail inside the database.
    sql(QStringLiteral("ALTER TABLE TailiNew_day RENAME TO away"));
    EXPECT_FALSE(plan.load(TDM::dayKey(2010, 5, 4)));
    EXPECT_EQ(loadFailed.size(), 1);
    // notesReplaced fires along with loadFailed because the shown plan is emptied and the key is
    // cleared.
    EXPECT_EQ(replaced.size(), 1);
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_TRUE(plan.key().isEmpty());
    EXPECT_TRUE(plan.plan().isEmpty());
    plan.setPlan("{\\rtf1 typed into a locked page}");
    // A locked document ignores edits: nothing is marked modified, save fails, and settle succeeds
    // because nothing is pending.
    EXPECT_FALSE(plan.isModified());
    EXPECT_FALSE(plan.save());
    EXPECT_TRUE(plan.settle());

    sql(QStringLiteral("ALTER TABLE away RENAME TO TailiNew_day"));
    ASSERT_TRUE(plan.load(TDM::dayKey(2010, 5, 3)));
    EXPECT_EQ(plan.plan(), QByteArray("{\\rtf1 plan}"));
    // After renaming back, the old day loads again, and the table still holds only one row, so the
    // edit made while locked was never written.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM TailiNew_day")), QStringList{"1"});
}

TEST_F(NoteDocumentTest, AStoreThatDidNotOpenLoadsNothing)
{
    QFile notADatabase(folder.filePath(QStringLiteral("other.db")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    // The file holds text rather than a database, so the store stays closed.
    notADatabase.write("年度记事\r\n");
    notADatabase.close();
    TDM closed(notADatabase.fileName());
    ASSERT_FALSE(closed.isOpen());
    YearNotesDocument year(closed);
    QSignalSpy loadFailed(&year, &NoteDocument::loadFailed);
    EXPECT_FALSE(year.loadYear(2026));
    EXPECT_EQ(loadFailed.size(), 1);
    // loadYear fails with one loadFailed signal, and year stays 0.
    EXPECT_EQ(year.year(), 0);
}

} // namespace
