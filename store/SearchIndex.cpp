/*
 * Gives each note a 64-bit id that sorts by date, keeps the note's plain text in SearchText
 * (deflated where packing pays) and its tokens in a contentless FTS5 table. update writes the text
 * at once inside a savepoint and records in SearchPending the text the tokens were last made of.
 * Once FoldAt notes wait, foldPending brings their tokens up to date. search merges the token
 * table's answer with direct checks of the waiting notes, newest first. Any failure marks the
 * index stale by deleting its 'rules' row, after which it stays unused until rebuild refills it.
 */
#include "store/SearchIndex.h"

#include "store/NoteSchema.h"
#include "store/SearchText.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"
#include "store/StoreError.h"
#include "store/TDM.h"

#include <QSet>
#include <QStringList>
#include <limits>

namespace qelvio::store {

namespace {

// Dated ids are ((year * 100 + month) * 100 + slot) * 100 + number: within a month
// the day plans (slot 40 + day), then the desk notes, the general notes and the
// year note, newest first when read from the top. Undated notes come above all.
constexpr qint64 UndatedBase = 10'000'000'000;
// Slots fill the third pair of digits; a day plan's slot is 40 plus its day (41..71), so
// fromIndexId reads every slot above DayPlanSlot as a day plan.
constexpr int YearNoteSlot = 10;
constexpr int GeneralSlot = 20;
constexpr int DeskSlot = 30;
constexpr int DayPlanSlot = 40;
constexpr int MemoGroup = 1;
constexpr int CalendarGroup = 2;
// Anniversaries repeat, so no date orders them; they come above the undated lines,
// by their row id.
constexpr qint64 AnniversaryBase = UndatedBase + 1'000'000'000;

// Desk note 5 of March 2024 gives ((2024 * 100 + 3) * 100 + 30) * 100 + 5 = 2024033005; the
// largest dated id, 9999127100, stays below UndatedBase.
qint64 datedId(int year, int month, int slot, int number)
{
    return ((qint64(year) * 100 + month) * 100 + slot) * 100 + number;
}

bool inRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

} // namespace

std::optional<qint64> NoteAddress::indexId() const
{
    using K = Kind;
    // Only dated kinds need a year in 1..9999 and a month in 1..12; any number out of its kind's
    // range yields no id.
    const bool dated = kind != K::CalendarNote && kind != K::MemoLine && kind != K::Anniversary;
    if (dated && !(inRange(year, 1, 9999) && inRange(month, 1, 12)))
        return std::nullopt;
    switch (kind) {
    case K::DeskNote:
        return inRange(number, 1, NoteSchema::CellCount)
                   ? std::optional(datedId(year, month, DeskSlot, number))
                   : std::nullopt;
    case K::DayPlan:
        // A day plan always carries number 0, so its day alone fills the slot; the 17th gives slot
        // 57.
        return inRange(day, 1, 31) ? std::optional(datedId(year, month, DayPlanSlot + day, 0)) : std::nullopt;
    case K::YearNote:
        return datedId(year, month, YearNoteSlot, 0);
    case K::GeneralNote:
        return inRange(number, 1, NoteSchema::LineCount)
                   ? std::optional(datedId(year, month, GeneralSlot, number))
                   : std::nullopt;
    case K::CalendarNote:
        return inRange(number, 1, NoteSchema::LineCount)
                   ? std::optional(UndatedBase + CalendarGroup * 100 + number)
                   : std::nullopt;
    case K::MemoLine:
        return inRange(number, 1, NoteSchema::MemoLineCount)
                   ? std::optional(UndatedBase + MemoGroup * 100 + number)
                   : std::nullopt;
    case K::Anniversary:
        // An anniversary's number is its row id, and it has no upper bound here.
        return number >= 1 ? std::optional(AnniversaryBase + number) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<NoteAddress> NoteAddress::fromIndexId(qint64 id)
{
    NoteAddress address;
    // Ids above AnniversaryBase are anniversaries only while the row id fits an int;
    // AnniversaryBase itself falls to the undated branch and is refused there.
    if (id > AnniversaryBase && id - AnniversaryBase <= std::numeric_limits<int>::max()) {
        address.kind = Kind::Anniversary;
        address.number = int(id - AnniversaryBase);
    } else if (id >= UndatedBase) {
        const qint64 group = (id - UndatedBase) / 100;
        address.number = int((id - UndatedBase) % 100);
        if (group == MemoGroup)
            address.kind = Kind::MemoLine;
        else if (group == CalendarGroup)
            address.kind = Kind::CalendarNote;
        else
            return std::nullopt;
    } else {
        // Splits a dated id back into its digit pairs: 2024035700 gives number 0, slot 57, month 3
        // and year 2024.
        address.number = int(id % 100);
        const int slot = int(id / 100 % 100);
        address.month = int(id / 10000 % 100);
        address.year = int(id / 1000000);
        if (slot == YearNoteSlot)
            address.kind = Kind::YearNote;
        else if (slot == GeneralSlot)
            address.kind = Kind::GeneralNote;
        else if (slot == DeskSlot)
            address.kind = Kind::DeskNote;
        else if (slot > DayPlanSlot) {
            address.kind = Kind::DayPlan;
            address.day = slot - DayPlanSlot;
        } else
            return std::nullopt;
    }
    // The round trip through indexId rejects whatever decodes to something out of range, such as
    // month 13, desk number 0 or a day plan with number 3.
    if (address.indexId() != id)
        return std::nullopt;
    return address;
}

std::pair<qint64, qint64> NoteAddress::monthIds(int year, int month)
{
    // Ids run from [year month 00 00] up to but excluding [year month+1 00 00]. For December month
    // 13 still works: 2024130000 lies above every December id and below 2025010000.
    return {datedId(year, month, 0, 0), datedId(year, month + 1, 0, 0)};
}

std::optional<std::pair<int, int>> NoteAddress::parseMonthKey(const QString &key)
{
    return TDM::parseMonthKey(key);
}

std::optional<NoteAddress> NoteAddress::dayPlan(const QString &dayKey)
{
    const std::optional<QDate> day = TDM::parseDayKey(dayKey);
    if (!day)
        return std::nullopt;
    // indexId refuses years outside 1..9999, which a parsed day key could still hold.
    NoteAddress address{Kind::DayPlan, day->year(), day->month(), day->day(), 0};
    if (!address.indexId())
        return std::nullopt;
    return address;
}

// Every statement is compiled once, here, and reused by each call; if a table is missing the
// constructor throws, which open uses to detect a damaged index.
struct SearchIndex::Statements
{
    explicit Statements(SqliteDatabase &database)
        : readText(database, QStringLiteral("SELECT text FROM SearchText WHERE id=?1")),
          writeText(database, QStringLiteral("INSERT INTO SearchText(id, text) VALUES(?1, ?2) "
                                             "ON CONFLICT(id) DO UPDATE SET text=excluded.text")),
          deleteText(database, QStringLiteral("DELETE FROM SearchText WHERE id=?1")),
          insertTokens(database, QStringLiteral("INSERT INTO SearchIndex(rowid, tokens) VALUES(?1, ?2)")),
          // A contentless table forgets a row by being told the tokens it was given.
          deleteTokens(
              database,
              QStringLiteral("INSERT INTO SearchIndex(SearchIndex, rowid, tokens) VALUES('delete', ?1, ?2)")),
          match(
              database,
              QStringLiteral("SELECT rowid FROM SearchIndex WHERE SearchIndex MATCH ?1 ORDER BY rowid DESC")),
          firstFrom(database,
                    QStringLiteral("SELECT id FROM SearchText WHERE id>=?1 AND id<?2 ORDER BY id LIMIT 1")),
          lastBefore(
              database,
              QStringLiteral("SELECT id FROM SearchText WHERE id<?1 AND id>=?2 ORDER BY id DESC LIMIT 1")),
          idsIn(database, QStringLiteral("SELECT id FROM SearchText WHERE id>=?1 AND id<?2 ORDER BY id")),
          isPending(database, QStringLiteral("SELECT 1 FROM SearchPending WHERE id=?1")),
          addPending(database, QStringLiteral("INSERT INTO SearchPending(id, indexed) VALUES(?1, ?2)")),
          pendingIds(database, QStringLiteral("SELECT id FROM SearchPending ORDER BY id DESC")),
          pendingTexts(database, QStringLiteral("SELECT id, indexed FROM SearchPending")),
          clearPending(database, QStringLiteral("DELETE FROM SearchPending")),
          savepoint(database, QStringLiteral("SAVEPOINT searchindex")),
          release(database, QStringLiteral("RELEASE searchindex")),
          rollbackTo(database, QStringLiteral("ROLLBACK TO searchindex"))
    {
    }

    SqliteStatement readText;
    SqliteStatement writeText;
    SqliteStatement deleteText;
    SqliteStatement insertTokens;
    SqliteStatement deleteTokens;
    SqliteStatement match;
    SqliteStatement firstFrom;
    SqliteStatement lastBefore;
    SqliteStatement idsIn;
    SqliteStatement isPending;
    SqliteStatement addPending;
    SqliteStatement pendingIds;
    SqliteStatement pendingTexts;
    SqliteStatement clearPending;
    SqliteStatement savepoint;
    SqliteStatement release;
    SqliteStatement rollbackTo;
};

namespace {

// Runs a statement that takes no parameters, such as the savepoint commands or clearPending.
void runOnce(SqliteStatement &statement)
{
    SqliteStatement::Use use(statement);
    statement.run();
}

// SearchText keeps a text deflated (a BLOB) where that saves space, as it is (TEXT)
// where it does not: the kind of value tells which.
QString textAt(const SqliteStatement &statement, int column, qint64 id)
{
    // The stored value's kind tells how to read it: TEXT is returned as is, while a BLOB is
    // inflated and throws StoreError naming the id when that fails.
    if (!statement.isBlobAt(column))
        return statement.textAt(column);
    const std::optional<QByteArray> utf8 = searchtext::inflated(statement.blobAt(column));
    if (!utf8)
        throw StoreError(QStringLiteral("搜索索引中第 %1 条笔记的文字已损坏。").arg(id));
    return QString::fromUtf8(*utf8);
}

// A missing row and an empty text both come back as an empty string; update treats them alike.
QString readText(SqliteStatement &statement, qint64 id)
{
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, id);
    if (!statement.step())
        return {};
    return textAt(statement, 0, id);
}

void writeText(SqliteStatement &statement, qint64 id, const QString &text)
{
    // An empty packed value is stored as the plain text instead, so textAt reads it back as TEXT.
    const QByteArray packed = searchtext::deflated(text.toUtf8());
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, id);
    if (packed.isEmpty())
        statement.bindText(2, text);
    else
        statement.bindBlob(2, packed);
    statement.run();
}

void runWithText(SqliteStatement &statement, qint64 id, const QString &text)
{
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, id);
    statement.bindText(2, text);
    statement.run();
}

QString tokensOf(const QString &text)
{
    // Tokens are made from the folded text, so any text and its tokens always come from the same
    // rules.
    return searchtext::indexTokens(searchtext::fold(text).text);
}

// The distinct tokens of a text, as views into their joined string.
struct TokenSet
{
    // An empty text skips tokenising; QSet drops tokens that repeat, so each token is counted
    // once.
    explicit TokenSet(const QString &text) : joined(text.isEmpty() ? QString() : tokensOf(text))
    {
        const QList<QStringView> parts = QStringView(joined).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        tokens.reserve(parts.size());
        for (const QStringView part : parts)
            tokens.insert(part);
    }
    // `tokens` are views into `joined`, so a copy would point into another object's string;
    // copying is therefore forbidden, and `joined` is const so the views stay valid.
    TokenSet(const TokenSet &) = delete;
    TokenSet &operator=(const TokenSet &) = delete;

    // Those not in the other set, joined by spaces.
    QString without(const TokenSet &other) const
    {
        QString missing;
        for (const QStringView token : tokens)
            if (!other.tokens.contains(token)) {
                if (!missing.isEmpty())
                    missing += QLatin1Char(' ');
                missing += token;
            }
        return missing;
    }

    const QString joined;
    QSet<QStringView> tokens;
};

// Whitespace-only text counts as no text, so such a note has no SearchText row.
bool holdsText(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

} // namespace

// The pending count is read from the table, so notes left waiting at the last exit still count
// toward FoldAt.
SearchIndex::SearchIndex(SqliteDatabase &database, std::unique_ptr<Statements> statements, bool built)
    : m_database(database), m_statements(std::move(statements)), m_built(built),
      m_pendingCount(int(database.queryInteger("SELECT count(*) FROM SearchPending")))
{
}

SearchIndex::~SearchIndex() = default;

std::unique_ptr<SearchIndex> SearchIndex::open(SqliteDatabase &database)
{
    // The index counts as built only while its recorded rules version equals RulesVersion, so a
    // change of rules forces a rebuild.
    const auto isBuilt = [&database] {
        return database.queryInteger("SELECT value FROM SearchState WHERE name='rules'") == RulesVersion;
    };
    try {
        auto statements = std::make_unique<Statements>(database);
        const bool built = isBuilt();
        return std::unique_ptr<SearchIndex>(new SearchIndex(database, std::move(statements), built));
    } catch (const StoreError &error) {
        qWarning("The search index is made anew: %s", error.what());
    }
    // Compiling failed, so the search tables are dropped and made anew, empty and not built, in a
    // transaction of their own; the notes themselves are untouched.
    try {
        SqliteTransaction transaction(database);
        database.execute(NoteSchema::searchTablesScript(false).toUtf8().constData());
        transaction.commit();
        return std::unique_ptr<SearchIndex>(
            new SearchIndex(database, std::make_unique<Statements>(database), false));
    } catch (const StoreError &error) {
        qWarning("The notes are kept without a search index: %s", error.what());
        // A null index means the caller must carry on without search.
        return nullptr;
    }
}

void SearchIndex::update(const NoteAddress &address, const QString &plainText)
{
    // Until the index is built every note is read by the build anyway.
    const std::optional<qint64> id = address.indexId();
    // While the index is not built, and for a note that has no id, nothing is written.
    if (!m_built || !id)
        return;
    const QString newText = holdsText(plainText) ? plainText : QString();
    Statements &all = *m_statements;
    try {
        // The savepoint lets every write this update makes be undone together without ending the
        // caller's transaction.
        runOnce(all.savepoint);
    } catch (const StoreError &error) {
        qWarning("The search index is not updated: %s", error.what());
        markStale();
        return;
    }
    try {
        const QString oldText = readText(all.readText, *id);
        // An unchanged text writes nothing, so saving a note whose text did not change costs one
        // read.
        if (oldText != newText)
            write(*id, oldText, newText);
        // Folding waits for FoldAt notes, which bounds how many texts each search must check
        // itself.
        if (m_pendingCount >= FoldAt)
            foldPending();
        runOnce(all.release);
    } catch (const StoreError &error) {
        qWarning("The search index is given up until it is rebuilt: %s", error.what());
        try {
            // Undoes this update's writes, then releases the savepoint; errors here are ignored
            // because the index is marked stale either way.
            runOnce(all.rollbackTo);
            runOnce(all.release);
        } catch (const StoreError &) {
        }
        markStale();
    }
}

void SearchIndex::write(qint64 id, const QString &oldText, const QString &newText)
{
    // The text is written now; its tokens wait. A note typed in keeps the text its
    // tokens were made of (SearchPending) until a fold, so a keystroke writes the
    // note's text alone, not a new segment of the token table each time; queries
    // check the waiting notes' texts themselves.
    Statements &all = *m_statements;
    {
        SqliteStatement::Use use(all.isPending);
        all.isPending.bindInteger(1, id);
        // Only the first change since the last fold records the old text, since the old text is
        // what the tokens were made of. For example, "cat" edited to "cats" and then to "dog"
        // keeps "cat" waiting, and the fold compares "cat" with "dog".
        if (!all.isPending.step()) {
            all.isPending.reset();
            writeText(all.addPending, id, oldText);
            ++m_pendingCount;
        }
    }
    // A note emptied loses its SearchText row, so readText gives empty and the fold removes all
    // its tokens.
    if (newText.isEmpty()) {
        SqliteStatement::Use use(all.deleteText);
        all.deleteText.bindInteger(1, id);
        all.deleteText.run();
    } else {
        writeText(all.writeText, id, newText);
    }
}

void SearchIndex::writeTokens(qint64 id, const QString &oldText, const QString &newText)
{
    // Only the tokens that came or went: an edit changes a few characters and their
    // pairs, so the table writes a few entries instead of the whole note twice.
    // Entries of a contentless table without column sizes are independent of each
    // other, so a row may be told apart token by token.
    const TokenSet oldTokens(oldText);
    const TokenSet newTokens(newText);
    // A new note (old text empty) adds all its tokens; a deleted one removes all of its own.
    const QString removed = oldTokens.without(newTokens);
    const QString added = newTokens.without(oldTokens);
    Statements &all = *m_statements;
    if (!removed.isEmpty())
        runWithText(all.deleteTokens, id, removed);
    if (!added.isEmpty())
        runWithText(all.insertTokens, id, added);
}

void SearchIndex::foldPending()
{
    Statements &all = *m_statements;
    // All waiting rows are read into memory first, so the SearchPending scan is finished before
    // tokens are written and the table is cleared.
    std::vector<std::pair<qint64, QString>> waiting;
    {
        SqliteStatement::Use use(all.pendingTexts);
        while (all.pendingTexts.step()) {
            const qint64 id = all.pendingTexts.integerAt(0);
            waiting.emplace_back(id, textAt(all.pendingTexts, 1, id));
        }
    }
    // Each waiting note is compared with its current text, which is empty when the note has since
    // been deleted.
    for (const auto &[id, indexed] : waiting)
        writeTokens(id, indexed, readText(all.readText, id));
    runOnce(all.clearPending);
    m_pendingCount = 0;
}

void SearchIndex::markStale() noexcept
{
    // Cleared first so that nothing further is written even if the row cannot be deleted; a
    // missing 'rules' row makes open find the index not built next time.
    m_built = false;
    try {
        m_database.execute("DELETE FROM SearchState WHERE name='rules'");
    } catch (const StoreError &error) {
        qWarning("The search index could not be marked for rebuilding: %s", error.what());
    }
}

void SearchIndex::rebuild(
    const std::function<void(const std::function<void(const NoteAddress &, const QString &)> &)> &fill)
{
    // Made anew rather than emptied, so a damaged table is replaced too; the
    // statements compile again against the new tables when next run.
    m_built = false;
    // m_built stays false until the very end, so a failure partway leaves the index unused rather
    // than half filled.
    m_database.execute(NoteSchema::searchTablesScript(false).toUtf8().constData());
    m_pendingCount = 0;
    Statements &all = *m_statements;
    fill([&](const NoteAddress &address, const QString &plainText) {
        const std::optional<qint64> id = address.indexId();
        // Blank notes and notes without an id are left out; their tokens go straight into the
        // table, not through SearchPending.
        if (id && holdsText(plainText)) {
            writeText(all.writeText, *id, plainText);
            runWithText(all.insertTokens, *id, tokensOf(plainText));
        }
    });
    // One segment: the smallest index and the fewest pages read by a query.
    m_database.execute("INSERT INTO SearchIndex(SearchIndex) VALUES('optimize')");
    m_database.execute(QStringLiteral("INSERT INTO SearchState(name, value) VALUES('rules', %1)")
                           .arg(RulesVersion)
                           .toUtf8()
                           .constData());
    // Set only after the rules version is recorded, so memory and file agree that the index is
    // complete.
    m_built = true;
}

SearchResult SearchIndex::search(const QString &query, int limit)
{
    SearchResult result;
    // The caller learns whether an empty result means no match or an index not yet built.
    result.indexReady = m_built;
    const searchtext::Query parsed = searchtext::parseQuery(query);
    if (!m_built || parsed.match.isEmpty())
        return result;
    Statements &all = *m_statements;
    // Notes whose tokens wait for a fold: the token table may hold words they lost and
    // lack words they gained, so their texts are checked here, and the table's answer
    // for them is passed over. They are few (at most FoldAt).
    QSet<qint64> waiting;
    std::vector<std::pair<qint64, QString>> waitingFound; // newest first
    {
        std::vector<qint64> ids;
        {
            SqliteStatement::Use use(all.pendingIds);
            while (all.pendingIds.step())
                ids.push_back(all.pendingIds.integerAt(0));
        }
        // Waiting notes are checked by their current text; pendingIds comes newest first, so
        // waitingFound keeps that order for the merge below.
        for (const qint64 id : ids) {
            waiting.insert(id);
            QString text = readText(all.readText, id);
            if (!text.isEmpty() && searchtext::containsWords(text, parsed.words))
                waitingFound.emplace_back(id, std::move(text));
        }
    }
    auto nextWaiting = waitingFound.begin();
    const auto take = [&](qint64 id, QString text) {
        ++result.total;
        // Every match counts toward total, but only the first `limit` become hits, and an id that
        // does not decode counts without a hit.
        if (int(result.hits.size()) < limit)
            if (const auto address = NoteAddress::fromIndexId(id)) {
                auto matches = searchtext::findWords(text, parsed.words);
                result.hits.push_back({*address, std::move(text), std::move(matches)});
            }
    };
    // Every waiting note newer than `id` comes before it.
    const auto takeWaitingAbove = [&](qint64 id) {
        // The token table yields ids in descending order, so flushing waiting hits with larger ids
        // before each match keeps the whole list newest first.
        for (; nextWaiting != waitingFound.end() && nextWaiting->first > id; ++nextWaiting)
            take(nextWaiting->first, std::move(nextWaiting->second));
    };
    SqliteStatement::Use use(all.match);
    all.match.bindText(1, parsed.match);
    int checked = 0;
    while (all.match.step()) {
        const qint64 id = all.match.integerAt(0);
        // A waiting note's entry in the token table may be stale; its own text check above decides
        // for it.
        if (waiting.contains(id))
            continue;
        takeWaitingAbove(id);
        // When the token match is exact, each match is counted without a text check, and text is
        // read only for matches that become hits. Counting stops at MaximumCounted, and the total
        // is then marked inexact.
        if (!parsed.needsCheck) {
            if (result.total >= MaximumCounted) {
                result.totalIsExact = false;
                break;
            }
            if (int(result.hits.size()) < limit)
                take(id, readText(all.readText, id));
            else
                ++result.total;
            continue;
        }
        // Matches that need their text checked are limited to MaximumChecked reads; past that the
        // total is marked inexact.
        if (checked == MaximumChecked) {
            result.totalIsExact = false;
            break;
        }
        ++checked;
        QString text = readText(all.readText, id);
        if (searchtext::containsWords(text, parsed.words))
            take(id, std::move(text));
    }
    // The lowest possible id flushes the waiting hits older than every match, and those left over
    // after an early stop.
    takeWaitingAbove(std::numeric_limits<qint64>::min());
    return result;
}

namespace {

// The one id a statement of two bounds (?1, ?2) finds, if any.
std::optional<qint64> idBetween(SqliteStatement &statement, qint64 one, qint64 other)
{
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, one);
    statement.bindInteger(2, other);
    return statement.step() ? std::optional(statement.integerAt(0)) : std::nullopt;
}

} // namespace

// The smallest id in [first, last) that holds text; a pair from monthIds fits these bounds.
std::optional<qint64> SearchIndex::firstIdFrom(qint64 first, qint64 last)
{
    return idBetween(m_statements->firstFrom, first, last);
}

// The largest id in [first, last), with the bounds given upper first.
std::optional<qint64> SearchIndex::lastIdBefore(qint64 last, qint64 first)
{
    return idBetween(m_statements->lastBefore, last, first);
}

// Every id in [first, last), in ascending order.
std::vector<qint64> SearchIndex::idsIn(qint64 first, qint64 last)
{
    SqliteStatement &statement = m_statements->idsIn;
    SqliteStatement::Use use(statement);
    statement.bindInteger(1, first);
    statement.bindInteger(2, last);
    std::vector<qint64> ids;
    while (statement.step())
        ids.push_back(statement.integerAt(0));
    return ids;
}

} // namespace qelvio::store
