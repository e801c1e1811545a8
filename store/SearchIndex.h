#pragma once
// The search index of the note database: the plain text of every note that holds
// any (SearchText, deflated where that saves space) and a full-text table of its tokens (SearchIndex, see
// searchtext). The text is written by the data module inside the transaction of
// each save; the tokens of the notes typed in wait (SearchPending keeps the text
// the table still holds tokens of) until FoldAt notes do, and queries read those
// few notes' texts directly. A keystroke thus writes one text, not a new segment
// of the token table. A note's row id is its place in time, newest largest, so a query
// reads its newest results first and stops at its limit.
//
// The index is only ever a copy of the notes: when it is missing, damaged or was
// made by other rules it is rebuilt from them, and a failure to write it never
// fails the save of a note.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qelvio::store {

class SqliteDatabase;
class SqliteStatement;

// Which note: every kind the notebook keeps, by the key its page shows it under.
struct NoteAddress
{
    enum class Kind {
        DeskNote,     // year, month, number = cell 1..42
        DayPlan,      // year, month, day
        YearNote,     // year, month
        GeneralNote,  // year, month, number = line 1..42
        CalendarNote, // number = line 1..42 (one set for all months)
        MemoLine,     // number = line 1..11
        Anniversary,  // number = the anniversary's row id
    };
    Kind kind = Kind::DeskNote;
    int year = 0;
    int month = 0;
    int day = 0;
    int number = 0;

    bool operator==(const NoteAddress &) const = default;

    // The row id of the note in the index; nothing for a key out of range.
    std::optional<qint64> indexId() const;
    static std::optional<NoteAddress> fromIndexId(qint64 id);
    // The first and one-past-the-last id of a month's dated notes.
    static std::pair<qint64, qint64> monthIds(int year, int month);
    // Year and month of a month key ("20105"), or nothing.
    static std::optional<std::pair<int, int>> parseMonthKey(const QString &key);
    static std::optional<NoteAddress> dayPlan(const QString &dayKey);
};

struct SearchHit
{
    NoteAddress address;
    QString text;
    // Where each word of the query first occurs in `text`, [start, end).
    std::vector<std::pair<int, int>> matches;
};

struct SearchResult
{
    std::vector<SearchHit> hits; // newest first, at most the limit asked for
    int total = 0;               // notes that match
    // False when there were so many notes or candidates that counting stopped; total
    // is then a lower bound.
    bool totalIsExact = true;
    // False while the index is being built or had to be given up.
    bool indexReady = true;
};

class SearchIndex
{
  public:
    // Rules of folding and tokens the index was built by; a stored index of other
    // rules is rebuilt.
    static constexpr int RulesVersion = 2;
    // A query counts its notes up to here, and a query of long words checks this
    // many candidates against their texts at most: past that the count says "more
    // than", and the answer still comes while typing.
    static constexpr int MaximumCounted = 10000;
    static constexpr int MaximumChecked = 500;
    // Notes whose text changed wait with their tokens until this many do; then the
    // save that makes it so writes all their tokens (a fold).
    static constexpr int FoldAt = 64;

    // Opens the index of an open note database, making its tables anew when they are
    // missing or do not compile. Nothing when even that fails: the notes are then kept
    // without search.
    static std::unique_ptr<SearchIndex> open(SqliteDatabase &database);
    ~SearchIndex();

    // Whether the stored index is complete under the current rules.
    bool isBuilt() const { return m_built; }

    // Writes a note's new plain text, inside the caller's transaction. A failure of
    // the index alone is undone and marks the index for rebuilding; it is not raised.
    void update(const NoteAddress &address, const QString &plainText);

    // Empties the index, then lets `fill` hand it every note, and marks it built;
    // inside the caller's transaction.
    void rebuild(
        const std::function<void(const std::function<void(const NoteAddress &, const QString &)> &)> &fill);

    SearchResult search(const QString &query, int limit);

    // The ids of dated notes in [first, last): the nearest one after or before.
    std::optional<qint64> firstIdFrom(qint64 first, qint64 last);
    std::optional<qint64> lastIdBefore(qint64 last, qint64 first);
    std::vector<qint64> idsIn(qint64 first, qint64 last);

  private:
    struct Statements;
    SearchIndex(SqliteDatabase &database, std::unique_ptr<Statements> statements, bool built);
    void write(qint64 id, const QString &oldText, const QString &newText);
    void writeTokens(qint64 id, const QString &oldText, const QString &newText);
    void foldPending();
    void markStale() noexcept;

    SqliteDatabase &m_database;
    std::unique_ptr<Statements> m_statements;
    bool m_built = false;
    int m_pendingCount = 0;
};

} // namespace qelvio::store
