// The search index kept by every save: Chinese found by one and two characters and
// by longer words, Latin letters without case, full-width and half-width forms alike;
// a note edited or emptied is found by its new text only; an older notebook and a
// damaged index are built from the notes.
#include "store/AnniversaryRow.h"
#include "store/TDM.h"
#include "tests/store/RawDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qelvio::store;
using Kind = NoteAddress::Kind;

namespace {

// Wraps the literal's bytes unchanged. The queries read the same literals through
// QString::fromUtf8, so the saved notes and the searches see the same text.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

class SearchTest : public ::testing::Test
{
  protected:
    // Each test gets its own fixture and so its own temporary folder. Every test starts without a
    // database file unless it copies one in, and the folder goes with the fixture.
    QString databaseFile() const { return m_folder.filePath(QStringLiteral("CalendarD.db")); }

    // Keeps only the hit addresses, in ranked order. No test here makes anywhere near 100 hits, so
    // a wrong extra hit or a missing one shows in the comparison.
    std::vector<NoteAddress> found(TDM &store, const QString &query)
    {
        std::vector<NoteAddress> addresses;
        for (const SearchHit &hit : store.search(query, 100).hits)
            addresses.push_back(hit.address);
        return addresses;
    }

    QTemporaryDir m_folder;
};

const NoteAddress deskNote{Kind::DeskNote, 2010, 5, 0, 8};
const NoteAddress dayPlan{Kind::DayPlan, 2010, 5, 3, 0};
const NoteAddress yearNote{Kind::YearNote, 2026, 3, 0, 0};
const NoteAddress generalNote{Kind::GeneralNote, 2011, 1, 0, 2};
const NoteAddress calendarNote{Kind::CalendarNote, 0, 0, 0, 5};
const NoteAddress memoLine{Kind::MemoLine, 0, 0, 0, 4};

// Saves one note of each kind, with words shared so that a query can hit several: 院 is in the desk
// note and the memo, and 血压 is in the desk note and the calendar line. Qelvio is in the day plan
// and the general line, and ABC appears both in full width and in lower case.
void fill(TDM &store)
{
    store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, utf8("今天去医院复查血压")}});
    store.saveDayPlan(TDM::dayKey(2010, 5, 3), utf8("用Qelvio记日历"));
    store.saveYearNoteMonths(2026, {{2, utf8("全年计划：ＡＢＣ公司")}});
    store.saveGeneralLines(TDM::monthKey(2011, 1), {{1, QStringLiteral("abc 会议 Qelvio"), 0}});
    store.saveCalendarLines({{4, QStringLiteral("血压计"), 0}});
    store.saveMemoLines({{4, QStringLiteral("买药 院子")}});
}

TEST_F(SearchTest, QueriesFindTheNotesHoldingEveryWord)
{
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.searchIndexNeedsBuilding());
    fill(store);
    // qelvio gives the general line of 2011 before the day plan of 2010, and 血压 gives the undated
    // calendar line before the desk note. QEL finds by prefix, ＡＢＣ also finds the lower-case abc,
    // and spaces around words are dropped.
    const struct
    {
        const char *query;
        std::vector<NoteAddress> expected; // newest first, undated notes above all
    } cases[] = {
        {"医院", {deskNote}},
        {"院", {memoLine, deskNote}},
        {"去医院复查", {deskNote}},
        {"医院血压", {}}, // both pairs occur, but not together
        {"血压", {calendarNote, deskNote}},
        {"Qelvio 日历", {dayPlan}},
        {"qelvio", {generalNote, dayPlan}},
        {"QEL", {generalNote, dayPlan}},
        {"ＡＢＣ", {yearNote, generalNote}},
        {"abc 公司", {yearNote}},
        {"  院  买药 ", {memoLine}},
        {"无此词", {}},
        {"，", {}},
    };
    // Streaming the query names the failing case in the output.
    for (const auto &test : cases)
        EXPECT_EQ(found(store, QString::fromUtf8(test.query)), test.expected) << test.query;
}

TEST_F(SearchTest, ACompatibilityIdeographIsFoundAsItsUnifiedForm)
{
    TDM store(databaseFile());
    // U+F900 folds to U+8C48 (豈).
    store.saveMemoLine(2, QString(QChar(0xF900)) + QStringLiteral("有此理"));
    EXPECT_EQ(found(store, QStringLiteral("豈有此")), (std::vector{NoteAddress{Kind::MemoLine, 0, 0, 0, 2}}));
    // A three-character query must occur as written: 豈有彼 shares its first two characters with the
    // note but finds nothing.
    EXPECT_TRUE(found(store, QStringLiteral("豈有彼")).empty());
}

TEST_F(SearchTest, AHitSaysWhereEachWordIsInTheNotesText)
{
    TDM store(databaseFile());
    fill(store);
    const SearchResult result = store.search(QStringLiteral("ａｂｃ 公司"), 10);
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.total, 1);
    EXPECT_EQ(result.hits[0].text, QStringLiteral("全年计划：ＡＢＣ公司"));
    // Each pair is a start and end offset in UTF-16 units of the stored text, one pair per query
    // word. In 全年计划：ＡＢＣ公司, ＡＢＣ runs from 5 up to 8 and 公司 from 8 up to 10, and the full-width
    // lower-case ａｂｃ of the query still matches.
    const std::vector<std::pair<int, int>> expected{{5, 8}, {8, 10}};
    EXPECT_EQ(result.hits[0].matches, expected);
}

TEST_F(SearchTest, AnEditedNoteIsFoundByItsNewTextOnlyAndAnEmptiedOneNoMore)
{
    TDM store(databaseFile());
    fill(store);
    store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, utf8("下午去银行")}});
    EXPECT_TRUE(found(store, QStringLiteral("医院")).empty());
    EXPECT_EQ(found(store, QStringLiteral("银行")), std::vector{deskNote});
    // An empty text takes the note out of the index. For the memo line it is an empty QString, and
    // for the day plan empty bytes.
    store.saveMemoLine(4, QString());
    store.saveDayPlan(TDM::dayKey(2010, 5, 3), QByteArray());
    EXPECT_TRUE(found(store, QStringLiteral("买药")).empty());
    EXPECT_TRUE(found(store, QStringLiteral("日历")).empty());
    // Saved again unchanged, a note stays found once.
    store.saveMonthCells(TDM::monthKey(2010, 5), store.loadMonthCells(TDM::monthKey(2010, 5)));
    // A total of 1, not 2, shows that the repeated save replaced the note's index entry rather
    // than adding a second one.
    EXPECT_EQ(store.search(QStringLiteral("银行"), 10).total, 1);
}

// Typed-in notes wait with their tokens until FoldAt of them do; answers are the same
// before and after the fold, newest first, and across a reopening.
TEST_F(SearchTest, NotesWaitingForTheirTokensAreAnsweredAsIfIndexed)
{
    // Built newest first by inserting at the front, matching the ranking of the later searches.
    std::vector<NoteAddress> plans;
    {
        TDM store(databaseFile());
        fill(store);
        const QDate first(2020, 1, 1);
        // Saves FoldAt day plans from 2020-01-01 on. Saving that many folds the waiting notes into
        // the index, so the raw count below stays under FoldAt.
        for (int day = 0; day < SearchIndex::FoldAt; ++day) {
            const QDate date = first.addDays(day);
            store.saveDayPlan(TDM::dayKey(date.year(), date.month(), date.day()),
                              QStringLiteral("第%1天去医院").arg(day).toUtf8());
            plans.insert(plans.begin(), NoteAddress{Kind::DayPlan, date.year(), date.month(), date.day(), 0});
        }
        // RawDatabase opens its own connection while the store's connection is still open, and
        // reads the table directly.
        EXPECT_LT(
            RawDatabase(databaseFile()).value(QStringLiteral("SELECT count(*) FROM SearchPending")).toInt(),
            SearchIndex::FoldAt);
        std::vector<NoteAddress> expected = plans;
        expected.push_back(deskNote);
        // The 2020 plans rank above the 2010 desk note.
        EXPECT_EQ(found(store, QStringLiteral("医院")), expected);

        // Edited after the fold: its old words no longer find it, its new ones do,
        // with one or two characters (answered by the tokens alone) or more.
        store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, utf8("下午去银行")}});
        // 2020-01-05 is day 4 of the loop, so its old text 第4天去医院 is replaced. The desk note was
        // edited too, so FoldAt plans plus one desk note lose two, leaving FoldAt - 1 hits for
        // every query below.
        store.saveDayPlan(TDM::dayKey(2020, 1, 5), utf8("第4天去银行取钱"));
        for (const char *query : {"医院", "医", "去医院"})
            EXPECT_EQ(store.search(QString::fromUtf8(query), 100).total, SearchIndex::FoldAt - 1) << query;
        expected = {NoteAddress{Kind::DayPlan, 2020, 1, 5, 0}, deskNote};
        EXPECT_EQ(found(store, QStringLiteral("银行")), expected);
        EXPECT_EQ(found(store, QStringLiteral("银行取钱")), std::vector{expected.front()});
    }
    // A new connection gives the same answers, so both the waiting tokens and the folded ones live
    // in the file.
    TDM again(databaseFile());
    EXPECT_EQ(found(again, QStringLiteral("银行")),
              (std::vector{NoteAddress{Kind::DayPlan, 2020, 1, 5, 0}, deskNote}));
    EXPECT_EQ(again.search(QStringLiteral("医院"), 100).total, SearchIndex::FoldAt - 1);
}

// Ten characters repeated 60 times plus six makes 606 characters. Each is three bytes in UTF-8,
// 1818 bytes in all, and the repetition deflates well.
QString longNote()
{
    return QStringLiteral("今天去医院复查血压，").repeated(60) + QStringLiteral("最后见班主任");
}

TEST_F(SearchTest, ALongNoteIsStoredDeflatedAndFoundWhereItsWordsAre)
{
    TDM store(databaseFile());
    fill(store);
    store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, longNote().toUtf8()}});
    {
        // Scoped so that the raw connection closes before the store searches again.
        RawDatabase raw(databaseFile());
        const QString stored = QStringLiteral("SELECT %1 FROM SearchText WHERE id=%2");
        // indexId() is dereferenced, so the desk note and the memo line must each have an id in
        // SearchText.
        const QString id = QString::number(*deskNote.indexId());
        EXPECT_EQ(raw.value(stored.arg(QStringLiteral("typeof(text)"), id)).toString(),
                  QStringLiteral("blob"));
        // The stored blob must be under 454 bytes (1818 / 4), while the short memo line stays
        // text.
        EXPECT_LT(raw.value(stored.arg(QStringLiteral("length(text)"), id)).toInt(),
                  longNote().toUtf8().size() / 4);
        const QString memo = QString::number(*memoLine.indexId());
        EXPECT_EQ(raw.value(stored.arg(QStringLiteral("typeof(text)"), memo)).toString(),
                  QStringLiteral("text"));
    }
    const SearchResult result = store.search(QStringLiteral("见班主任"), 10);
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].text, longNote());
    // The hit text is the whole inflated note. 见班主任 is its last four characters, at offsets 602 to
    // 606.
    const int end = int(longNote().size());
    EXPECT_EQ(result.hits[0].matches, (std::vector<std::pair<int, int>>{{end - 4, end}}));
    // A keystroke's save reads the stored text back to find the tokens that went.
    store.saveMonthNotes(TDM::monthKey(2010, 5),
                         {{7, (longNote().chopped(3) + QStringLiteral("老师")).toUtf8()}});
    // chopped(3) drops 班主任 and 老师 is appended, so the note now ends in 见老师. The old word no longer
    // finds it, and the new phrase does.
    EXPECT_TRUE(found(store, QStringLiteral("班主任")).empty());
    EXPECT_EQ(found(store, QStringLiteral("见老师")), std::vector{deskNote});
}

TEST_F(SearchTest, AnIndexOfEarlierRulesOrWithADamagedTextIsBuiltAgain)
{
    const struct
    {
        const char *change;
        bool seenAtOpen; // a damaged text only shows when it is read
    } cases[] = {
        {"UPDATE SearchState SET value=value-1", true},
        {"UPDATE SearchText SET text=x'01ff' WHERE typeof(text)='blob'", false},
    };
    // The first change lowers the stored rules version, which is found at open. The second
    // overwrites each deflated text with a two-byte blob, which is found only when a search reads
    // it.
    for (const auto &[change, seenAtOpen] : cases) {
        // Each case starts from a new file.
        QFile::remove(databaseFile());
        {
            TDM store(databaseFile());
            fill(store);
            // The long note makes the deflated blob that the second case damages.
            store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, longNote().toUtf8()}});
        }
        RawDatabase(databaseFile()).execute(QString::fromUtf8(change));
        TDM store(databaseFile());
        EXPECT_EQ(store.searchIndexNeedsBuilding(), seenAtOpen) << change;
        // Either way the search reports the index as not ready, while the notes themselves still
        // load below.
        EXPECT_FALSE(store.search(QStringLiteral("班主任"), 10).indexReady) << change;
        EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5))[7], longNote().toUtf8()) << change;
        // A second connection opened after that search finds a rebuild needed, so in the second
        // case the failed read left the need recorded in the file.
        TDM again(databaseFile());
        ASSERT_TRUE(again.searchIndexNeedsBuilding()) << change;
        again.buildSearchIndex();
        EXPECT_EQ(found(again, QStringLiteral("班主任")), std::vector{deskNote}) << change;
    }
}

TEST_F(SearchTest, ResultsStopAtTheLimitAndCountThemAll)
{
    TDM store(databaseFile());
    // Twelve months with two matching cells each, since 周会纪要 contains 周会: 24 notes in all.
    for (int month = 1; month <= 12; ++month)
        store.saveMonthNotes(TDM::monthKey(2020, month), {{0, utf8("周会")}, {1, utf8("周会纪要")}});
    const SearchResult result = store.search(QStringLiteral("周会"), 5);
    EXPECT_EQ(result.total, 24);
    ASSERT_EQ(result.hits.size(), 5u);
    // With limit 5 the hits run December number 2, December 1, November 2, November 1, October 2.
    // The newest month comes first, and within a month the higher number comes first.
    EXPECT_EQ(result.hits[0].address, (NoteAddress{Kind::DeskNote, 2020, 12, 0, 2}));
    EXPECT_EQ(result.hits[4].address, (NoteAddress{Kind::DeskNote, 2020, 10, 0, 2}));
}

TEST_F(SearchTest, MonthsWithNotesAndDaysWithPlans)
{
    TDM store(databaseFile());
    fill(store);
    // A plan of only spaces and a newline does not mark its day, so day 21 is absent from the
    // result.
    store.saveDayPlan(TDM::dayKey(2010, 5, 21), utf8("  \n"));
    store.saveDayPlan(TDM::dayKey(2010, 5, 20), utf8("复诊"));
    EXPECT_EQ(store.daysWithDayPlans(2010, 5), (std::vector<int>{3, 20}));
    // Months with notes are 2010-5, 2011-1 and 2026-3 from fill(). The undated calendar and memo
    // lines belong to no month, and no month lies before 2010-5 or after 2026-3.
    EXPECT_EQ(store.monthWithNotesAfter(2010, 5), (std::pair{2011, 1}));
    EXPECT_EQ(store.monthWithNotesAfter(2011, 1), (std::pair{2026, 3}));
    EXPECT_EQ(store.monthWithNotesAfter(2026, 3), std::nullopt);
    EXPECT_EQ(store.monthWithNotesBefore(2026, 3), (std::pair{2011, 1}));
    EXPECT_EQ(store.monthWithNotesBefore(2010, 5), std::nullopt);
}

// An anniversary is found by its title and its notes while it exists, and a
// rebuilt index holds it as the saves did.
TEST_F(SearchTest, AnniversariesAreFoundByTitleAndNotesUntilDeleted)
{
    TDM store(databaseFile());
    AnniversaryRow birthday;
    birthday.title = QStringLiteral("外婆农历生日");
    birthday.year = 1940;
    birthday.month = 3;
    birthday.day = 2;
    birthday.notes = QStringLiteral("订蛋糕 Bakery");
    store.saveAnniversary(birthday);
    // saveAnniversary sets birthday.id, which is read here after the save.
    const NoteAddress address{Kind::Anniversary, 0, 0, 0, int(birthday.id)};
    EXPECT_EQ(found(store, QStringLiteral("外婆")), std::vector{address});
    // Words of the notes are found as well as the title, regardless of case.
    EXPECT_EQ(found(store, QStringLiteral("bakery 蛋糕")), std::vector{address});

    birthday.notes.clear();
    store.saveAnniversary(birthday);
    EXPECT_TRUE(found(store, QStringLiteral("蛋糕")).empty());
    // A rebuild with an empty progress callback still finds the anniversary by its title.
    store.buildSearchIndex({});
    EXPECT_EQ(found(store, QStringLiteral("生日")), std::vector{address});

    store.deleteAnniversary(birthday.id);
    EXPECT_TRUE(found(store, QStringLiteral("外婆")).empty());
}

TEST_F(SearchTest, ANotebookOfVersion2IsIndexedOnceByTheBuild)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QELVIO_V2_FIXTURE), databaseFile()));
    // The copy of the fixture is made writable, as a user's own file is.
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
    {
        TDM store(databaseFile());
        ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
        EXPECT_TRUE(store.searchIndexNeedsBuilding());
        EXPECT_FALSE(store.search(QStringLiteral("第五"), 10).indexReady);
        // Starts at -1, so the check below proves the callback ran with a positive count.
        int lastDone = -1;
        store.buildSearchIndex([&](int done, int total) {
            EXPECT_LE(done, total);
            lastDone = done;
        });
        EXPECT_GT(lastDone, 0);
        EXPECT_FALSE(store.searchIndexNeedsBuilding());
    }
    // Reopened, the file needs no build, because the built index was written to it.
    TDM again(databaseFile());
    EXPECT_FALSE(again.searchIndexNeedsBuilding());
    EXPECT_EQ(found(again, QStringLiteral("第五")), std::vector{calendarNote});
}

TEST_F(SearchTest, ADamagedIndexIsMadeAnewAndTheNotesStayOpen)
{
    {
        TDM store(databaseFile());
        fill(store);
    }
    {
        RawDatabase raw(databaseFile());
        // Drops the index table and overwrites every stored text, yet the store still opens. The
        // rebuild must come from the notes, not from the overwritten texts.
        raw.execute("DROP TABLE SearchIndex; UPDATE SearchText SET text='x'");
    }
    TDM store(databaseFile());
    ASSERT_TRUE(store.isOpen()) << store.openError().toStdString();
    EXPECT_TRUE(store.searchIndexNeedsBuilding());
    // A line saved while the index waits for building is included by the build.
    store.saveMemoLine(1, QStringLiteral("新的一行"));
    store.buildSearchIndex();
    EXPECT_EQ(found(store, QStringLiteral("医院")), std::vector{deskNote});
    EXPECT_EQ(found(store, QStringLiteral("新的")), (std::vector{NoteAddress{Kind::MemoLine, 0, 0, 0, 1}}));
}

TEST_F(SearchTest, AnIndexThatFailsWhileSavingNeverFailsTheSave)
{
    TDM store(databaseFile());
    fill(store);
    // The text table vanishes under the open store.
    RawDatabase(databaseFile()).execute("DROP TABLE SearchText");
    // The note save still succeeds; the failed index update only marks the index as needing a
    // build.
    EXPECT_NO_THROW(store.saveMonthNotes(TDM::monthKey(2010, 5), {{7, utf8("下午去银行")}}));
    EXPECT_EQ(store.loadMonthCells(TDM::monthKey(2010, 5))[7], utf8("下午去银行"));
    EXPECT_TRUE(store.searchIndexNeedsBuilding());
    EXPECT_FALSE(store.search(QStringLiteral("银行"), 10).indexReady);

    // The mark is kept in the file, so a new connection sees it and rebuilds.
    TDM again(databaseFile());
    ASSERT_TRUE(again.searchIndexNeedsBuilding());
    again.buildSearchIndex();
    EXPECT_EQ(found(again, QStringLiteral("银行")), std::vector{deskNote});
}

} // namespace
