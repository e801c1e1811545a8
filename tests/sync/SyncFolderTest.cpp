// The sync folder on a real notebook and a real folder, its worker thread
// included: saves become files, files changed from outside become notes, both
// sides changed keeps both texts, what is not ours is left alone and reported
// once, and a restart repeats nothing.
#include "sync/SyncFolder.h"
#include "notes/AnniversaryDocument.h"
#include "notes/DeskMonthDocument.h"
#include "notes/MemoDocument.h"
#include "store/TDM.h"
#include "sync/NoteFile.h"
#include "sync/SyncStore.h"
#include "tests/helpers/AnniversaryRows.h"
#include "tests/helpers/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qelvio::notes;
using namespace qelvio::store;
using namespace qelvio::sync;

namespace {

// Generous: the worker answers within a fraction of a second; a loaded machine may be slow.
constexpr int Patience = 20'000;

// Turns a text such as "desk/20105/9" into a NotePlace. The optional is dereferenced unchecked, so
// only literals that parse are passed here.
NotePlace at(const char *text)
{
    return *NotePlace::parse(QString::fromLatin1(text));
}

AnniversaryRow weddingDay()
{
    return testrows::anniversary(QStringLiteral("结婚纪念日"), QDate(2010, 5, 3), 1, 1);
}

// An anniversary's place is keyed by its uid, which gives its file name.
NotePlace placeOf(const AnniversaryRow &row)
{
    return *NotePlace::anniversary(row.uid);
}

class SyncFolderTest : public ::testing::Test
{
  protected:
    // Each test gets a fresh database and a fresh empty folder, and a folder object already
    // started without fill.
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && folder.isValid());
        store = std::make_unique<TDM>(data.filePath(QStringLiteral("CalendarD.db")));
        ASSERT_TRUE(store->isOpen()) << store->openError().toStdString();
        restart();
    }

    void restart(bool fill = false)
    {
        renew();
        begin(fill);
    }

    // A new folder object, not started yet: a test listens to it first.
    void renew()
    {
        // The old folder object is destroyed before the new one is built, so two never run on the
        // same store and folder at once.
        sync.reset();
        sync = std::make_unique<SyncFolder>(*store);
    }

    void begin(bool fill = false)
    {
        QString error;
        ASSERT_TRUE(sync->start(folder.path(), fill, &error)) << error.toStdString();
    }

    // Starts anew with the folder as it is, hearing the start from its first moment:
    // what it says, takes in and records.
    void startListening()
    {
        renew();
        heardReports = std::make_unique<QSignalSpy>(sync.get(), &SyncFolder::report);
        heardApplied = std::make_unique<QSignalSpy>(sync.get(), &SyncFolder::applied);
        heardRecorded = std::make_unique<QSignalSpy>(sync.get(), &SyncFolder::recorded);
        begin();
        ASSERT_TRUE(heardApplied->wait(Patience));
    }

    QString path(const NotePlace &place) const { return folder.filePath(place.fileName()); }

    // As vdirsyncer and Syncthing write: a new file renamed over the name.
    void writeOutside(const QString &name, const QByteArray &bytes)
    {
        // A dot-named temporary is written first. The old name is removed because QFile::rename
        // does not overwrite an existing file, so the folder sees a new file appear under the
        // name.
        const QString temporary = folder.filePath(QStringLiteral(".outside.tmp"));
        testfiles::writeAll(temporary, bytes);
        QFile::remove(folder.filePath(name));
        ASSERT_TRUE(QFile::rename(temporary, folder.filePath(name)));
    }

    // Waits until the files from outside were taken in.
    void takeIn()
    {
        // The spy exists before the rescan is requested, so an applied signal sent quickly cannot
        // be missed.
        QSignalSpy applied(sync.get(), &SyncFolder::applied);
        sync->rescan();
        ASSERT_TRUE(applied.wait(Patience));
    }

    QTemporaryDir data;
    QTemporaryDir folder;
    std::unique_ptr<TDM> store;
    std::unique_ptr<SyncFolder> sync;
    std::unique_ptr<QSignalSpy> heardReports;
    std::unique_ptr<QSignalSpy> heardApplied;
    std::unique_ptr<QSignalSpy> heardRecorded;
};

// Cell 8 of May 2010 becomes desk/20105/9, since file numbers count from 1. recorded marks the
// file written, along with its sync record. The emptying save must remove the file and the record,
// and leave no hidden temporaries behind.
TEST_F(SyncFolderTest, ASavedNoteBecomesItsFileAndAnEmptiedNoteRemovesIt)
{
    DeskMonthDocument month(*store);
    sync->watch(&month);
    ASSERT_TRUE(month.load(QStringLiteral("20105")));
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    month.setNote(8, "{\\rtf1 hello}");
    ASSERT_TRUE(month.save());
    ASSERT_TRUE(recorded.wait(Patience));
    QString error;
    const auto read = readNoteFile(testfiles::readAll(path(at("desk/20105/9"))), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->value.rich, QByteArray("{\\rtf1 hello}"));
    EXPECT_EQ(store->loadSyncRecords().size(), 1u);

    month.setNote(8, "{\\rtf1 }");
    ASSERT_TRUE(month.save());
    ASSERT_TRUE(recorded.wait(Patience));
    EXPECT_FALSE(QFile::exists(path(at("desk/20105/9"))));
    EXPECT_TRUE(store->loadSyncRecords().empty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SyncFolderTest, ANoteUnchangedHereTakesTheTextFromOutside)
{
    MemoDocument memo(*store);
    sync->watch(&memo);
    ASSERT_TRUE(memo.loadMemo());
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    memo.setLine(0, QStringLiteral("ours"));
    ASSERT_TRUE(memo.save());
    ASSERT_TRUE(recorded.wait(Patience));

    QSignalSpy changed(sync.get(), &SyncFolder::notesChanged);
    QSignalSpy reports(sync.get(), &SyncFolder::report);
    writeOutside(at("memo/1").fileName(), noteFileText(at("memo/1"), {{}, QStringLiteral("theirs"), 0}));
    takeIn();
    EXPECT_EQ(store->loadMemo()[0], QStringLiteral("theirs"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reports.count(), 0);
}

// noteSaved and saveDayPlan both set "base", so the folder's record and the store agree before the
// folder stops. Then the store moves to "ours" and the file to "theirs" with no folder running,
// and the restart must merge them as ours, OtherComputerLine, theirs. It must also give one report
// naming the date.
TEST_F(SyncFolderTest, ANoteChangedOnBothSidesKeepsBothTextsAndSaysSoOnce)
{
    const NotePlace plan = at("dayplan/2010-5-3");
    sync->noteSaved(plan, {"{\\rtf1 base}", {}, 0});
    store->saveDayPlan(plan.key, "{\\rtf1 base}");
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    ASSERT_TRUE(recorded.wait(Patience));
    sync->stop();

    // Both change while no copy of the program looks.
    store->saveDayPlan(plan.key, "{\\rtf1 ours}");
    writeOutside(plan.fileName(), noteFileText(plan, {"{\\rtf1 theirs}", {}, 0}));
    startListening();
    QString error;
    const QString expected = QStringLiteral("ours\n%1\ntheirs").arg(QString::fromUtf8(OtherComputerLine));
    EXPECT_EQ(plainTextOf(store->loadDayPlan(plan.key)), expected);
    ASSERT_EQ(heardReports->count(), 1);
    EXPECT_TRUE(heardReports->first().first().toString().contains(QStringLiteral("2010年5月3日")));
    // The merge goes out, so the other computer gets both texts too.
    ASSERT_TRUE(heardRecorded->count() > 0 || heardRecorded->wait(Patience));
    EXPECT_EQ(plainTextOf(readNoteFile(testfiles::readAll(path(plan)), &error)->value.rich), expected);

    // A restart finds everything exchanged: nothing is taken in or said again.
    restart();
    QSignalSpy again(sync.get(), &SyncFolder::report);
    QSignalSpy appliedAgain(sync.get(), &SyncFolder::applied);
    // The day plan file stays in the folder, and this new memo/9 file is fresh input for the scan.
    // takeIn's applied then covers a scan that looked at the day plan again, and it must neither
    // report nor change it.
    writeOutside(QStringLiteral("zz-marker.ics"), noteFileText(at("memo/9"), {{}, QStringLiteral("m"), 0}));
    takeIn();
    EXPECT_EQ(again.count(), 0);
    EXPECT_EQ(plainTextOf(store->loadDayPlan(plan.key)), expected);
}

// noteSaved writes three files, but only the general line and memo 2 are in the store. The memo/9
// file is there so that removing the other two does not leave the folder empty, which would empty
// nothing.
TEST_F(SyncFolderTest, ADeletionFromOutsideEmptiesTheNoteUnlessItChangedHere)
{
    for (const char *text : {"general/20105/4", "memo/2", "memo/9"})
        sync->noteSaved(at(text), {{}, QStringLiteral("kept"), 3});
    store->saveGeneralLines(QStringLiteral("20105"), {{3, QStringLiteral("kept"), 3}});
    store->saveMemoLine(2, QStringLiteral("kept"));
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    ASSERT_TRUE(recorded.wait(Patience));
    ASSERT_TRUE(QFile::exists(path(at("general/20105/4"))) && QFile::exists(path(at("memo/2"))));

    store->saveMemoLine(2, QStringLiteral("changed here")); // not yet handed to the folder
    QFile::remove(path(at("general/20105/4")));
    QFile::remove(path(at("memo/2")));
    takeIn();
    EXPECT_EQ(store->loadGeneralNotes(QStringLiteral("20105")).texts[3], QString());
    EXPECT_EQ(store->loadMemo()[1], QStringLiteral("changed here"));
    // The kept memo's file is written again, and that may happen before or after takeIn returns.
    // The wait runs only if it has not happened yet.
    if (!QFile::exists(path(at("memo/2")))) {
        ASSERT_TRUE(recorded.wait(Patience));
    }
    EXPECT_TRUE(QFile::exists(path(at("memo/2"))));
}

// The folder's only file is removed. A folder found empty must produce a report and leave the memo
// untouched, rather than treat every note as deleted.
TEST_F(SyncFolderTest, AFolderFoundEmptyEmptiesNoNote)
{
    store->saveMemoLine(1, QStringLiteral("kept"));
    sync->noteSaved(at("memo/1"), {{}, QStringLiteral("kept"), 0});
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    ASSERT_TRUE(recorded.wait(Patience));
    QSignalSpy reports(sync.get(), &SyncFolder::report);
    ASSERT_TRUE(QFile::remove(path(at("memo/1"))));
    sync->rescan();
    ASSERT_TRUE(reports.wait(Patience));
    EXPECT_TRUE(reports.first().first().toString().contains(QStringLiteral("空的")));
    EXPECT_EQ(store->loadMemo()[0], QStringLiteral("kept"));
}

TEST_F(SyncFolderTest, WhatIsNotOneOfOurNotesIsLeftAloneAndReportedOnce)
{
    // A well-formed note file whose key is changed to memo/77, which the folder must treat as none
    // of its notes.
    QByteArray noPlace = noteFileText(at("memo/1"), {{}, QStringLiteral("x"), 0});
    noPlace.replace("X-QELVIO-KEY:memo/1", "X-QELVIO-KEY:memo/77");
    QSignalSpy reports(sync.get(), &SyncFolder::report);
    writeOutside(QStringLiteral("garbage.ics"), "BEGIN:VCALENDAR\r\nthis is not iCalendar");
    writeOutside(QStringLiteral("elsewhere.ics"), noPlace);
    // The two reports may come one per wait or together, so the loop counts until both have
    // arrived.
    while (reports.count() < 2)
        ASSERT_TRUE(reports.wait(Patience));
    // Later scans do not say it again; a sound file beside them is still taken in.
    writeOutside(at("memo/1").fileName(), noteFileText(at("memo/1"), {{}, QStringLiteral("sound"), 0}));
    // The two foreign files are still there during this scan, yet the count stays at 2 and their
    // bytes stay as written.
    takeIn();
    EXPECT_EQ(store->loadMemo()[0], QStringLiteral("sound"));
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(testfiles::readAll(folder.filePath(QStringLiteral("garbage.ics"))),
              QByteArray("BEGIN:VCALENDAR\r\nthis is not iCalendar"));
    EXPECT_EQ(testfiles::readAll(folder.filePath(QStringLiteral("elsewhere.ics"))), noPlace);
}

// Saving through the watched document writes the anniversary's file. A change from outside must
// update the same row id, with one anniversariesChanged. Removing the row here must delete its
// file.
TEST_F(SyncFolderTest, AnAnniversaryTravelsAsItsEventBothWays)
{
    AnniversaryDocument anniversaries(*store);
    sync->watch(&anniversaries);
    ASSERT_TRUE(anniversaries.load());
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    ASSERT_TRUE(anniversaries.save(weddingDay(), QDateTime::currentDateTime()));
    ASSERT_TRUE(recorded.wait(Patience));
    const AnniversaryRow ours = anniversaries.entries().front().row;
    const NotePlace place = placeOf(ours);
    QString error;
    auto read = readNoteFile(testfiles::readAll(path(place)), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->value.anniversary.title, ours.title);

    // Changed on the other computer: the same row takes it, and the window is told.
    QSignalSpy changed(sync.get(), &SyncFolder::anniversariesChanged);
    // Empty rich and plain text with the row as the anniversary part, so only the event fields
    // carry the change.
    NoteValue theirs{{}, {}, 0, ours};
    theirs.anniversary.title = QStringLiteral("我们的结婚纪念日");
    theirs.anniversary.day = 4;
    writeOutside(place.fileName(), noteFileText(place, theirs));
    takeIn();
    ASSERT_EQ(store->loadAnniversaries().size(), 1u);
    EXPECT_EQ(store->loadAnniversaries().front().id, ours.id);
    EXPECT_EQ(store->loadAnniversaries().front().title, theirs.anniversary.title);
    EXPECT_EQ(store->loadAnniversaries().front().day, 4);
    EXPECT_EQ(changed.count(), 1);

    // Removed here: its file goes.
    ASSERT_TRUE(anniversaries.load());
    ASSERT_TRUE(anniversaries.remove(ours.id));
    ASSERT_TRUE(recorded.wait(Patience));
    EXPECT_FALSE(QFile::exists(path(place)));
}

// A notebook kept its anniversaries before they were synced: the next start with the
// folder on writes them there, once.
TEST_F(SyncFolderTest, AnniversariesNeverExchangedGoOutAtTheNextStart)
{
    // The row is saved while no folder runs and without noteSaved, so it has no sync record. A
    // plain start without fill must still write it, once.
    sync->stop();
    AnniversaryRow row = weddingDay();
    store->saveAnniversary(row);
    renew();
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    begin();
    ASSERT_TRUE(recorded.wait(Patience));
    EXPECT_TRUE(QFile::exists(path(placeOf(row))));
    ASSERT_EQ(store->loadSyncRecords().size(), 1u);
    restart();
    QSignalSpy again(sync.get(), &SyncFolder::recorded);
    // After the restart every row has its record, so no recorded signal is expected within a
    // second.
    EXPECT_FALSE(again.wait(1000));
}

// The notes field changes on both sides while the folder is stopped. The merge keeps the title and
// joins the notes as ours, OtherComputerLine, theirs, with one report naming the anniversary.
// Afterwards the file's removal from outside deletes the row.
TEST_F(SyncFolderTest, AnAnniversaryChangedOnBothSidesKeepsBothAndADeletionTravels)
{
    AnniversaryRow ours = weddingDay();
    store->saveAnniversary(ours);
    sync->noteSaved(placeOf(ours), {{}, {}, 0, ours});
    QSignalSpy recorded(sync.get(), &SyncFolder::recorded);
    ASSERT_TRUE(recorded.wait(Patience));
    sync->stop();

    ours.notes = QStringLiteral("订餐厅");
    store->saveAnniversary(ours);
    NoteValue theirs{{}, {}, 0, ours};
    theirs.anniversary.notes = QStringLiteral("买花");
    writeOutside(placeOf(ours).fileName(), noteFileText(placeOf(ours), theirs));
    startListening();
    QString error;
    const AnniversaryRow merged = store->loadAnniversaries().front();
    EXPECT_EQ(merged.title, ours.title);
    EXPECT_TRUE(merged.notes.startsWith(QStringLiteral("订餐厅\n") + QString::fromUtf8(OtherComputerLine)))
        << merged.notes.toStdString();
    EXPECT_TRUE(merged.notes.endsWith(QStringLiteral("买花")));
    ASSERT_EQ(heardReports->count(), 1);
    EXPECT_TRUE(heardReports->first().first().toString().contains(QStringLiteral("纪念日“结婚纪念日”")));

    // The merge goes out; then the other computer deletes it.
    ASSERT_TRUE(heardRecorded->count() > 0 || heardRecorded->wait(Patience));
    EXPECT_EQ(readNoteFile(testfiles::readAll(path(placeOf(ours))), &error)->value.anniversary.notes,
              merged.notes);
    ASSERT_TRUE(QFile::remove(path(placeOf(ours))));
    // Without this marker, removing the only file would leave the folder empty, and an empty
    // folder deletes nothing.
    writeOutside(QStringLiteral("zz-marker.ics"), noteFileText(at("memo/9"), {{}, QStringLiteral("m"), 0}));
    takeIn();
    EXPECT_TRUE(store->loadAnniversaries().empty());
}

// A second computer meeting a large folder takes it in a batch at a time, every file.
TEST_F(SyncFolderTest, ALargeFolderIsTakenInWholeInBatches)
{
    sync->stop();
    int files = 0;
    for (int month = 1; month <= 15; ++month)
        for (int line = 1; line <= 42; ++line, ++files) {
            const NotePlace place{NoteKind::General,
                                  TDM::monthKey(2010 + (month - 1) / 12, (month - 1) % 12 + 1), line};
            testfiles::writeAll(path(place),
                                noteFileText(place, {{}, QStringLiteral("line %1").arg(files), 0}));
        }
    renew();
    QSignalSpy applied(sync.get(), &SyncFolder::applied);
    QSignalSpy scanned(sync.get(), &SyncFolder::scanned);
    begin();
    ASSERT_TRUE(scanned.wait(Patience));
    EXPECT_EQ(applied.count(),
              (files + int(FolderWorker::IncomingBatch) - 1) / int(FolderWorker::IncomingBatch));
    EXPECT_EQ(store->loadGeneralNotes(QStringLiteral("20113")).texts[41],
              QStringLiteral("line %1").arg(files - 1));
    EXPECT_EQ(store->loadGeneralNotes(QStringLiteral("20101")).texts[0], QStringLiteral("line 0"));
    sync->stop();
    EXPECT_EQ(store->loadSyncRecords().size(), size_t(files));
}

TEST_F(SyncFolderTest, TheFirstSwitchOnWritesEveryNoteOfTheNotebook)
{
    sync->stop();
    store->saveMonthNotes(QStringLiteral("20105"), {{0, "{\\rtf1 desk}"}, {1, "{\\rtf1 }"}});
    store->saveDayPlan(QStringLiteral("2010-5-3"), "{\\rtf1 plan}");
    store->saveYearNoteMonths(2010, {{4, "{\\rtf1 year}"}});
    store->saveGeneralLines(QStringLiteral("20105"), {{0, QStringLiteral("general"), 255}});
    store->saveCalendarLines({{41, QStringLiteral("calendar"), 0}});
    store->saveMemoLine(11, QStringLiteral("memo"));
    AnniversaryRow anniversary = weddingDay();
    store->saveAnniversary(anniversary);
    renew();
    QSignalSpy filled(sync.get(), &SyncFolder::filled);
    begin(true);
    ASSERT_TRUE(filled.wait(Patience));
    // filled carries how many notes were written: the seven named below, anniversary included.
    EXPECT_EQ(filled.first().first().toInt(), 7);
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names,
              (QStringList{placeOf(anniversary).fileName(), "qelvio-calendar-42.ics",
                           "qelvio-dayplan-2010-5-3.ics", "qelvio-desk-20105-1.ics",
                           "qelvio-general-20105-1.ics", "qelvio-memo-11.ics", "qelvio-year-2010-5.ics"}));
    sync->stop();
    EXPECT_EQ(store->loadSyncRecords().size(), 7u);
}

} // namespace
